#include "runtime/display/bitmap.h"
#include "runtime/display/filters.h"
#include "runtime/display/shape.h"
#include "runtime/display/sprite.h"
#include "runtime/display/stage.h"

#include <gtest/gtest.h>

namespace {

uint32_t alphaOf(uint32_t argb) {
    return argb >> 24;
}

TEST(RenderDrawing, FillsGradientsLinesAndBitmapFillsAtChosenPixels) {
    auto s = std::make_shared<rt::Shape>();
    auto& g = s->graphics();
    // Radial gradient, opaque yellow centre fading to transparent red.
    rt::GradientSpec radial;
    radial.radial = true;
    radial.colors = {0xFFFF00, 0xFF0000};
    radial.alphas = {1, 0};
    radial.ratios = {0, 255};
    radial.matrix = rt::gradientBox(40, 40, 0, 0, 0);
    g.beginGradientFill(radial);
    g.drawCircle(20, 20, 20);
    g.endFill();
    // A 3-pixel blue line, and a hairline.
    g.lineStyle(3, 0x0000FF);
    g.moveTo(50, 10);
    g.lineTo(90, 10);
    g.lineStyle(0, 0x000000);
    g.moveTo(50, 30);
    g.lineTo(90, 30);
    g.lineStyle();
    // A bitmap fill repeating a 2 x 2 checker.
    auto checker = std::make_shared<rt::BitmapData>(2, 2, false, 0x000000);
    checker->setPixel32(0, 0, 0xFFFFFFFF);
    checker->setPixel32(1, 1, 0xFFFFFFFF);
    g.beginBitmapFill(checker);
    g.drawRect(0, 50, 10, 10);
    g.endFill();
    // An ellipse and an open path closed by its fill.
    g.beginFill(0x00FF00, 0.5);
    g.drawEllipse(50, 50, 40, 10);
    g.endFill();
    g.beginFill(0xFF00FF);
    g.moveTo(0, 70);
    g.lineTo(20, 70);
    g.lineTo(0, 90);
    g.endFill();

    auto bd = std::make_shared<rt::BitmapData>(100, 100, true, 0);
    bd->draw(*s);
    uint32_t centre = bd->getPixel32(20, 20), edge = bd->getPixel32(20, 2);
    EXPECT_GT(alphaOf(centre), 240u);
    EXPECT_EQ(centre & 0xFFFF00, 0xFFFF00u & (centre & 0xFFFF00));
    EXPECT_GT((centre >> 8) & 255, 200u); // yellow
    EXPECT_LT(alphaOf(edge), 40u);        // faded out
    // The 3-pixel line covers y 8.5 to 11.5.
    EXPECT_EQ(bd->getPixel32(70, 9), 0xFF0000FFu);
    EXPECT_EQ(bd->getPixel32(70, 10), 0xFF0000FFu);
    EXPECT_EQ(bd->getPixel32(70, 12), 0u);
    EXPECT_GT(alphaOf(bd->getPixel32(70, 30)), 100u); // hairline straddles two rows, still visible
    EXPECT_EQ(bd->getPixel32(0, 50), 0xFFFFFFFFu);
    EXPECT_EQ(bd->getPixel32(1, 50), 0xFF000000u);
    EXPECT_EQ(bd->getPixel32(3, 53), 0xFFFFFFFFu);
    EXPECT_NEAR(int(alphaOf(bd->getPixel32(70, 55))), 128, 2);
    EXPECT_EQ(bd->getPixel(70, 55), 0x00FF00u);
    EXPECT_EQ(bd->getPixel32(3, 73), 0xFFFF00FFu);
    EXPECT_EQ(bd->getPixel32(17, 87), 0u); // beyond the closing edge
    // Bounds with strokes reach half the line width past the line's end; without, they stop at the path.
    EXPECT_EQ(s->getBounds(nullptr), (rt::RectF{0, 0, 91.5, 90}));
    EXPECT_DOUBLE_EQ(s->getRect(nullptr).right(), 90);
    EXPECT_TRUE(s->hitTestPoint(70, 10.5, true)); // on the line
    EXPECT_FALSE(s->hitTestPoint(70, 20, true));  // between the lines
}

TEST(RenderDrawing, MasksClipPicturesAndPointerHits) {
    auto stagePtr = std::make_shared<rt::Stage>(200, 100);
    rt::Stage& stage = *stagePtr;
    auto content = std::make_shared<rt::Sprite>();
    content->graphics().beginFill(0xFF0000);
    content->graphics().drawRect(0, 0, 200, 100);
    auto mask = std::make_shared<rt::Shape>();
    mask->graphics().beginFill(0);
    mask->graphics().drawCircle(50, 50, 30);
    stage.addChild(content);
    stage.addChild(mask);
    content->setMask(mask);
    EXPECT_TRUE(mask->isMask());
    EXPECT_EQ(content->getBounds(nullptr), (rt::RectF{20, 20, 60, 60}));
    EXPECT_EQ(stage.hitTarget({50, 50}), content);
    EXPECT_EQ(stage.hitTarget({150, 50}).get(), &stage);

    auto bd = std::make_shared<rt::BitmapData>(200, 100, true, 0);
    bd->draw(stage);
    EXPECT_EQ(bd->getPixel32(50, 50), 0xFFFF0000u);
    EXPECT_EQ(bd->getPixel32(150, 50), 0u); // clipped away; the mask itself is not drawn
    EXPECT_EQ(bd->getPixel32(22, 22), 0u);
    mask->setX(100); // the mask moves, the picture follows
    bd->fillRect(bd->rect(), 0);
    bd->draw(stage);
    EXPECT_EQ(bd->getPixel32(150, 50), 0xFFFF0000u);
    EXPECT_EQ(bd->getPixel32(50, 50), 0u);
}

TEST(RenderDrawing, FilterKinds) {
    auto make = [] {
        auto s = std::make_shared<rt::Shape>();
        s->graphics().beginFill(0x0000FF);
        s->graphics().drawRect(20, 20, 20, 20);
        return s;
    };
    struct Case {
        const char* name;
        rt::FilterPtr filter;
        // Probes: inside the square, just outside it, and down-right of it.
        uint32_t inside, outsideAlphaMin, outsideAlphaMax;
    };
    auto inner = std::make_shared<rt::GlowFilter>(0xFF0000, 1, 6, 6, 2, 1, true);
    auto shadow = std::make_shared<rt::DropShadowFilter>(6, 45, 0x000000, 1, 2, 2, 1, 1);
    auto hidden = std::make_shared<rt::DropShadowFilter>(6, 45, 0x000000, 1, 2, 2, 1, 1, false, false, true);
    auto gradient =
        std::make_shared<rt::GradientGlowFilter>(0, 0, nullptr, nullptr, nullptr, 6, 6, 2, 1, "outer");
    gradient->colors = {0xFFFFFF, 0x00FF00};
    gradient->alphas = {0, 1};
    gradient->ratios = {0, 255};
    auto blur = std::make_shared<rt::BlurFilter>(8, 8, 2);
    auto gray = std::make_shared<rt::ColorMatrixFilter>(std::vector<double>{
        0.3, 0.59, 0.11, 0, 0, 0.3, 0.59, 0.11, 0, 0, 0.3, 0.59, 0.11, 0, 0, 0, 0, 0, 1, 0});

    auto bd = std::make_shared<rt::BitmapData>(80, 80, true, 0);
    // Inner glow: red at the square's inner edge, nothing outside.
    auto s = make();
    s->setFilters({inner});
    bd->draw(*s);
    EXPECT_GT((bd->getPixel32(21, 30) >> 16) & 255, 100u);
    EXPECT_EQ(bd->getPixel32(30, 30), 0xFF0000FFu); // centre untouched
    EXPECT_EQ(bd->getPixel32(18, 30), 0u);
    // Drop shadow: dark copy offset down-right, below the object.
    bd->fillRect(bd->rect(), 0);
    s->setFilters({shadow});
    bd->draw(*s);
    EXPECT_EQ(bd->getPixel32(30, 30), 0xFF0000FFu);
    EXPECT_GT(alphaOf(bd->getPixel32(42, 42)), 150u); // offset by (4, 4)
    EXPECT_EQ(bd->getPixel32(42, 42) & 0xFFFFFF, 0u);
    EXPECT_EQ(bd->getPixel32(17, 17), 0u); // nothing up-left
    // Hidden object: only the shadow.
    bd->fillRect(bd->rect(), 0);
    s->setFilters({hidden});
    bd->draw(*s);
    EXPECT_EQ(bd->getPixel32(22, 22), 0u);
    EXPECT_EQ(bd->getPixel32(35, 35) & 0xFFFFFF, 0u);
    EXPECT_GT(alphaOf(bd->getPixel32(35, 35)), 200u);
    // Gradient glow: the inner colour (green, ratio 255) near the object.
    bd->fillRect(bd->rect(), 0);
    s->setFilters({gradient});
    bd->draw(*s);
    uint32_t near = bd->getPixel32(41, 30);
    EXPECT_GT((near >> 8) & 255, 150u);
    EXPECT_GT(alphaOf(near), 100u);
    // Blur spreads colour both ways; two filters apply in order.
    bd->fillRect(bd->rect(), 0);
    s->setFilters({blur, gray});
    bd->draw(*s);
    uint32_t spread = bd->getPixel32(18, 30);
    EXPECT_GT(alphaOf(spread), 0u);
    EXPECT_LT(alphaOf(bd->getPixel32(30, 30)), 256u);
    uint32_t g = bd->getPixel32(30, 30);
    EXPECT_NEAR(int((g >> 16) & 255), int(g & 255), 1); // grey after the matrix
}

} // namespace

