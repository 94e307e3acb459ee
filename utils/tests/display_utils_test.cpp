/*
 * Exercises disposal, geometry, text measuring and cloning helpers on real display objects,
 * without a window. Each fixture test gets its own runtime and a headless 1000 by 600 stage,
 * registered before the test body starts. Expected values are mostly small figures that can be
 * worked out by hand. The loader test also drives the shared event loop by hand, and the cloning
 * test reaches the helpers by registered name instead of by C++ call. The final layout test uses
 * no fixture.
 */
#include "runtime/tests/support/test_runtime.h"
#include "runtime/backend/headless/headless_stage.h"
#include "runtime/display/bitmap.h"
#include "runtime/display/bitmap_data.h"
#include "runtime/display/shape.h"
#include "runtime/display/sprite.h"
#include "runtime/core/definition_space.h"
#include "runtime/loop/event_loop.h"
#include "runtime/modules/code_loader.h"
#include "runtime/util/base64.h"
#include "runtime/util/byte_array.h"
#include "toplevel/StageReferance.h"
#include "geom/InnerRectangle.h"
#include "utils/DisplayUtils.h"
#include "utils/ObjectUtils.h"

#include <gtest/gtest.h>

#include <cmath>

using utils::DisplayUtils;
using utils::ObjectUtils;

namespace {

class DisplayUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        screen = std::make_unique<rt::HeadlessStage>(1000, 600);
        toplevel::StageReferance::setup(screen->stagePtr());
    }
    rt::test::TestRuntime runtime;
    // Declared after the runtime, so it is destroyed first and the stage never outlives the
    // runtime.
    std::unique_ptr<rt::HeadlessStage> screen;
};

// A plain object that counts its disposals through its reflected dispose method.
class Counted : public rt::Object {
    VORNA_OBJECT(Counted, rt::Object)
public:
    int disposed = 0;
    void dispose() { ++disposed; }
};
VORNA_DEFINE_CLASS(Counted, "test.utils.Counted") {
    // Counted shares only rt::Object with the helper, so this registered name is the route by
    // which disposeObject reaches the counter.
    cls.method("dispose", &Counted::dispose);
}

TEST_F(DisplayUtilsTest, DisposalEmptiesContainersOfMixedChildren) {
    // An empty value and a shape without a parent have nothing to release; these calls pass by
    // returning normally.
    ObjectUtils::disposeObject(rt::Value());
    auto loose = std::make_shared<rt::Shape>();
    ObjectUtils::disposeObject(loose);

    auto box = std::make_shared<rt::Sprite>();
    // Held in a local so that the pixel data can still be examined once the bitmap has left the
    // box.
    auto data = std::make_shared<rt::BitmapData>(4, 4);
    box->addChild(std::make_shared<rt::Bitmap>(data));
    auto clip = std::make_shared<rt::MovieClip>();
    clip->setTotalFrames(3);
    box->addChild(clip);
    box->addChild(std::make_shared<rt::Shape>());
    ObjectUtils::disposeAllChildren(box.get());
    EXPECT_EQ(box->numChildren(), 0);
    EXPECT_TRUE(data->disposed());
    EXPECT_FALSE(clip->isPlaying());

    auto counted = std::make_shared<Counted>();
    ObjectUtils::disposeObject(counted);
    EXPECT_EQ(counted->disposed, 1);
    // Disposing a byte array empties it: the length drops from 3 to 0 while the object itself
    // stays usable through this pointer.
    auto bytes = std::make_shared<rt::ByteArray>(std::vector<uint8_t>{1, 2, 3});
    ObjectUtils::disposeObject(rt::Value(bytes));
    EXPECT_EQ(bytes->length(), 0u);

    // Grandchildren are disposed, the child containers stay whole.
    auto outer = std::make_shared<rt::Sprite>();
    auto inner = std::make_shared<rt::Sprite>();
    inner->addChild(std::make_shared<rt::Shape>());
    outer->addChild(inner);
    ObjectUtils::disposeAllGrandson(outer.get());
    // Both levels end empty: inner loses its shape and is itself taken out of outer. The local
    // pointer keeps inner alive for the second check.
    EXPECT_EQ(outer->numChildren(), 0);
    EXPECT_EQ(inner->numChildren(), 0);
}

