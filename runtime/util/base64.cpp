/*
 * Converts between bytes and Base64 text, using one alphabet string and a reverse table built from
 * it at compile time. Encoding packs three bytes into 24 bits and cuts them into four 6-bit
 * digits; decoding gathers four digits and cuts them back into three bytes. Both handle a short
 * last group after the main loop, and the decoder reports bad input through one throwing helper.
 */
#include "runtime/util/base64.h"

#include "runtime/core/error.h"

#include <array>

namespace rt {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Characters outside the alphabet hold -1 rather than 0, because 0 is the value of 'A'.
constexpr std::array<std::int8_t, 256> makeTable() {
    std::array<std::int8_t, 256> t{};
    for (auto& v : t)
        v = -1;
    for (int i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return t;
}
constexpr auto kTable = makeTable();

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

[[noreturn]] void invalid(const char* why) {
    throw ArgumentError(std::string("Invalid Base64 text: ") + why);
}
} // namespace

std::string base64Encode(std::span<const std::uint8_t> in) {
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= in.size(); i += 3) {
        std::uint32_t v = (std::uint32_t{in[i]} << 16) | (std::uint32_t{in[i + 1]} << 8) | in[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    std::size_t rest = in.size() - i;
    // The absent bytes count as zero bits. A lone 'M' (77) gives the digits 19 and 16, hence
    // "TQ==".
    if (rest > 0) {
        std::uint32_t v = std::uint32_t{in[i]} << 16;
        if (rest == 2) v |= std::uint32_t{in[i + 1]} << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string base64Encode(std::string_view bytes) {
    return base64Encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::vector<std::uint8_t> base64Decode(std::string_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3 + 3);
    std::uint32_t acc = 0;
    int have = 0; // sextets in acc
    int pads = 0;
    for (char c : text) {
        if (isSpace(c)) continue;
        if (c == '=') {
            ++pads;
            continue;
        }
        if (pads > 0) invalid("data after padding");
        std::int8_t v = kTable[static_cast<unsigned char>(c)];
        if (v < 0) invalid("character outside the alphabet");
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        if (++have == 4) {
            out.push_back(static_cast<std::uint8_t>(acc >> 16));
            out.push_back(static_cast<std::uint8_t>(acc >> 8));
            out.push_back(static_cast<std::uint8_t>(acc));
            acc = 0;
            have = 0;
        }
    }
    // One digit carries 6 bits, too few for a byte.
    if (have == 1) invalid("truncated group");
    // Padding must close an open group: "TQ=" and "TQ==" pass, while "TWE==" (3 digits, 2 pads)
    // and "TWFu=" (no open group) throw.
    if (pads > 0 && (have == 0 || have + pads > 4)) invalid("misplaced padding");
    if (have == 2) {
        out.push_back(static_cast<std::uint8_t>(acc >> 4));
    } else if (have == 3) {
        // Three digits hold 18 bits: "TWE=" gives 79236, where >> 10 yields 77 ('M') and >> 2, cut
        // to 8 bits, yields 97 ('a').
        out.push_back(static_cast<std::uint8_t>(acc >> 10));
        out.push_back(static_cast<std::uint8_t>(acc >> 2));
    }
    return out;
}

} // namespace rt
