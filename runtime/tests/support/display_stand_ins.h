#pragma once
// Stand-ins for pieces of another module's display tree in tests: filled rectangles, and
// sprite classes under that module's qualified names for code that tells pieces apart by
// class name.
#include "runtime/core/class_builder.h"
#include "runtime/display/sprite.h"

#include <memory>
#include <string>

namespace rt::test {

// A w x h filled sprite (or a display class made from one) at (x, y); with a style name,
// it carries it as `stylename`, as the framework's components do.
template <typename T = rt::Sprite>
std::shared_ptr<T> box(double x, double y, double w, double h, const std::string& style = {}) {
    auto s = std::make_shared<T>();
    s->graphics().beginFill(0x336699);
    s->graphics().drawRect(0, 0, w, h);
    s->graphics().endFill();
    s->setX(x);
    s->setY(y);
    if (!style.empty()) s->set("stylename", style);
    return s;
}

} // namespace rt::test

// A sprite class registered under a qualified name, at namespace scope in a test file.
#define VORNA_TEST_SPRITE_CLASS(Type, QualifiedName)                                                         \
    struct Type : ::rt::Sprite {                                                                             \
        VORNA_OBJECT(Type, ::rt::Sprite)                                                                     \
    };                                                                                                       \
    VORNA_DEFINE_CLASS(Type, QualifiedName) {}
