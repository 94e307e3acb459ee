/*
 * Turns PNG or JPEG bytes into rows of 0xAARRGGBB pixels. decodeImage picks the decoder by the
 * leading bytes; each decoder reads the image header, passes the dimensions through sizeAllowed,
 * and only then allocates and decodes. A failure comes back as nullopt with a text in error.
 * libjpeg reports its errors by a longjmp, so the buffers of the JPEG path belong to decodeImage,
 * outside the function that is jumped through.
 */
#include "runtime/modules/image_decoder.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace rt {

ImageKind sniffImage(std::span<const std::uint8_t> b) {
    static constexpr std::uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b.size() >= 8 && std::memcmp(b.data(), png, 8) == 0) return ImageKind::Png;
    if (b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff) return ImageKind::Jpeg;
    return ImageKind::None;
}

namespace {

// The 64-bit parameters keep the product from overflowing, and the side limits are tested before
// it is formed.
bool sizeAllowed(std::int64_t w, std::int64_t h) {
    return w >= 1 && h >= 1 && w <= kMaxImageSide && h <= kMaxImageSide && w * h <= kMaxImagePixels;
}

std::optional<DecodedImage> decodePng(std::span<const std::uint8_t> bytes, std::string& error) {
    png_image image;
    // libpng's simplified API expects a zeroed structure with the version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = std::string("PNG: ") + image.message;
        return std::nullopt;
    }
    if (!sizeAllowed(image.width, image.height)) {
        png_image_free(&image);
        error = "PNG: image too large";
        return std::nullopt;
    }
    DecodedImage out;
    out.width = int(image.width);
    out.height = int(image.height);
    // Must be read before format is overwritten below: the requested formats have an alpha channel
    // whatever the file holds.
    out.transparent = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // BGRA bytes are 0xAARRGGBB words on a little-endian machine; ARGB bytes elsewhere.
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    image.format = PNG_FORMAT_BGRA;
#else
    image.format = PNG_FORMAT_ARGB;
#endif
    out.argb.resize(std::size_t(out.width) * std::size_t(out.height));
    // A stride of 0 means tightly packed rows, which matches the width * height layout of argb. No
    // background is needed because alpha is kept.
    if (!png_image_finish_read(&image, nullptr, out.argb.data(), 0, nullptr)) {
        error = std::string("PNG: ") + image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

// mgr has to stay the first member: libjpeg hands back a pointer to it, and jpegFail casts that to
// the whole structure.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegFail(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    // libjpeg requires error_exit not to return, so control goes back to the setjmp in
    // decodeJpegInto, with the message already formatted.
    std::longjmp(err->jump, 1);
}

void jpegQuiet(j_common_ptr, int) {}

// Kept free of C++ objects with destructors: longjmp skips them.
bool decodeJpegInto(std::span<const std::uint8_t> bytes, DecodedImage& out, std::vector<std::uint8_t>& row,
                    std::string& error) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    err.mgr.emit_message = jpegQuiet;
    err.message[0] = 0;
    // Set before the first library call that can fail. A later error lands here with a nonzero
    // value.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        error = std::string("JPEG: ") + err.message;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    if (!sizeAllowed(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        error = "JPEG: image too large";
        return false;
    }
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    out.width = int(cinfo.output_width);
    out.height = int(cinfo.output_height);
    out.argb.resize(std::size_t(out.width) * std::size_t(out.height));
    row.resize(std::size_t(out.width) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[1] = {row.data()};
        // Taken before the read, which advances output_scanline.
        std::size_t y = cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, rows, 1);
        std::uint32_t* dst = out.argb.data() + y * std::size_t(out.width);
        // JPEG has no alpha, so each pixel is made opaque: red 0x12, green 0x34, blue 0x56 become
        // 0xff123456.
        for (int x = 0; x < out.width; ++x)
            dst[x] = 0xff000000u | std::uint32_t(row[3 * x]) << 16 | std::uint32_t(row[3 * x + 1]) << 8 |
                     std::uint32_t(row[3 * x + 2]);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

} // namespace

std::optional<DecodedImage> decodeImage(std::span<const std::uint8_t> bytes, std::string& error) {
    switch (sniffImage(bytes)) {
    case ImageKind::Png:
        return decodePng(bytes, error);
    case ImageKind::Jpeg: {
        DecodedImage out;
        std::vector<std::uint8_t> row;
        if (!decodeJpegInto(bytes, out, row, error)) return std::nullopt;
        return out;
    }
    case ImageKind::None:
        break;
    }
    error = "not a PNG or JPEG image";
    return std::nullopt;
}

} // namespace rt
