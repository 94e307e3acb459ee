/*
 * Scales small pictures whose pixels are known in advance and compares chosen output pixels with
 * the source pixels they must come from. The surface tests share a 30 x 30 picture painted
 * straight into Cairo memory, which is why flush and mark_dirty calls surround the raw access.
 * Besides the stretching itself, the tests cover the smallest size the scaler gives and the grids
 * it refuses. The last test takes the same route through BitmapData.
 */
#include "runtime/core/error.h"
#include "runtime/display/bitmap_data.h"
#include "runtime/display/nine_slice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

using Surface = rt::CairoSurface;

// Flushes first so that finished Cairo drawing is in memory before it is read. The stride counts
// bytes, so it is added while the pointer is still a byte pointer; x then counts whole 32-bit
// pixels. Coordinates are not checked against the surface size.
uint32_t pixel(cairo_surface_t* s, int x, int y) {
    cairo_surface_flush(s);
    auto* row =
        reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
    return row[x];
}

// Writes memory directly and leaves the flush before and the mark_dirty after to the caller, so a
// loop over many pixels pays for them once.
void setPixel(cairo_surface_t* s, int x, int y, uint32_t argb) {
    auto* row =
        reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
    row[x] = argb;
}

// 30 x 30 with a 10-pixel frame: every corner pixel distinct, edges that vary only across
// their length (so stretching along it keeps them), a flat centre.
Surface makeSource() {
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 30, 30));
    cairo_surface_flush(s.get());
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            bool edgeX = x < 10 || x >= 20, edgeY = y < 10 || y >= 20;
            uint32_t v;
            // Red carries x and green carries y. The largest value is 29 * 8 = 232, which still
            // fits its byte: pixel (29, 20) becomes 0xFFE8A011.
            if (edgeX && edgeY)
                v = 0xFF000000u | uint32_t(x * 8) << 16 | uint32_t(y * 8) << 8 | 0x11;
            else if (edgeY)
                v = 0xFF000000u | uint32_t(y * 8) << 8 | 0x40; // top and bottom strips
            else if (edgeX)
                v = 0xFF000000u | uint32_t(x * 8) << 16 | 0x80; // left and right strips
            else
                v = 0xFF336699u;
            setPixel(s.get(), x, y, v);
        }
    // Cairo must be told about pixels changed behind its back, or it may go on using what it had
    // cached.
    cairo_surface_mark_dirty(s.get());
    return s;
}

} // namespace

TEST(NineSlice, CornersExactEdgesAlongTheirLengthCentreBothWays) {
    Surface src = makeSource();
    const rt::Rectangle grid(10, 10, 10, 10);
    Surface out = rt::scaleNineSlice(src.get(), grid, 100, 60);
    ASSERT_EQ(cairo_image_surface_get_width(out.get()), 100);
    ASSERT_EQ(cairo_image_surface_get_height(out.get()), 60);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            EXPECT_EQ(pixel(out.get(), x, y), pixel(src.get(), x, y));
            // The right corner starts at 100 - 10 = 90 in the output and at 20 in the source; the
            // lower corners start at 60 - 10 = 50.
            EXPECT_EQ(pixel(out.get(), 90 + x, y), pixel(src.get(), 20 + x, y));
            EXPECT_EQ(pixel(out.get(), x, 50 + y), pixel(src.get(), x, 20 + y));
            EXPECT_EQ(pixel(out.get(), 90 + x, 50 + y), pixel(src.get(), 20 + x, 20 + y));
        }
    for (int i = 0; i < 10; ++i) {
        // Column 55 lies in the stretched part. Any source column from 10 to 19 would do for
        // comparison, as a top strip colour depends on y alone.
        EXPECT_EQ(pixel(out.get(), 55, i), pixel(src.get(), 15, i));           // top strip
        EXPECT_EQ(pixel(out.get(), 37, 50 + i), pixel(src.get(), 15, 20 + i)); // bottom strip
        EXPECT_EQ(pixel(out.get(), i, 30), pixel(src.get(), i, 15));           // left strip
        EXPECT_EQ(pixel(out.get(), 90 + i, 44), pixel(src.get(), 20 + i, 15)); // right strip
    }
    // The first and last centre pixels touch the strips, so colour bleeding over a seam would show
    // here.
    EXPECT_EQ(pixel(out.get(), 10, 10), 0xFF336699u);
    EXPECT_EQ(pixel(out.get(), 89, 49), 0xFF336699u);
}

TEST(NineSlice, NeverSmallerThanTheSourceLessTheGridAndRefusesOutsideGrids) {
    Surface src = makeSource();
    const rt::Rectangle grid(10, 10, 10, 10);
    // The margins need 10 + 10 = 20 pixels, so a width of 5 is raised to 20, while the height of
    // 50 is above that floor and stays.
    Surface small = rt::scaleNineSlice(src.get(), grid, 5, 50);
    EXPECT_EQ(cairo_image_surface_get_width(small.get()), 20);
    EXPECT_EQ(cairo_image_surface_get_height(small.get()), 50);
    EXPECT_EQ(pixel(small.get(), 19, 0), pixel(src.get(), 29, 0)); // corners meet, still exact
    auto size = rt::nineSliceSize(grid, 30, 30, 0, 0);
    EXPECT_EQ(size.width, 20);
    EXPECT_EQ(size.height, 20);

    // The grid would end at 10 + 25 = 35, past the 30-pixel source.
    EXPECT_THROW(rt::scaleNineSlice(src.get(), rt::Rectangle(10, 10, 25, 10), 50, 50), rt::ArgumentError);
    EXPECT_THROW(rt::checkNineSliceGrid(rt::Rectangle(-1, 0, 5, 5), 30, 30), rt::ArgumentError);
    EXPECT_THROW(rt::checkNineSliceGrid(rt::Rectangle(0, 0, 0, 5), 30, 30), rt::ArgumentError);
    EXPECT_NO_THROW(rt::checkNineSliceGrid(rt::Rectangle(10, 10, 240, 60), 260, 80));
}

TEST(NineSlice, BitmapDataKeepsItsCorners) {
    rt::BitmapData src(30, 30, true, 0xFF336699);
    src.setPixel32(0, 0, 0xFF010203);
    src.setPixel32(29, 29, 0xFF040506);
    // The width 90.4 gives 90 whole pixels and the height 12 is raised to 20, which puts the last
    // pixel at (89, 19).
    auto out = rt::scaleNineSlice(src, rt::Rectangle(10, 10, 10, 10), 90.4, 12);
    EXPECT_EQ(out->width(), 90);
    EXPECT_EQ(out->height(), 20);
    EXPECT_EQ(out->getPixel32(0, 0), 0xFF010203u);
    EXPECT_EQ(out->getPixel32(89, 19), 0xFF040506u);
    EXPECT_EQ(out->getPixel32(45, 5), 0xFF336699u);
}
