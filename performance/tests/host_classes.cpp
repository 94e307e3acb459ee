/*
 * Registers FixtureFrame under the name that names::FRAME looks up.
 */
#include "performance/tests/host_fixture.h"

#include "runtime/core/class_builder.h"

namespace performance::test {

VORNA_DEFINE_CLASS(FixtureFrame, "com.brelwick.ui.controls.Frame") {}

} // namespace performance::test
