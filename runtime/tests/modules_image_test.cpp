/*
 * Makes small PNG and JPEG images in memory with libpng and libjpeg and checks how they decode and
 * load. Decoding is tested directly, down to single pixels and with damaged input; loading goes
 * through a CodeLoader, whose events arrive once the loop has been advanced. One loader is used
 * for three loads in a row, so the last test also shows what becomes of the earlier content.
 */
#include "runtime/display/bitmap.h"
#include "runtime/loop/event_loop.h"
#include "runtime/modules/code_loader.h"
#include "runtime/modules/container.h"
#include "runtime/modules/image_decoder.h"
#include "runtime/modules/module_trust.h"
#include "runtime/tests/support/test_runtime.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace {

using rt::Bytes;

// 3x2 RGBA: opaque red, half-transparent green, clear; then blue, white, black.
Bytes makePng() {
    const std::uint8_t rgba[] = {255, 0, 0,   255, 0,   255, 0,   128, 0, 0, 0, 0,
                                 0,   0, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255};
    png_image image;
    // libpng's simplified API wants the structure zeroed, with the version set, before its first
    // use.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = 3;
    image.height = 2;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer the call only reports the size needed; the second call writes the image. A
    // row stride of 0 lets libpng work it out from the width.
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba, 0, nullptr);
    Bytes out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, rgba, 0, nullptr));
    out.resize(size);
    return out;
}

// 16x8, a flat colour, which survives compression within a step or two.
Bytes makeJpeg(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // The error handler must be in place before jpeg_create_compress, which may already report
    // through it.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    // As mem is null, libjpeg allocates the buffer itself and the caller has to free it.
    jpeg_mem_dest(&cinfo, &mem, &size);
    cinfo.image_width = 16;
    cinfo.image_height = 8;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<std::uint8_t> row;
    // One row of 16 * 3 = 48 bytes serves for all eight lines.
    for (int x = 0; x < 16; ++x)
        row.insert(row.end(), {r, g, b});
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    // mem and size are final only after jpeg_finish_compress, and the copy has to be made before
    // the free below.
    Bytes out(mem, mem + size);
    jpeg_destroy_compress(&cinfo);
    std::free(mem);
    return out;
}

// Compares alpha, red, green and blue one by one. As whole numbers, a single step of red would
// already differ by 65536.
bool near(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > tolerance) return false;
    return true;
}

TEST(ModulesImage, PngAndJpegDecodeToStraightArgb) {
    std::string error;
    auto png = rt::decodeImage(makePng(), error);
    ASSERT_TRUE(png) << error;
    EXPECT_EQ(png->width, 3);
    EXPECT_EQ(png->height, 2);
    EXPECT_TRUE(png->transparent);
    // Straight means colour is not multiplied by alpha: the half-transparent green stays
    // 0x8000ff00 and does not become 0x80008000.
    EXPECT_EQ(png->argb, (std::vector<std::uint32_t>{0xffff0000, 0x8000ff00, 0x00000000, 0xff0000ff,
                                                     0xffffffff, 0xff000000}));

    auto jpeg = rt::decodeImage(makeJpeg(200, 100, 50), error);
    ASSERT_TRUE(jpeg) << error;
    EXPECT_EQ(jpeg->width, 16);
    EXPECT_EQ(jpeg->height, 8);
    EXPECT_FALSE(jpeg->transparent);
    // 200, 100, 50 are c8, 64, 32 in hex, with full alpha added since JPEG has none.
    EXPECT_TRUE(near(jpeg->argb[5], 0xffc86432, 3)) << std::hex << jpeg->argb[5];
}