TEST_F(DisplayUtilsTest, StageRectangleIncludesItsEdges) {
    EXPECT_TRUE(DisplayUtils::isInTheStage({1000, 600}));
    EXPECT_FALSE(DisplayUtils::isInTheStage({1001, 600}));
    EXPECT_FALSE(DisplayUtils::isInTheStage({-1, 0}));
    auto moved = std::make_shared<rt::Sprite>();
    moved->setX(900);
    screen->stage().addChild(moved);
    // With a second argument the point is in that object's own coordinates. The sprite sits at x
    // 900, so 100 lands on the edge at 1000 and 101 falls outside at 1001.
    EXPECT_TRUE(DisplayUtils::isInTheStage({100, 0}, moved.get()));
    EXPECT_FALSE(DisplayUtils::isInTheStage({101, 0}, moved.get()));
}

TEST_F(DisplayUtilsTest, VisibleSizeFromPixelsAndHitArea) {
    auto shape = std::make_shared<rt::Shape>();
    shape->graphics().beginFill(0x336699);
    shape->graphics().drawRect(10, 20, 30, 40);
    shape->graphics().drawRect(-50, -50, 10, 10); // left of the origin: not seen
    // Position is that of the drawn rectangle, but width and height are measured from the origin
    // to its far edges: 10 + 30 = 40 and 20 + 40 = 60.
    EXPECT_EQ(DisplayUtils::getVisibleSize(*shape), rt::Rectangle(10, 20, 40, 60));
    EXPECT_EQ(DisplayUtils::getVisibleSize(rt::Shape()), rt::Rectangle());

    rt::BitmapData dots(6, 6, true, 0);
    dots.setPixel32(2, 2, 0xFF00FF00);
    dots.setPixel32(3, 3, 0xFF00FF00); // off the step grid
    auto area = DisplayUtils::getHitArea(dots);
    // The sampled pixel at (2, 2) yields a 2 by 2 block. Had (3, 3) been sampled too, a block of
    // that size there would have stretched the bounds to 3 by 3.
    EXPECT_EQ(area->getBounds(area.get()), rt::RectF(rt::Rectangle(2, 2, 2, 2)));
}

TEST_F(DisplayUtilsTest, WidestLineOfAnHtmlText) {
    auto format = std::make_shared<rt::TextFormat>();
    double shortLine = DisplayUtils::getTextFieldMaxLineWidth("ab", format, false);
    double longLine = DisplayUtils::getTextFieldMaxLineWidth("abcdefgh", format, false);
    // Glyph widths depend on the font, so the measurements are compared with each other and not
    // with fixed numbers.
    EXPECT_GT(longLine, shortLine);
    // Read as markup, the break gives lines of two and eight letters, and the wider one must
    // measure exactly like the same letters alone.
    EXPECT_DOUBLE_EQ(DisplayUtils::getTextFieldMaxLineWidth("ab<br>abcdefgh", format, true), longLine);
}

TEST_F(DisplayUtilsTest, ALoaderDisplayKeepsItsContentToItsOwnUnload) {
    // A 1 by 1 picture.
    const auto png = rt::base64Decode("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");
    auto& loop = rt::EventLoop::instance();
    loop.useVirtualClock(true);
    auto loaded = [&] {
        auto loader = std::make_shared<rt::CodeLoader>("picture");
        loader->loadBytes(png, rt::LoadContext::childOfShared(false));
        // Loading finishes through the loop, so the clock is advanced before returning; callers
        // can then read content() at once.
        loop.advance(1);
        return loader;
    };
    auto loader = loaded();
    auto bitmap = std::dynamic_pointer_cast<rt::Bitmap>(loader->content());
    ASSERT_TRUE(bitmap);
    int unloads = 0;
    loader->contentLoaderInfo()->addEventListener("unload", [&](rt::Event&) { ++unloads; });
    // The picture is disposed, not its loader, yet the loader must unload exactly once and let go
    // of it. The local pointer keeps the bitmap valid for the parent check.
    ObjectUtils::disposeObject(bitmap);
    EXPECT_EQ(unloads, 1);
    EXPECT_EQ(loader->content(), nullptr);
    EXPECT_EQ(bitmap->parent(), nullptr);

    // Violent disposal stops at a loader display: its content stays loaded.
    auto holder = std::make_shared<rt::Sprite>();
    auto second = loaded();
    // The loader needs a parent here, otherwise the later null parent would prove nothing.
    holder->addChild(second);
    ObjectUtils::disposeViolentMc(second.get());
    EXPECT_EQ(second->parent(), nullptr);
    EXPECT_TRUE(second->content());
    EXPECT_FALSE(std::dynamic_pointer_cast<rt::Bitmap>(second->content())->bitmapData()->disposed());
    // The loop is shared by the whole process, so the real clock is restored for later tests.
    loop.useVirtualClock(false);
}

