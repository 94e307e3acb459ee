#include "runtime/backend/headless/headless_stage.h"
#include "runtime/display/bitmap.h"
#include "runtime/display/filters.h"
#include "runtime/display/shape.h"
#include "runtime/display/sprite.h"
#include "runtime/render/renderer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <cstring>
#include <filesystem>

namespace {

std::shared_ptr<rt::Shape> filledRect(uint32_t color, double x, double y, double w, double h) {
    auto s = std::make_shared<rt::Shape>();
    s->graphics().beginFill(color);
    s->graphics().drawRect(x, y, w, h);
    s->graphics().endFill();
    return s;
}

std::string hex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%08X", v);
    return b;
}

TEST(RenderBitmapData, PixelsAreStraightArgbOutsideAndPremultipliedInside) {
    auto bd = std::make_shared<rt::BitmapData>(4, 4, true, 0);
    bd->setPixel32(1, 1, 0x80FF0000);
    EXPECT_EQ(bd->getPixel32(1, 1), 0x80FF0000u);
    EXPECT_EQ(bd->data()[bd->stride() + 1], 0x80800000u); // premultiplied store
    EXPECT_EQ(bd->getPixel(1, 1), 0xFF0000u);
    EXPECT_EQ(bd->getPixel32(9, 9), 0u);
    auto opaque = std::make_shared<rt::BitmapData>(2, 2, false, 0x00123456);
    EXPECT_EQ(opaque->getPixel32(0, 0), 0xFF123456u);
    opaque->setPixel32(1, 1, 0x00ABCDEF);
    EXPECT_EQ(opaque->getPixel32(1, 1), 0xFFABCDEFu);

    bd->fillRect({2, 0, 2, 2}, 0xFF00FF00);
    auto copy = bd->clone();
    bd->copyPixels(*copy, {2, 0, 2, 2}, {0, 2}); // replaces, clipped to the target
    EXPECT_EQ(bd->getPixel32(1, 3), 0xFF00FF00u);
    EXPECT_EQ(copy->getPixel32(1, 3), 0u);
    // Hostile rectangles and points are clipped or ignored.
    bd->fillRect({NAN, 0, 5, 5}, 0xFFFFFFFF);
    bd->fillRect({-1e12, -5, 1e13, 6}, 0xFF0000FF);
    EXPECT_EQ(bd->getPixel32(3, 0), 0xFF0000FFu);
    bd->copyPixels(*copy, {-100, -100, 1e6, 1e6}, {2, 2});
    bd->copyPixels(*copy, {0, 0, 4, 4}, {INFINITY, 0});
    bd->copyPixels(*copy, {0, 0, 4, 4}, {-3, -3});
    EXPECT_EQ(bd->getPixel32(0, 0), copy->getPixel32(3, 3));
    bd->dispose();
    EXPECT_THROW(bd->getPixel32(0, 0), rt::ArgumentError);
    EXPECT_THROW(rt::BitmapData(0, 5), rt::ArgumentError);
}

TEST(RenderBitmapData, DrawOfARotatedFilteredContainer) {
    // A container turned 90 degrees holding a red 20 x 10 box and a half-transparent blue one,
    // with a colour matrix that swaps red and green.
    auto root = std::make_shared<rt::Sprite>();
    auto inner = std::make_shared<rt::Sprite>();
    inner->addChild(filledRect(0xFF0000, 0, 0, 20, 10));
    auto blue = filledRect(0x0000FF, 0, 10, 20, 10);
    blue->setAlpha(0.5);
    inner->addChild(blue);
    inner->setRotation(90);
    inner->setX(30);
    inner->setY(5);
    std::vector<double> swap = {0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    inner->setFilters({std::make_shared<rt::ColorMatrixFilter>(swap)});
    root->addChild(inner);

    auto bd = std::make_shared<rt::BitmapData>(60, 60, true, 0);
    bd->draw(*root, rt::Affine::translation(2, 3));
    // Local (x, y) of the inner box lands at (30 - y, 5 + x), then moves by (2, 3).
    struct Probe {
        int x, y;
        uint32_t argb;
    };
    const Probe probes[] = {
        {27, 13, 0xFF00FF00}, // red box, turned green by the matrix
        {27, 26, 0xFF00FF00}, // near its far end (local x = 18)
        {17, 13, 0x800000FF}, // blue box at half alpha (local y = 15)
        {33, 13, 0x00000000}, // right of the rotated container
        {27, 31, 0x00000000}, // past the boxes' length
    };
    for (auto& p : probes) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        uint32_t got = bd->getPixel32(p.x, p.y);
        // Straight colour from a premultiplied store may be off by one per channel.
        for (int sh : {24, 16, 8, 0})
            EXPECT_NEAR(int((got >> sh) & 255), int((p.argb >> sh) & 255), (p.argb >> 24) == 255 ? 0 : 2)
                << hex(got);
    }
    // Bounds of what is not transparent: x 12..32 (10 + 10 wide), y 8..28.
    rt::RectF r = bd->getColorBoundsRect(0xFF000000, 0, false);
    EXPECT_EQ(r, (rt::RectF{12, 8, 20, 20}));
}

