/*
 * Runs script-style regular expressions on std::regex. Searches go through searchFrom, which turns
 * a std::regex result into byte offsets in the whole text and copied groups. matchAll repeats it
 * over the text, replaceWith rebuilds the text around the matches, and split collects the pieces
 * between them. The public lastIndex carries state between global exec and test calls, and a
 * global replace resets it.
 */
#include "runtime/util/regex.h"

#include "runtime/core/error.h"
#include "runtime/util/text.h"

namespace rt {

namespace {
// Past an empty match, step a whole code point so a UTF-8 sequence is never split.
std::size_t stepPast(std::string_view text, std::size_t pos) {
    // At the end of the text the result must still grow, as this is what ends the loop in
    // matchAll.
    if (pos >= text.size()) return pos + 1;
    char32_t cp;
    return pos + decodeUtf8At(text, pos, &cp);
}

void appendExpansion(std::string& out, std::string_view replacement, std::string_view text,
                     const RegExpMatch& m) {
    // groups[0] is the whole match, so it is not counted.
    const std::size_t groupCount = m.groups.size() - 1;
    for (std::size_t i = 0; i < replacement.size(); ++i) {
        char c = replacement[i];
        if (c != '$' || i + 1 >= replacement.size()) {
            out += c;
            continue;
        }
        char n = replacement[i + 1];
        if (n == '$') {
            out += '$';
            ++i;
        } else if (n == '&') {
            out += m.text();
            ++i;
        } else if (n == '`') {
            out.append(text.substr(0, m.index));
            ++i;
        } else if (n == '\'') {
            out.append(text.substr(std::min(m.end(), text.size())));
            ++i;
        } else if (n >= '0' && n <= '9') {
            std::size_t one = static_cast<std::size_t>(n - '0');
            std::size_t two =
                i + 2 < replacement.size() && replacement[i + 2] >= '0' && replacement[i + 2] <= '9'
                    ? one * 10 + static_cast<std::size_t>(replacement[i + 2] - '0')
                    : 0;
            // Two digits win if that group exists. With 12 groups "$12" is group 12; with 3 groups
            // it is group 1 followed by a literal "2". An unset group adds nothing, but its
            // reference is still consumed.
            if (two >= 1 && two <= groupCount) {
                if (m.groups[two]) out += *m.groups[two];
                i += 2;
            } else if (one >= 1 && one <= groupCount) {
                if (m.groups[one]) out += *m.groups[one];
                i += 1;
            } else {
                out += c; // no such group: the text stays literal
            }
        } else {
            out += c;
        }
    }
}
} // namespace

RegExp::RegExp(std::string_view pattern, std::string_view flags) : source_(pattern) {
    auto options = std::regex::ECMAScript;
    for (char f : flags) {
        bool* flag = f == 'g' ? &global_ : f == 'i' ? &ignoreCase_ : f == 'm' ? &multiline_ : nullptr;
        // A repeated flag is refused as well, since its bool is already set.
        if (!flag || *flag) throw ArgumentError("Invalid regular expression flags: " + std::string(flags));
        *flag = true;
    }
    if (ignoreCase_) options |= std::regex::icase;
    if (multiline_) options |= std::regex::multiline;
    try {
        re_.assign(source_, options);
    } catch (const std::regex_error& e) {
        throw ArgumentError("Invalid regular expression /" + source_ + "/: " + e.what());
    }
}

std::optional<RegExpMatch> RegExp::searchFrom(std::string_view text, std::size_t from) const {
    if (from > text.size()) return std::nullopt;
    auto flags = std::regex_constants::match_default;
    // Lets "^" and "\b" look at the byte before from, instead of taking from as the start of the
    // text. Searching "concat" from 3 for "\bcat" finds nothing, because an 'n' comes before.
    if (from > 0) flags |= std::regex_constants::match_prev_avail;
    std::cmatch m;
    if (!std::regex_search(text.data() + from, text.data() + text.size(), m, re_, flags)) return std::nullopt;
    RegExpMatch out;
    // The position is relative to from, so from is added back.
    out.index = from + static_cast<std::size_t>(m.position(0));
    out.groups.reserve(m.size());
    for (std::size_t i = 0; i < m.size(); ++i) {
        if (m[i].matched)
            out.groups.emplace_back(m[i].str());
        else
            out.groups.emplace_back(std::nullopt);
    }
    return out;
}

std::optional<RegExpMatch> RegExp::exec(std::string_view text) {
    if (!global_) return searchFrom(text, 0);
    auto m = searchFrom(text, lastIndex);
    // An empty match leaves lastIndex at the match itself, so a caller looping over exec must
    // advance it or get the same match again.
    lastIndex = m ? m->end() : 0;
    return m;
}

bool RegExp::test(std::string_view text) {
    // With the global flag this moves lastIndex too: "a" tested twice on the text "a" gives true,
    // then false.
    return exec(text).has_value();
}

std::vector<RegExpMatch> RegExp::matchAll(std::string_view text) const {
    std::vector<RegExpMatch> out;
    // The end of the text is searched as well, since an empty match may lie there: "x*" on "ab"
    // matches at 0, 1 and 2.
    for (std::size_t pos = 0; pos <= text.size();) {
        auto m = searchFrom(text, pos);
        if (!m) break;
        // Must run before the move below, which empties the groups that end() reads.
        pos = m->end() == m->index ? stepPast(text, m->index) : m->end();
        out.push_back(std::move(*m));
    }
    return out;
}

template <typename Replacer> std::string RegExp::replaceWith(std::string_view text, Replacer&& replacer) {
    std::vector<RegExpMatch> matches;
    if (global_) {
        matches = matchAll(text);
        lastIndex = 0;
    } else if (auto m = searchFrom(text, 0)) {
        matches.push_back(std::move(*m));
    }
    std::string out;
    std::size_t copied = 0;
    for (const auto& m : matches) {
        // Matches come in ascending order without overlap, so index - copied cannot wrap.
        out.append(text.substr(copied, m.index - copied));
        replacer(out, m);
        copied = m.end();
    }
    out.append(text.substr(copied));
    return out;
}

std::string RegExp::replace(std::string_view text, std::string_view replacement) {
    return replaceWith(
        text, [&](std::string& out, const RegExpMatch& m) { appendExpansion(out, replacement, text, m); });
}

std::string RegExp::replace(std::string_view text,
                            const std::function<std::string(const RegExpMatch&)>& replacer) {
    return replaceWith(text, [&](std::string& out, const RegExpMatch& m) { out += replacer(m); });
}

std::vector<std::string> RegExp::split(std::string_view text, std::size_t limit) const {
    std::vector<std::string> out;
    if (limit == 0) return out;
    if (text.empty()) {
        // Empty text gives no pieces if the pattern matches it, and one empty piece otherwise.
        if (!searchFrom(text, 0)) out.emplace_back();
        return out;
    }
    std::size_t p = 0; // start of the current piece
    std::size_t q = 0; // where the next search starts
    while (q < text.size()) {
        auto m = searchFrom(text, q);
        // An empty match at the very end would only add an empty last piece.
        if (!m || m->index >= text.size()) break;
        // Splitting "ab" by an empty pattern first matches at 0, where p is, and moves q to 1; the
        // match there cuts off "a", and "b" follows as the rest.
        if (m->end() == p) { // an empty match where the last piece ended splits nothing
            q = stepPast(text, q);
            continue;
        }
        out.emplace_back(text.substr(p, m->index - p));
        if (out.size() == limit) return out;
        for (std::size_t g = 1; g < m->groups.size(); ++g) {
            // Groups count towards the limit: "a1b" split by "(\d)" gives "a", "1", "b". An unset
            // group becomes an empty string.
            out.emplace_back(m->groups[g].value_or(""));
            if (out.size() == limit) return out;
        }
        p = q = m->end();
    }
    // There is still room for one more piece, because the loop returns as soon as the limit is
    // reached. After a separator at the end of the text this piece is empty.
    out.emplace_back(text.substr(p));
    return out;
}

} // namespace rt
