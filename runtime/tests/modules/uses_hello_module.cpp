// A test module that needs a function of the hello module: it maps only after that one
// was loaded into the shared space.
#include "runtime/core/class_builder.h"
#include "runtime/display/sprite.h"
#include "runtime/modules/code_loader.h"

extern "C" int modtest_hello_answer();

namespace modtest {

class UsesHello : public rt::Sprite {
    VORNA_OBJECT(UsesHello, rt::Sprite)
public:
    UsesHello() : answer(modtest_hello_answer()) {}
    int answer;
};

VORNA_DEFINE_CLASS(UsesHello, "modtest.uses.UsesHello") {
    cls.constructor<>().variable("answer", &UsesHello::answer);
}

} // namespace modtest

VORNA_MODULE_DOCUMENT("modtest.uses.UsesHello")