TEST(RenderBitmapData, ColourBoundsOfADrawnShapeAndAGlowWideningThem) {
    auto shape = std::make_shared<rt::Shape>();
    shape->graphics().beginFill(0x00FF00);
    shape->graphics().drawCircle(50, 40, 10);
    shape->graphics().endFill();
    shape->graphics().beginFill(0xFF0000);
    shape->graphics().drawRect(70, 70, 5, 5);
    shape->graphics().endFill();

    auto bd = std::make_shared<rt::BitmapData>(200, 200, true, 0);
    bd->draw(*shape);
    EXPECT_EQ(bd->getColorBoundsRect(0xFF000000, 0, false), (rt::RectF{40, 30, 35, 45}));
    // Only the pure red pixels: the small square.
    EXPECT_EQ(bd->getColorBoundsRect(0xFFFFFFFF, 0xFFFF0000, true), (rt::RectF{70, 70, 5, 5}));
    EXPECT_EQ(bd->getColorBoundsRect(0xFFFFFFFF, 0xFF0000FF, true), (rt::RectF{}));

    // A glow of blur 8 with two passes reaches about 4 * 2 pixels further on each side.
    shape->setFilters({std::make_shared<rt::GlowFilter>(0xFFFFFF, 1, 8, 8, 2, 2)});
    auto glowed = std::make_shared<rt::BitmapData>(200, 200, true, 0);
    glowed->draw(*shape);
    rt::RectF g = glowed->getColorBoundsRect(0xFF000000, 0, false);
    EXPECT_LT(g.x, 40 - 4);
    EXPECT_LT(g.y, 30 - 4);
    EXPECT_GT(g.right(), 75 + 4);
    EXPECT_GT(g.bottom(), 75 + 4);
    EXPECT_GE(g.x, 40 - 9);
    EXPECT_LE(g.right(), 75 + 9);
    // The object stays on top of its glow; beside the circle the glow is white and fades outwards.
    EXPECT_EQ(glowed->getPixel32(50, 40), 0xFF00FF00u);
    uint32_t near = glowed->getPixel32(62, 40), far = glowed->getPixel32(66, 40);
    EXPECT_EQ(near & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_GT(near >> 24, 64u);
    EXPECT_LT(far >> 24, near >> 24);
    EXPECT_EQ(glowed->getPixel32(40 - 10, 40), 0u);
    // The painted bounds account for the filter; the display bounds do not.
    EXPECT_EQ(shape->getBounds(nullptr), (rt::RectF{40, 30, 35, 45}));
    rt::RectF painted = rt::render::paintedBounds(*shape, {});
    EXPECT_LE(painted.x, g.x);
    EXPECT_GE(painted.right(), g.right());

    // A knocked-out outer glow leaves the object's own pixels empty.
    shape->setFilters({std::make_shared<rt::GlowFilter>(0xFFFFFF, 1, 8, 8, 2, 2, false, true)});
    auto ko = std::make_shared<rt::BitmapData>(200, 200, true, 0);
    ko->draw(*shape);
    EXPECT_EQ(ko->getPixel32(50, 40), 0u);
    EXPECT_GT(ko->getPixel32(62, 40) >> 24, 0u);
}

struct Decoded {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    uint32_t at(int x, int y) const {
        const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
};

Decoded decodePng(const std::string& path) {
    Decoded out;
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return out;
    img.format = PNG_FORMAT_RGBA;
    out.rgba.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr)) return {};
    out.width = int(img.width), out.height = int(img.height);
    return out;
}

