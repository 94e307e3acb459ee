// The core module's document class: constructed when the module loads, before the
// launcher; the game itself starts at `lunch` of "zeltu.lunch.Zeltu".
#include "runtime/display/sprite.h"
#include "runtime/modules/code_loader.h"

namespace zeltu {

class CoreModule : public rt::Sprite {
    VORNA_OBJECT(CoreModule, rt::Sprite)
};

VORNA_DEFINE_CLASS(CoreModule, "zeltu.CoreModule") {
    cls.constructor<>();
}

} // namespace zeltu

VORNA_MODULE_DOCUMENT("zeltu.CoreModule")