TEST_F(DisplayUtilsTest, CloneAndDescriptionByName) {
    auto& cls = rt::DefinitionSpace::shared().getClass("com.brelwick.utils.ObjectUtils");
    auto inner = std::make_shared<rt::ValueArray>();
    inner->push_back(rt::Value(3));
    auto original = std::make_shared<rt::ValueMap>();
    original->set("list", rt::Value(inner));
    original->set("name", rt::Value("a"));
    const rt::Value arg[] = {rt::Value(original)};
    rt::Value copy = cls.callStatic("cloneSimpleObject", arg);
    ASSERT_TRUE(copy.mapValue());
    // The copy must be deep: both the map and the nested list are new objects, while the 3 inside
    // carries over. A shared list would let a change to the copy reach the original.
    EXPECT_NE(copy.mapValue(), original);
    EXPECT_NE(copy.mapValue()->get("list").arrayValue(), inner);
    EXPECT_EQ(copy.mapValue()->get("list").arrayValue()->at(0).toInt(), 3);

    const rt::Value shape[] = {rt::Value(rt::ObjectPtr(std::make_shared<rt::Shape>()))};
    rt::XmlPtr description = cls.callStatic("describeTypeSave", shape).xml();
    ASSERT_TRUE(description);
    // Both calls return the same tree, so an edit made by one caller would be seen by the next.
    EXPECT_EQ(description, cls.callStatic("describeTypeSave", shape).xml()); // once per class
    EXPECT_EQ(std::string(description->node().attribute("name").value()), "vorna.display::Shape");
    EXPECT_TRUE(description->node().find_child_by_attribute("accessor", "name", "width"));
}

TEST_F(DisplayUtilsTest, FullInRectCoversTheRectangle) {
    auto shape = std::make_shared<rt::Shape>();
    shape->graphics().beginFill(0);
    shape->graphics().drawRect(0, 0, 200, 100);
    rt::Rectangle r = DisplayUtils::fullInRect(*shape, {5, 5, 100, 100});
    // The larger of the two ratios wins: 100/200 and 100/100 give 1, so the shape keeps 200 by 100
    // and overflows sideways. For 50 by 50 it is 0.5, giving 100 by 50.
    EXPECT_EQ(r, rt::Rectangle(5, 5, 200, 100));
    r = DisplayUtils::fullInRect(*shape, {0, 0, 50, 50});
    EXPECT_EQ(r, rt::Rectangle(0, 0, 100, 50));
    r = DisplayUtils::fullInRect(*shape, {0, 0, 10, 10}, false);
    // With false the size is left alone: covering 10 by 10 would need only 20 by 10, but the 100
    // by 50 set by the call before remains. The order of these calls therefore matters.
    EXPECT_EQ(r, rt::Rectangle(0, 0, 100, 50));
}

} // namespace

// An owner whose size is no number (a component set can make it so) lays its part out
// as if it were 0 wide, instead of converting NaN to an int.
TEST(DisplayUtilsLayout, AnOwnerSizeThatIsNoNumberLaysOutAsZero) {
    auto rect = geom::InnerRectangle::parse("0,0,10,10,0");
    ASSERT_TRUE(rect);
    rt::Sprite part;
    // The height is a number, but far outside the range of int, so converting it directly would be
    // undefined just as for NaN.
    utils::DisplayUtils::layoutDisplayWithInnerRect(part, rect.get(), std::nan(""), 1e300);
    EXPECT_TRUE(std::isfinite(part.x()));
    EXPECT_TRUE(std::isfinite(part.y()));
}
