/*
 * Registers the fixture's two artwork classes with the runtime under test names.
 */
#include "register/tests/creation_fixture.h"

namespace creationtest {

VORNA_DEFINE_CLASS(FigureBg, "test.register.FigureBg") {
    cls.constructor<>();
}

VORNA_DEFINE_CLASS(TipPicture, "test.register.TipPicture") {
    cls.constructor<int, int>();
}

} // namespace creationtest