TEST(RenderStage, ScreenshotDecodesBackToTheDrawnPixels) {
    rt::HeadlessStage hs(500, 300, 1000, 600); // showAll at half size
    hs.stage().setColor(0x202020);
    auto bg = std::make_shared<rt::Shape>();
    rt::GradientSpec g;
    g.colors = {0xFF0000, 0x0000FF};
    g.alphas = {1, 1};
    g.ratios = {0, 255};
    g.matrix = rt::gradientBox(400, 200);
    bg->graphics().beginGradientFill(g);
    bg->graphics().drawRoundRect(0, 0, 400, 200, 40);
    bg->graphics().endFill();
    bg->setX(100);
    bg->setY(100);
    hs.stage().addChild(bg);
    auto pixels = std::make_shared<rt::BitmapData>(40, 40, false, 0x00FF00);
    auto bmp = std::make_shared<rt::Bitmap>(pixels);
    bmp->setX(800);
    bmp->setY(400);
    hs.stage().addChild(bmp);
    auto hidden = filledRect(0xFFFFFF, 0, 0, 1000, 600);
    hidden->setVisible(false);
    hs.stage().addChild(hidden);

    auto path = (std::filesystem::temp_directory_path() / "vorna-render-stage-test.png").string();
    ASSERT_TRUE(hs.screenshot(path));
    Decoded png = decodePng(path);
    std::filesystem::remove(path);
    ASSERT_EQ(png.width, 500);
    ASSERT_EQ(png.height, 300);
    EXPECT_EQ(png.at(5, 5), 0xFF202020u);     // background
    EXPECT_EQ(png.at(410, 210), 0xFF00FF00u); // bitmap at (800,400) / 2
    uint32_t left = png.at(55, 100), right = png.at(245, 100);
    EXPECT_GT((left >> 16) & 255, 200u); // red end of the gradient
    EXPECT_LT(left & 255, 50u);
    EXPECT_GT(right & 255, 200u);           // blue end
    EXPECT_EQ(png.at(51, 51), 0xFF202020u); // outside the rounded corner
    EXPECT_EQ(png.at(5, 5), hs.pixel(5, 5));
}

} // namespace

namespace {

TEST(RenderStage, FilteredPicturesAreReusedUntilTheirSubtreeChanges) {
    rt::Stage stage(100, 100);
    auto holder = std::make_shared<rt::Sprite>();
    auto pixels = std::make_shared<rt::BitmapData>(10, 10, false, 0xFF0000);
    holder->addChild(std::make_shared<rt::Bitmap>(pixels));
    holder->setFilters({std::make_shared<rt::GlowFilter>(0x00FF00, 1, 4, 4, 1, 1)});
    holder->setX(20);
    stage.addChild(holder);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100);
    auto draw = [&] {
        cairo_t* cr = cairo_create(s);
        rt::render::renderStage(stage, cr);
        cairo_destroy(cr);
        cairo_surface_flush(s);
        return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
    };
    draw();
    EXPECT_EQ(rt::render::stats().cacheMisses, 1);
    draw();
    EXPECT_EQ(rt::render::stats().cacheHits, 1);
    holder->setX(30); // moving by whole pixels keeps the picture
    uint32_t* px = draw();
    EXPECT_EQ(rt::render::stats().cacheHits, 1);
    EXPECT_EQ(px[5 * 100 + 35], 0xFFFF0000u);
    pixels->setPixel32(5, 5, 0xFF0000FF); // changed pixels make a new picture
    px = draw();
    EXPECT_EQ(rt::render::stats().cacheMisses, 1);
    EXPECT_EQ(px[5 * 100 + 35], 0xFF0000FFu);
    cairo_surface_destroy(s);
}

} // namespace

