// Runs the gallery over the build's loading art and checks a few pixels of its pictures.
#include "runtime/modules/image_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
};

// One pixel to check: the picture's name without extension, the position in it, a label for
// failure messages and the colour test it must pass.
struct Probe {
    const char* shot;
    int x, y;
    const char* what;
    bool (*holds)(Rgb);
};

// These tests accept ranges, not exact colours, because gradients and edge smoothing shift the
// values.
bool gold(Rgb c) {
    return c.r > 0xB0 && c.g > 0x80 && c.b < c.g;
}
// The palette's NIGHT, 0x170A22, passes: blue 0x22 exceeds green 0x0A and red 0x17 is below 0x40.
bool nightTrack(Rgb c) {
    return c.b > c.g && c.r < 0x40;
}
bool dark(Rgb c) {
    return c.r < 0x20 && c.g < 0x20 && c.b < 0x30;
}
bool gateLight(Rgb c) {
    return c.g > 0x90 && c.b > 0x90 && c.r < c.g;
}

TEST(LoadingGalleryTest, ScreensShowTheirArtWhereItBelongs) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const auto out = std::filesystem::temp_directory_path() / ("vorna-loading-gallery-" + std::to_string(::getpid()));
    std::filesystem::remove_all(out);
    const std::string command = std::string(VORNA_BINARY_DIR) + "/tools/gallery/gallery --loading-screens " +
                                VORNA_BINARY_DIR + "/demo/site-files --out " + out.string() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The bar probes sit on both sides of the fill's end. At 1000 x 600 the bar starts at x 220
    // with 552 pixels to fill, so 60 % ends near x 555, between 300 and 700.
    const Probe probes[] = {
        {"intro_2400", 500, 450, "the light in the gate's opening", gateLight},
        {"intro_2400", 20, 20, "the night sky", dark},
        {"percentage_37", 650, 405, "the percentage plate", nightTrack},
        {"percentage_37", 100, 100, "the stage around it", dark},
        {"main_1000x600_60", 300, 514, "the bar filled to 60 %", gold},
        {"main_1000x600_60", 700, 514, "the bar's empty track", nightTrack},
        {"main_1333x600_60", 400, 514, "the wide bar filled", gold},
        {"main_1333x600_60", 1000, 514, "the wide bar's empty track", nightTrack},
        {"register_50", 350, 328, "the registration bar at 50", gold},
        {"register_50", 600, 328, "its empty half", nightTrack},
    };
    for (const auto& p : probes) {
        SCOPED_TRACE(testing::Message() << p.shot << " " << p.what);
        std::ifstream in(out / (std::string(p.shot) + ".png"), std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        auto image = rt::decodeImage(bytes, error);
        // A picture that was not written reads as no bytes and stops the test here, before image
        // is dereferenced.
        ASSERT_TRUE(image) << error;
        uint32_t px = image->argb[size_t(p.y) * size_t(image->width) + size_t(p.x)];
        Rgb c{int(px >> 16 & 0xFF), int(px >> 8 & 0xFF), int(px & 0xFF)};
        EXPECT_TRUE(p.holds(c)) << std::hex << px;
    }
    // Reached only if every picture decoded; a failed ASSERT returns earlier and leaves the folder
    // in place.
    std::filesystem::remove_all(out);
}

} // namespace
