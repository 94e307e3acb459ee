// Runs the gallery on its demo set and checks a few pixels of the page it writes.
#include "runtime/modules/image_decoder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
    int sum() const { return r + g + b; }
};

// Runs the gallery with the given flags and decodes the page it writes.
std::optional<rt::DecodedImage> galleryPage(const std::string& flags, const std::string& page) {
    // One file per page and process: ctest runs the page tests at the same time.
    const std::filesystem::path out = std::filesystem::temp_directory_path() /
                                      ("vorna-gallery-" + page + "-" + std::to_string(getpid()) + ".png");
    std::filesystem::remove(out);
    const std::string command =
        std::string(VORNA_BINARY_DIR) + "/tools/gallery/gallery " + flags + " --out " + out.string() + " > /dev/null";
    if (std::system(command.c_str()) != 0) return std::nullopt;
    std::ifstream in(out, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto image = rt::decodeImage(bytes, error);
    std::filesystem::remove(out);
    return image;
}

Rgb pixel(const rt::DecodedImage& image, int x, int y) {
    uint32_t p = image.argb[size_t(y) * size_t(image.width) + size_t(x)];
    return Rgb{int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
}

TEST(GalleryTest, TheDemoPageShowsEachKindWhereItBelongs) {
    auto image = galleryPage("", "demo");
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 960);
    ASSERT_EQ(image->height, 450);
    auto at = [&](int x, int y) { return pixel(*image, x, y); };
    // The sky image: blue at the top, the green ridge at the bottom.
    Rgb sky = at(30, 20), ridge = at(30, 114);
    EXPECT_GT(sky.b, sky.r);
    EXPECT_GT(ridge.g, ridge.b);
    // The nine-slice panel keeps its gold corner studs unscaled at both ends.
    for (auto [x, y] : {std::pair{734, 12}, std::pair{925, 113}}) {
        Rgb stud = at(x, y);
        EXPECT_GT(stud.r, 0xC0) << x;
        EXPECT_LT(stud.b, 0x80) << x;
    }
    // Lock 0 leaves the owner's margins grey; lock 4 puts its box at the bottom.
    EXPECT_GT(at(735, 163).b, 0xC0);
    EXPECT_GT(at(830, 213).r, 0xC0);
    EXPECT_LT(at(830, 213).b, 0x60);
    EXPECT_GT(at(110, 400).r, 0xC0);
    EXPECT_GT(at(110, 370).b, 0xC0);
    // The tip stands beside its gem.
    EXPECT_LT(at(780, 328).g, 0x2A);
}

TEST(GalleryTest, TheControlsPageDrawsEachButtonStateOverADimmedBackground) {
    auto image = galleryPage("--controls", "controls");
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 960);
    ASSERT_EQ(image->height, 480);
    // Buttons at x 190 + 145 i in the frame's content, sampled below their labels.
    Rgb normal = pixel(*image, 250, 186), over = pixel(*image, 395, 186), down = pixel(*image, 540, 186),
        locked = pixel(*image, 685, 186);
    EXPECT_GT(over.sum(), normal.sum() + 60);
    EXPECT_LT(down.sum(), normal.sum() - 60);
    EXPECT_LT(std::abs(locked.r - locked.g), 12);
    EXPECT_LT(std::abs(locked.g - locked.b), 12);
    // The frame's panel is light; the sky around it is dimmed.
    EXPECT_GT(pixel(*image, 480, 300).sum(), 3 * 0xC0);
    EXPECT_LT(pixel(*image, 20, 20).b, 60);
}

} // namespace