namespace {

// Partial redraws must give exactly the picture of a full redraw.
TEST(RenderStage, RedrawingOnlyTheDamageMatchesAFullRedraw) {
    rt::HeadlessStage hs(300, 200, 300, 200);
    rt::Stage& st = hs.stage();
    auto panel = std::make_shared<rt::Sprite>();
    std::vector<std::shared_ptr<rt::Shape>> boxes;
    for (int i = 0; i < 6; ++i) {
        auto b = filledRect(0x112233u * uint32_t(i + 1), 0, 0, 30, 20);
        b->setX(20 + 40 * i);
        b->setY(30);
        panel->addChild(b);
        boxes.push_back(b);
    }
    st.addChild(panel);
    auto glowing = filledRect(0xFF8800, 0, 0, 20, 20);
    glowing->setFilters({std::make_shared<rt::GlowFilter>(0x00FFFF, 1, 6, 6, 2, 1)});
    glowing->setX(100);
    glowing->setY(120);
    st.addChild(glowing);

    auto full = [&] {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 200);
        cairo_t* cr = cairo_create(s);
        rt::render::renderStage(st, cr);
        cairo_destroy(cr);
        cairo_surface_flush(s);
        return s;
    };
    auto same = [&](const char* step) {
        SCOPED_TRACE(step);
        cairo_surface_t* part = hs.render();
        cairo_surface_t* whole = full();
        auto* a = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(part));
        auto* b = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(whole));
        int diffs = 0;
        for (int i = 0; i < 300 * 200; ++i)
            diffs += a[i] != b[i];
        EXPECT_EQ(diffs, 0);
        cairo_surface_destroy(whole);
    };
    same("first");
    EXPECT_EQ(hs.renderer().lastDamage().size(), 1u);
    hs.render();
    EXPECT_TRUE(hs.renderer().lastDamage().empty()); // nothing changed
    boxes[1]->setX(boxes[1]->x() + 7);
    same("moved child");
    ASSERT_EQ(hs.renderer().lastDamage().size(), 1u);
    EXPECT_LT(hs.renderer().lastDamage()[0].width, 60);
    panel->setY(60); // the parent moves, then one of its children does
    same("moved parent");
    boxes[4]->setY(boxes[4]->y() + 5);
    same("moved child of the moved parent");
    boxes[2]->setVisible(false);
    boxes[3]->setAlpha(0.5);
    same("hidden and faded");
    panel->removeChild(boxes[5]);
    st.addChild(boxes[5]);
    same("reparented");
    boxes[0]->graphics().beginFill(0x00FF00);
    boxes[0]->graphics().drawCircle(40, 40, 15);
    same("redrawn");
    glowing->setX(150);
    same("glow moved");
    st.setColor(0x404040);
    same("background");
    EXPECT_EQ(hs.renderer().lastDamage()[0].width, 300);
}

// A container with many overlapping children, changed a little at a time the way frames
// change it: each partial redraw gives exactly the picture of a full one, including after
// more changes than the container remembers, reordering, removal and leaving its area.
TEST(RenderStage, PartialRedrawsOfABigContainerMatchAFullRedraw) {
    rt::HeadlessStage hs(300, 200, 300, 200);
    rt::Stage& st = hs.stage();
    auto field = std::make_shared<rt::Sprite>();
    std::vector<std::shared_ptr<rt::Shape>> kids;
    for (int i = 0; i < 150; ++i) {
        auto b = filledRect(0xFF000000u | (0x3A5F17u * uint32_t(i + 1) & 0xFFFFFFu), 0, 0, 14 + i % 9, 10 + i % 7);
        b->setX(double(i * 37 % 280));
        b->setY(double(i * 53 % 185));
        field->addChild(b);
        kids.push_back(b);
    }
    st.addChild(field);
    // Under rotation Cairo smooths edges a little differently inside a clip: there, pixels
    // may differ by a few levels, never by a missed object.
    int tolerance = 0;
    auto channelGap = [](uint32_t p, uint32_t q) {
        int gap = 0;
        for (int shift = 0; shift < 32; shift += 8)
            gap = std::max(gap, std::abs(int(p >> shift & 255) - int(q >> shift & 255)));
        return gap;
    };
    auto same = [&](const std::string& step) {
        SCOPED_TRACE(step);
        cairo_surface_t* part = hs.render();
        cairo_surface_t* whole = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 200);
        cairo_t* cr = cairo_create(whole);
        rt::render::renderStage(st, cr);
        cairo_destroy(cr);
        cairo_surface_flush(whole);
        auto* a = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(part));
        auto* b = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(whole));
        int diffs = 0;
        for (int i = 0; i < 300 * 200; ++i)
            diffs += channelGap(a[i], b[i]) > tolerance;
        EXPECT_EQ(diffs, 0);
        cairo_surface_destroy(whole);
    };
    same("first");
    for (int step = 0; step < 45; ++step) { // more moves than the container keeps in its log
        auto& k = kids[size_t(step * 7 % 150)];
        k->setX(k->x() + (step % 2 ? 3 : -2));
        if (step % 3 == 0) same("moves " + std::to_string(step));
    }
    same("after the moves");
    kids[10]->graphics().clear();
    kids[10]->graphics().beginFill(0x00FF00);
    kids[10]->graphics().drawRect(0, 0, 30, 30);
    same("redrawn child");
    kids[20]->setFilters({std::make_shared<rt::GlowFilter>(0xFFFF00, 1, 4, 4, 2, 1)});
    same("filtered child");
    kids[20]->setX(kids[20]->x() + 4);
    same("filtered child moved");
    field->setChildIndex(kids[30], 149);
    same("brought to the top");
    field->removeChild(kids[40]);
    same("removed");
    field->addChildAt(kids[40], 5);
    same("added back low");
    kids[50]->setX(900); // beyond the area the children covered
    same("moved away");
    kids[50]->setX(120);
    same("moved back");
    kids[60]->setVisible(false);
    kids[61]->setAlpha(0.4);
    same("hidden and faded");
    field->setRotation(8);
    field->setScaleX(0.9);
    tolerance = 16;
    same("container turned");
    kids[70]->setY(kids[70]->y() + 6);
    same("child of the turned container");
}

