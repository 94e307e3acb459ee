/*
 * Rewrites text so that it stays on one line and is valid UTF-8. escapeControls moves through the
 * input one sequence at a time: sequenceAt decodes and checks it, broken bytes and control
 * characters become escapes, and the rest is copied. Backslashes in the input are copied
 * unchanged, so an escape in the result may also have stood there from the start.
 */
#include "shell/log_line.h"

namespace shell {

namespace {
const char kHex[] = "0123456789abcdef";

void appendByteEscape(std::string& out, unsigned char b) {
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 15];
}

// Length of the well-formed UTF-8 sequence at text[i], 0 when there is none.
size_t sequenceAt(std::string_view text, size_t i, char32_t& code) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    size_t len;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + len > text.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 80 A8 gives 0x2, then 0x80, then 0x2028.
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    bool overlong = (len == 3 && code < 0x800) || (len == 4 && code < 0x10000);
    bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (overlong || surrogate || code > 0x10FFFF) return 0;
    return len;
}
} // namespace

std::string escapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t code = 0;
        size_t len = sequenceAt(text, i, code);
        if (len == 0) {
            appendByteEscape(out, static_cast<unsigned char>(text[i]));
            // Stepping one byte past a broken one keeps what follows: C3 41 becomes "\xc3" and
            // then "A".
            ++i;
            continue;
        }
        if (code == '\r') {
            out += "\\r";
        } else if (code == '\n') {
            out += "\\n";
        } else if (code == '\t') {
            out += "\\t";
        } else if (code < 0x20 || code == 0x7F) {
            appendByteEscape(out, static_cast<unsigned char>(code));
        } else if ((code >= 0x80 && code <= 0x9F) || code == 0x2028 || code == 0x2029) {
            // C1 controls and the Unicode line and paragraph separators end lines elsewhere.
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kHex[(code >> shift) & 15];
        } else {
            out.append(text.substr(i, len));
        }
        i += len;
    }
    return out;
}

} // namespace shell
