/*
 * Filters, cuts and compares UTF-8 text, leaving decoding, character counts and case to the
 * runtime's text functions.
 */
#include "shell/text_rules.h"

#include "runtime/util/text.h"

#include <algorithm>
#include <cctype>

namespace shell {

std::string removeWhiteSpace(std::string_view text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        // At least one byte is consumed, so the loop ends even if the decoder reports none.
        size_t used = std::max<size_t>(1, rt::decodeUtf8At(text, i, &cp));
        if (!rt::isWhiteSpace(cp)) out.append(text.substr(i, used));
        i += used;
    }
    return out;
}

std::string firstCharacters(std::string_view text, size_t count) {
    return rt::substrCodePoints(text, 0, count);
}

std::string withoutQuery(std::string_view address) {
    // Without a question mark find returns npos, and substr then keeps the whole address.
    return std::string(address.substr(0, address.find('?')));
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    // Both sizes are in bytes, as is the cut below.
    if (text.size() < prefix.size()) return false;
    return rt::toLower(text.substr(0, prefix.size())) == rt::toLower(prefix);
}

} // namespace shell
