/*
 * Turns a pattern into an ordered list of character ranges, then scans the whole list for each
 * tested character, so that the last matching range decides.
 */
#include "runtime/text/restrict.h"

#include "runtime/util/text.h"

namespace rt::text {

Restrict::Restrict(std::string_view pattern) {
    std::u32string cps = decodeUtf8(pattern);
    // An empty pattern starts from refusal and adds no range, so it refuses every character; a
    // leading "^" starts from acceptance.
    initial_ = !cps.empty() && cps[0] == U'^';
    bool include = true;
    for (size_t i = 0; i < cps.size(); ++i) {
        char32_t c = cps[i];
        if (c == U'^') {
            // Each unescaped "^" flips the mode, so "^a^b" refuses a but accepts b.
            include = !include;
            continue;
        }
        if (c == U'\\') {
            if (i + 1 >= cps.size()) break;
            c = cps[++i];
        }
        char32_t last = c;
        // A range "a-z"; a "-" at the end, or escaped, is literal.
        if (i + 2 < cps.size() && cps[i + 1] == U'-') {
            size_t j = i + 2;
            char32_t hi = cps[j];
            if (hi == U'\\' && j + 1 < cps.size()) hi = cps[++j];
            last = hi;
            i = j;
        }
        // A reversed range is put in order, so "z-a" means the same as "a-z".
        if (last < c) std::swap(c, last);
        items_.push_back({c, last, include});
    }
}

bool Restrict::allows(char32_t cp) const {
    bool ok = initial_;
    for (const Item& it : items_)
        if (cp >= it.first && cp <= it.last) ok = it.include;
    return ok;
}

char32_t Restrict::filter(char32_t cp) const {
    if (allows(cp)) return cp;
    char32_t up = toUpperCodePoint(cp);
    if (up != cp && allows(up)) return up;
    char32_t low = toLowerCodePoint(cp);
    if (low != cp && allows(low)) return low;
    return 0;
}

std::string Restrict::filterText(std::string_view utf8) const {
    std::string out;
    for (char32_t cp : decodeUtf8(utf8))
        if (char32_t f = filter(cp)) appendUtf8(out, f);
    return out;
}

} // namespace rt::text