// Linear gradients under rotated, skewed and shifted boxes, and each spread: every pixel's
// colour follows its position along the box's x axis, wherever the gradient is placed.
TEST(RenderGradient, LinearGradientsFollowTheirBoxMatrixExactly) {
    struct Case {
        const char* name;
        rt::Affine box;
        const char* spread;
    };
    rt::Affine skewed = rt::gradientBox(60, 40, 0.3, 20, 10);
    skewed.c = 0.02;
    const Case cases[] = {
        {"plain", rt::gradientBox(100, 100), "pad"},
        {"rotated and shifted", rt::gradientBox(80, 50, 0.7, 10, 15), "pad"},
        {"skewed, reflected", skewed, "reflect"},
        {"narrow, repeated", rt::gradientBox(30, 30, -1.1, 35, 35), "repeat"},
    };
    for (const Case& c : cases) {
        rt::HeadlessStage hs(100, 100, 100, 100);
        hs.stage().setScaleMode("noScale");
        hs.stage().setAlign("TL");
        auto shape = std::make_shared<rt::Shape>();
        rt::GradientSpec g;
        g.colors = {0x000000, 0xFF0000};
        g.alphas = {1, 1};
        g.ratios = {0, 255};
        g.matrix = c.box;
        g.spreadMethod = c.spread;
        shape->graphics().beginGradientFill(g);
        shape->graphics().drawRect(0, 0, 100, 100);
        shape->graphics().endFill();
        shape->setX(-3); // the shape's own place moves the gradient with it
        hs.stage().addChild(shape);
        const rt::Affine inv = c.box.inverted();
        for (int y = 5; y < 100; y += 9)
            for (int x = 5; x < 97; x += 9) {
                const double px = x + 0.5 + 3, py = y + 0.5;
                double t = (inv.a * px + inv.c * py + inv.tx + 819.2) / 1638.4;
                if (std::string(c.spread) == "pad") t = std::clamp(t, 0.0, 1.0);
                else if (std::string(c.spread) == "repeat") t -= std::floor(t);
                else t = 1 - std::abs(std::fmod(std::abs(t), 2.0) - 1);
                const int want = int(std::lround(t * 255));
                const int got = int(hs.pixel(x, y) >> 16 & 255);
                // A step of the repeat falls between samples; one pixel may straddle it.
                if (std::abs(got - want) > 3 && std::min(want, 255 - want) > 6)
                    ADD_FAILURE() << c.name << " at " << x << "," << y << ": red " << got << ", wanted " << want;
            }
    }
}

} // namespace
