#pragma once
// PNG and JPEG bytes to pixels, for images loaded from bytes like code modules.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rt {

enum class ImageKind { None, Png, Jpeg };
// By the leading signature bytes alone.
ImageKind sniffImage(std::span<const std::uint8_t> bytes);

struct DecodedImage {
    int width = 0;
    int height = 0;
    bool transparent = false;        // PNG with an alpha channel or a transparent colour
    std::vector<std::uint32_t> argb; // straight (not premultiplied) 0xAARRGGBB, rows top down
};

// The same bounds as bitmap data: each side 1..8191, at most 16777215 pixels.
inline constexpr int kMaxImageSide = 8191;
inline constexpr std::int64_t kMaxImagePixels = 16777215;

// nullopt with a reason in `error` when the bytes are corrupt, truncated or too large.
std::optional<DecodedImage> decodeImage(std::span<const std::uint8_t> bytes, std::string& error);

} // namespace rt
