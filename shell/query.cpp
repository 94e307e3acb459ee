/*
 * Turns a URL query into a record of decoded names and values, and escapes or unescapes single
 * components. parseQuery passes both halves of a pair through decodeURIComponent, so one malformed
 * escape throws URIError out of it and no partial record is returned.
 */
#include "shell/query.h"

#include "runtime/core/error.h"
#include "runtime/util/text.h"

namespace shell {

namespace {
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

[[noreturn]] void uriError() {
    throw rt::URIError("Invalid URI passed to decodeURIComponent function.", 1052);
}

// Length of the UTF-8 sequence a lead byte starts, 0 when it cannot start one.
int sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 could only start overlong forms, so they yield 0, as continuation bytes do.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}
} // namespace

std::string decodeURIComponent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    // The byte of the escape "%XY" at `at`.
    auto escapedByte = [&](size_t at) -> int {
        if (at + 2 >= text.size() || text[at] != '%') uriError();
        int hi = hexValue(text[at + 1]), lo = hexValue(text[at + 2]);
        if (hi < 0 || lo < 0) uriError();
        return hi * 16 + lo;
    };
    while (i < text.size()) {
        if (text[i] != '%') {
            out += text[i++];
            continue;
        }
        int first = escapedByte(i);
        i += 3;
        int len = sequenceLength(static_cast<unsigned char>(first));
        if (len == 0) uriError();
        std::string seq(1, char(first));
        // Continuation bytes must be escaped as well: %C3%A7 gives 0xC3, length 2, then 0xA7,
        // while a raw byte after %C3 throws.
        for (int k = 1; k < len; ++k) {
            int b = escapedByte(i);
            if ((b & 0xC0) != 0x80) uriError();
            seq += char(b);
            i += 3;
        }
        // Overlong and surrogate forms are malformed too.
        auto u = [&](int k) { return static_cast<unsigned char>(seq[size_t(k)]); };
        if (len == 3 && ((u(0) == 0xE0 && u(1) < 0xA0) || (u(0) == 0xED && u(1) >= 0xA0))) uriError();
        // 0xF4 followed by 0x90 or more would lie beyond U+10FFFF, the last code point.
        if (len == 4 && ((u(0) == 0xF0 && u(1) < 0x90) || (u(0) == 0xF4 && u(1) >= 0x90))) uriError();
        out += seq;
    }
    return out;
}

std::string encodeURIComponent(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps c >> 4 within 0 to 15; a negative char would index outside the digit
    // table.
    for (unsigned char c : text) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.' || c == '!' || c == '~' || c == '*' || c == '\'' || c == '(' ||
                    c == ')';
        if (keep) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

QueryRecord parseQuery(std::string_view query) {
    QueryRecord record;
    if (auto hash = query.find('#'); hash != std::string_view::npos) query = query.substr(0, hash);
    for (const std::string& pair : rt::split(query, "&")) {
        std::string_view piece = pair;
        size_t eq = piece.find('=');
        // A piece without "=" or with an empty name is dropped, but "a=" is kept with an empty
        // value, and "a=b=c" gives "a" the value "b=c".
        if (eq == std::string_view::npos || eq == 0) continue;
        std::string value(piece.substr(eq + 1));
        // Plus signs must become spaces before decoding: "a+b%2Bc" turns into "a b%2Bc" and then
        // "a b+c". In the other order the escaped plus would be lost too.
        for (auto& c : value)
            if (c == '+') c = ' ';
        record[decodeURIComponent(piece.substr(0, eq))] = decodeURIComponent(value);
    }
    return record;
}

} // namespace shell
