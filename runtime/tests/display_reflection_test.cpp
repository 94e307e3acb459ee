/*
 * Exercises the name-based access to display, filter and event classes. One test looks up a table
 * of class and member names. The other builds a filter, a bitmap and a sprite from rt::Value
 * arguments and drives them by name. Both go through the shared DefinitionSpace and adopt pending
 * classes before the first lookup, so neither relies on the other having run. Results come back as
 * Values, except for the glow, which is cast to its C++ type to read its fields.
 */
#include "runtime/core/definition_space.h"
#include "runtime/display/bitmap.h"
#include "runtime/display/filters.h"
#include "runtime/display/shape.h"
#include "runtime/display/sprite.h"
#include "runtime/display/stage.h"

#include <gtest/gtest.h>

namespace {

// Game code reaches these by name; a typo here is a missing feature there.
TEST(DisplayReflection, ClassesAndMembersCarryTheirScriptNames) {
    struct Case {
        const char* cls;
        std::vector<const char*> members;
    };
    // Rows need not be complete: an extra member in a class goes unnoticed here, while a renamed
    // or dropped one fails.
    const Case cases[] = {
        {"vorna.display.DisplayObject",
         {"x",
          "y",
          "scaleX",
          "scaleY",
          "rotation",
          "alpha",
          "visible",
          "name",
          "width",
          "height",
          "mouseX",
          "mouseY",
          "parent",
          "stage",
          "root",
          "filters",
          "mask",
          "cacheAsBitmap",
          "scale9Grid",
          "transform",
          "getBounds",
          "getRect",
          "localToGlobal",
          "globalToLocal",
          "hitTestPoint",
          "hitTestObject"}},
        {"vorna.display.InteractiveObject", {"mouseEnabled", "tabEnabled", "tabIndex", "focusRect"}},
        {"vorna.display.DisplayObjectContainer",
         {"mouseChildren", "tabChildren", "numChildren", "addChild", "addChildAt", "removeChild",
          "removeChildAt", "getChildAt", "getChildIndex", "setChildIndex", "contains", "getChildByName"}},
        {"vorna.display.Sprite",
         {"graphics", "hitArea", "buttonMode", "useHandCursor", "startDrag", "stopDrag"}},
        {"vorna.display.MovieClip",
         {"currentFrame", "totalFrames", "gotoAndStop", "gotoAndPlay", "play", "stop"}},
        {"vorna.display.Shape", {"graphics"}},
        {"vorna.display.Bitmap", {"bitmapData", "smoothing", "pixelSnapping"}},
        {"vorna.display.BitmapData",
         {"width", "height", "getPixel", "getPixel32", "setPixel32", "fillRect", "copyPixels", "draw",
          "getColorBoundsRect", "dispose", "clone"}},
        {"vorna.display.Stage",
         {"stageWidth", "stageHeight", "scaleMode", "align", "frameRate", "quality", "focus",
          "stageFocusRect", "fullScreenWidth", "fullScreenHeight", "softKeyboardRect"}},
        {"vorna.display.Graphics",
         {"beginFill", "beginGradientFill", "beginBitmapFill", "lineStyle", "moveTo", "lineTo", "curveTo",
          "drawRect", "drawRoundRect", "drawCircle", "drawEllipse", "endFill", "clear"}},
        {"vorna.filters.GlowFilter",
         {"color", "alpha", "blurX", "blurY", "strength", "quality", "inner", "knockout"}},
        {"vorna.filters.DropShadowFilter", {"distance", "angle", "hideObject"}},
        {"vorna.filters.GradientGlowFilter", {"colors", "alphas", "ratios", "type"}},
        {"vorna.filters.ColorMatrixFilter", {"matrix"}},
        {"vorna.filters.BlurFilter", {"blurX", "blurY", "quality"}},
        {"vorna.events.MouseEvent",
         {"localX", "localY", "stageX", "stageY", "delta", "buttonDown", "ctrlKey", "altKey", "shiftKey",
          "relatedObject"}},
        {"vorna.events.KeyboardEvent", {"keyCode", "charCode", "ctrlKey", "altKey", "shiftKey"}},
        {"vorna.events.FocusEvent", {"relatedObject"}},
        {"vorna.events.SoftKeyboardEvent", {"triggerType"}},
    };
    auto& space = rt::DefinitionSpace::shared();
    // Both tests make this call on the same shared space, so it has to tolerate being repeated.
    space.adoptPendingClasses();
    for (auto& c : cases) {
        SCOPED_TRACE(c.cls);
        // ASSERT ends the test at the first missing class, so getClass below runs just for names
        // that are registered. Members use EXPECT instead, so one run reports every missing one.
        ASSERT_TRUE(space.hasDefinition(c.cls));
        rt::ClassInfo& info = space.getClass(c.cls);
        // Either kind counts, so turning a property into a method of the same name still passes.
        for (auto* m : c.members)
            EXPECT_TRUE(info.findProperty(m) || info.findMethod(m)) << m;
    }
}

TEST(DisplayReflection, ScriptedConstructionAndCalls) {
    auto& space = rt::DefinitionSpace::shared();
    space.adoptPendingClasses();
    // A glow from the positional texts of a component set: colour, alpha, blurs, strength.
    rt::Value glowArgs[] = {rt::Value("0x000000"), rt::Value("1"), rt::Value("5"), rt::Value("5"),
                            rt::Value("3")};
    // The cast yields null if construct built some other class, and the ASSERT then stops before
    // the fields are read.
    auto glow = std::dynamic_pointer_cast<rt::GlowFilter>(
        space.getClass("vorna.filters.GlowFilter").construct(glowArgs));
    ASSERT_TRUE(glow);
    // The text "3" arrives as a number. Five arguments reach as far as strength, so quality and
    // inner below show their defaults.
    EXPECT_EQ(glow->strength, 3);
    EXPECT_EQ(glow->quality, 1);
    EXPECT_FALSE(glow->inner);

    rt::Value bdArgs[] = {rt::Value(4), rt::Value(3)};
    auto bd = space.getClass("vorna.display.BitmapData").construct(bdArgs);
    EXPECT_EQ(bd->call("getPixel32", {rt::Value(0), rt::Value(0)}).toUInt(), 0xFFFFFFFFu); // white by default
    rt::Value rect = rt::Value::map();
    // A plain map with these four keys serves as the rectangle argument.
    rect.set("x", 0), rect.set("y", 0), rect.set("width", 2), rect.set("height", 2);
    bd->call("fillRect", {rect, rt::Value(0x80FF0000u)});
    // The mask keeps the alpha byte alone. Filled pixels give 0x80000000 and match, the untouched
    // white ones give 0xFF000000 and do not, so the box is the 2 x 2 fill.
    rt::Value b = bd->call("getColorBoundsRect", {rt::Value(0xFF000000u), rt::Value(0x80000000u)});
    EXPECT_EQ(b.get("width").toInt(), 2);

    auto sprite = space.getClass("vorna.display.Sprite").construct({});
    auto g = sprite->get("graphics");
    // Reading a method by name gives a callable Value that still acts on this sprite's graphics.
    g.get("beginFill").call({rt::Value(0xFF0000), rt::Value(1)});
    g.get("drawRoundRect").call({rt::Value(0), rt::Value(0), rt::Value(50), rt::Value(20), rt::Value(10)});
    sprite->set("filters", rt::Value::array({rt::Value(glow)}));
    sprite->set("rotation", rt::Value(270));
    // Rotation reads back in the half-turn range: 270 - 360 = -90.
    EXPECT_EQ(sprite->get("rotation").toNumber(), -90);
    // The 50 x 20 shape is turned a quarter, so its height becomes the width. The glow set above
    // adds nothing to it.
    EXPECT_NEAR(sprite->get("width").toNumber(), 20, 1e-9);
    EXPECT_EQ(sprite->get("filters").arrayValue()->size(), 1u);
    // b is the sine of the angle, and sin(-90°) = -1.
    EXPECT_NEAR(sprite->get("transform").get("matrix").get("b").toNumber(), -1, 1e-12);
    // The sprite was not added to a container, so this passes an empty parent. The bounds still
    // include the sprite's own rotation: (x, y) goes to (y, -x), so x from 0 to 50 becomes y from
    // -50 to 0.
    rt::Value bounds = sprite->call("getBounds", {sprite->get("parent")});
    EXPECT_NEAR(bounds.get("y").toNumber(), -50, 1e-9);
}

} // namespace