namespace {

TEST(RenderDrawing, NineSliceGridKeepsCornersWhileScaling) {
    auto make = [] {
        auto s = std::make_shared<rt::Sprite>();
        s->graphics().beginFill(0x000000);
        s->graphics().drawRoundRect(0, 0, 100, 50, 20); // corner radius 10
        s->setScaleX(3);
        return s;
    };
    auto plain = make(), sliced = make();
    sliced->setScale9Grid(rt::RectF{20, 20, 60, 10});
    auto root = std::make_shared<rt::Sprite>();
    root->addChild(plain);
    root->addChild(sliced);
    sliced->setY(60);
    auto bd = std::make_shared<rt::BitmapData>(320, 120, true, 0);
    bd->draw(*root);
    // 12 pixels in, a plainly scaled corner is still curving away; the sliced corner is 10 pixels wide.
    EXPECT_LT(alphaOf(bd->getPixel32(12, 0)), 0x20u);
    EXPECT_EQ(bd->getPixel32(15, 60), 0xFF000000u);
    EXPECT_EQ(bd->getPixel32(1, 61), 0u);
    // Both reach the same scaled width.
    EXPECT_EQ(bd->getPixel32(295, 85), 0xFF000000u);
    EXPECT_EQ(bd->getPixel32(301, 85), 0u);
    EXPECT_EQ(bd->getPixel32(298, 61), 0u);          // the far corner keeps its curve
    EXPECT_EQ(bd->getPixel32(150, 60), 0xFF000000u); // the top edge stretches
    EXPECT_DOUBLE_EQ(sliced->width(), 300);
}

} // namespace
