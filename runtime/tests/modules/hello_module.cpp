// A test module: a document class that reads its parameters, a helper class, and a
// function that later modules in the shared space bind to.
#include "runtime/core/class_builder.h"
#include "runtime/display/sprite.h"
#include "runtime/modules/code_loader.h"

#include <cstdlib>
#include <string>

namespace modtest {

// Every run of this module's code leaves a trace the tests can see without loading it.
struct RunMarker {
    RunMarker() {
        const char* v = std::getenv("VORNA_MODTEST_HELLO_RUNS");
        setenv("VORNA_MODTEST_HELLO_RUNS", std::to_string((v ? std::atoi(v) : 0) + 1).c_str(), 1);
    }
};
static RunMarker marker;

// Internal linkage: the tests map this module more than once, and copies of an exported
// variable would be one definition twice.
static int constructedCount = 0;

class HelloDocument : public rt::Sprite {
    VORNA_OBJECT(HelloDocument, rt::Sprite)
public:
    HelloDocument() {
        ++constructedCount;
        if (auto info = rt::LoaderInfo::current()) user = info->parameters()->get("user").toString();
    }
    std::string user;
};

class Helper : public rt::Object {
    VORNA_OBJECT(Helper, rt::Object)
public:
    int twice(int v) const { return 2 * v; }
};

} // namespace modtest

extern "C" __attribute__((visibility("default"))) int modtest_hello_answer() {
    return 42;
}

namespace modtest {
VORNA_DEFINE_CLASS(HelloDocument, "modtest.hello.HelloDocument") {
    cls.constructor<>()
        .variable("user", &HelloDocument::user)
        .staticVariable("constructed", &constructedCount);
}
VORNA_DEFINE_CLASS(Helper, "modtest.hello.Helper") {
    cls.constructor<>().method("twice", &Helper::twice);
}
} // namespace modtest

VORNA_MODULE_DOCUMENT("modtest.hello.HelloDocument")
