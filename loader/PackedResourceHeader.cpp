/*
 * Walks the tagged records from the front and collects named fields until the payload record, the
 * end of the input or a short read. Reader holds the position and a flag that stays false after
 * the first failure, so the loop can read first and test afterwards. The payload is a view into
 * the caller's bytes, which must therefore outlive the result.
 */
#include "loader/PackedResourceHeader.h"

namespace loader {

namespace {

// Big-endian reads that refuse to pass the end.
struct Reader {
    std::span<const uint8_t> b;
    size_t at = 0;
    bool ok = true;
    // Cannot wrap: each read checks its length before moving the position, so it never passes the
    // end.
    size_t left() const { return b.size() - at; }
    uint8_t u8() {
        if (left() < 1) return ok = false, 0;
        return b[at++];
    }
    int32_t i32() {
        if (left() < 4) return ok = false, 0;
        uint32_t v = uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
        at += 4;
        return int32_t(v);
    }
    std::string text() {
        if (left() < 2) return ok = false, std::string();
        // The length prefix is two bytes, high byte first: 01 02 announces 258 bytes of text.
        size_t n = size_t(b[at]) << 8 | b[at + 1];
        at += 2;
        if (left() < n) return ok = false, std::string();
        std::string s(reinterpret_cast<const char*>(b.data() + at), n);
        at += n;
        return s;
    }
};

} // namespace

std::optional<PackedResource> readPackedResource(std::span<const uint8_t> bytes) {
    PackedResource out;
    Reader in{bytes};
    auto put = [&](const char* name, PackedField v) {
        // A failed read yields a zero or empty placeholder, which must not be stored as a field.
        if (!in.ok) return;
        for (auto& f : out.fields)
            if (f.first == name) {
                f.second = std::move(v); // a repeated tag: the last one counts
                return;
            }
        out.fields.emplace_back(name, std::move(v));
    };
    while (in.ok && in.left() > 0) {
        uint8_t tag = in.u8();
        switch (tag) {
        case 1:
            // The byte is signed: FF becomes -1, not 255.
            put("sizeType", int(int8_t(in.u8())));
            break;
        case 2:
            put("standsPara", in.text());
            break;
        case 3:
            put("walksPara", in.text());
            break;
        case 4:
            put("noShadow", in.u8() != 0);
            break;
        case 5:
            put("showNamePosY", int(in.i32()));
            break;
        case 6:
            put("curTotalFrameX", int(int8_t(in.u8())));
            break;
        case 7:
            put("offsetY", int(in.i32()));
            break;
        case 8:
            put("attackPara", in.text());
            break;
        case 9:
            put("flight", int(in.i32()));
            break;
        case 16: {
            int32_t length = in.i32();
            if (!in.ok || length < 0 || size_t(length) > in.left()) return std::nullopt;
            // A length of 0 means everything that is left. With a positive length, bytes after the
            // payload are ignored.
            out.payload = bytes.subspan(in.at, length == 0 ? in.left() : size_t(length));
            return out;
        }
        default:
            // Only the tag byte is consumed, so the next byte is taken as a tag.
            break; // a tag without data
        }
    }
    if (!in.ok) return std::nullopt;
    return out;
}

} // namespace loader