TEST(ModulesImage, BrokenImagesAreRefused) {
    Bytes png = makePng();
    Bytes jpeg = makeJpeg(1, 2, 3);
    Bytes hugePng = png;
    // The width field of the header chunk, at 16..19; the CRC no longer matches either.
    hugePng[16] = 0x7f;
    const std::pair<const char*, Bytes> cases[] = {
        {"png cut in its header", Bytes(png.begin(), png.begin() + 20)},
        {"png cut in its data", Bytes(png.begin(), png.end() - 20)},
        {"png with a huge width", hugePng},
        {"jpeg signature only", Bytes(jpeg.begin(), jpeg.begin() + 4)},
        {"neither", Bytes(64, 0)},
    };
    for (const auto& [what, bytes] : cases) {
        std::string error;
        EXPECT_FALSE(rt::decodeImage(bytes, error)) << what;
        // A refusal must also say why; callers print or log this text.
        EXPECT_FALSE(error.empty()) << what;
    }
}

TEST(ModulesImage, ImageBytesLoadAsContentWithoutCodeImport) {
    rt::test::TestRuntime runtime;
    auto& loop = runtime.loop();
    std::vector<std::string> log;
    // Refers to the local log, so it is taken out again at the end of the test.
    rt::setRuntimeLog([&](const std::string& line) { log.push_back(line); });

    auto loader = std::make_shared<rt::CodeLoader>("images");
    EXPECT_EQ(loader->name(), "images");
    std::vector<std::string> events;
    for (const char* type : {"init", "complete", "ioError"})
        loader->contentLoaderInfo()->addEventListener(type,
                                                      [&](rt::Event& e) { events.push_back(e.type()); });

    loader->loadBytes(makePng(), rt::LoadContext::childOfShared(false));
    // The events are checked only after a turn of the loop, and init has to come before complete.
    loop.advance(1);
    EXPECT_EQ(events, (std::vector<std::string>{"init", "complete"}));
    auto bitmap = std::dynamic_pointer_cast<rt::Bitmap>(loader->content());
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(loader->numChildren(), 1);
    EXPECT_EQ(loader->getChildAt(0), bitmap);
    ASSERT_TRUE(bitmap->bitmapData());
    EXPECT_EQ(bitmap->bitmapData()->width(), 3);
    EXPECT_EQ(bitmap->width(), 3);
    EXPECT_TRUE(bitmap->bitmapData()->transparent());
    EXPECT_EQ(bitmap->bitmapData()->getPixel32(0, 0), 0xffff0000u);
    // Column 0 of row 1 is the fourth pixel of the source, blue.
    EXPECT_EQ(bitmap->bitmapData()->getPixel32(0, 1), 0xff0000ffu);
    // Only alpha is compared here: a fully clear pixel shows no colour.
    EXPECT_EQ(bitmap->bitmapData()->getPixel32(2, 0) >> 24, 0u);
    EXPECT_TRUE(near(bitmap->bitmapData()->getPixel32(1, 0), 0x8000ff00u, 1));
    EXPECT_EQ(loader->contentLoaderInfo()->contentType(), "image/png");

    // The listeners stay on the same contentLoaderInfo through all loads, so the list is emptied
    // before each one.
    events.clear();
    loader->loadBytes(makeJpeg(0, 0, 0), rt::LoadContext::childOfShared(false));
    loop.advance(1);
    EXPECT_EQ(events, (std::vector<std::string>{"init", "complete"}));
    EXPECT_EQ(loader->contentLoaderInfo()->contentType(), "image/jpeg");
    EXPECT_EQ(loader->numChildren(), 1) << "the earlier image was unloaded";
    EXPECT_EQ(loader->contentLoaderInfo()->width(), 16);

    events.clear();
    Bytes png = makePng();
    loader->loadBytes(Bytes(png.begin(), png.end() - 20));
    loop.advance(1);
    // A failed load sends ioError alone. The image of the load before is gone as well, and the
    // whole test has logged one line, so the two good loads logged nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"ioError"}));
    EXPECT_FALSE(loader->content());
    EXPECT_EQ(loader->numChildren(), 0);
    EXPECT_EQ(log.size(), 1u);

    rt::setRuntimeLog(nullptr);
}

} // namespace
