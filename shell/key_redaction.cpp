/*
 * Masks a key in text in two passes that share one list of the key's spellings from formsOf.
 * maskValues replaces a value after "=" when the whole value is one of them, which works for short
 * keys too. For keys of at least MIN_FREE_LENGTH bytes, replaceAll then masks the spellings
 * wherever they stand.
 */
#include "shell/key_redaction.h"

#include "shell/query.h"

#include "runtime/util/base64.h"

#include <algorithm>
#include <vector>

namespace shell {

namespace {
const std::string kMask = "***";

// Lowers the hex digits of escapes and leaves other letters alone: "A%2FB" becomes "A%2fB".
std::string lowerHexEscapes(std::string encoded) {
    for (size_t i = 0; i + 2 < encoded.size(); ++i) {
        if (encoded[i] != '%') continue;
        for (size_t k = i + 1; k <= i + 2; ++k)
            if (encoded[k] >= 'A' && encoded[k] <= 'F') encoded[k] = char(encoded[k] - 'A' + 'a');
        i += 2;
    }
    return encoded;
}

std::string formEncoded(std::string encoded) {
    // Form encoding writes a space as "+", so "a%20b" becomes "a+b".
    for (size_t at = encoded.find("%20"); at != std::string::npos; at = encoded.find("%20", at + 1))
        encoded.replace(at, 3, "+");
    return encoded;
}

// The texts a message may show for the key, longest first.
std::vector<std::string> formsOf(std::string_view key) {
    std::string percent = encodeURIComponent(key);
    std::string base64 = rt::base64Encode(key);
    std::string bare64 = base64.substr(0, base64.find('='));
    std::vector<std::string> forms{std::string(key), percent, lowerHexEscapes(percent), formEncoded(percent),
                                   base64, bare64};
    // Longest first, so that a padded Base64 form goes before its bare one; the other way round
    // "YWJjZA==" would become "***==".
    std::sort(forms.begin(), forms.end(), [](auto& a, auto& b) { return a.size() > b.size(); });
    forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
    return forms;
}

void replaceAll(std::string& text, const std::string& form) {
    // An empty form matches at each position, and the loop below would insert masks without end.
    if (form.empty()) return;
    for (size_t at = text.find(form); at != std::string::npos; at = text.find(form, at + kMask.size()))
        text.replace(at, form.size(), kMask);
}

bool endsValue(char c) {
    return c == '&' || c == '#' || c == ' ' || c == '"' || c == '\'' || c == '\r' || c == '\n' || c == ';' ||
           c == ',' || c == '<' || c == '>' || c == ')';
}

// Masks every "name=value" whose value is one of the forms.
std::string maskValues(std::string_view text, const std::vector<std::string>& forms) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        size_t eq = text.find('=', i);
        if (eq == std::string_view::npos) break;
        size_t start = eq + 1;
        size_t end = start;
        // "=" does not end a value, so padded Base64 is compared whole.
        while (end < text.size() && !endsValue(text[end]))
            ++end;
        std::string_view value = text.substr(start, end - start);
        out.append(text.substr(i, start - i));
        bool isKey = std::find(forms.begin(), forms.end(), value) != forms.end();
        out.append(isKey ? std::string_view(kMask) : value);
        // The character that ended the value is not consumed; the next round or the final append
        // copies it.
        i = end;
    }
    out.append(text.substr(std::min(i, text.size())));
    return out;
}
} // namespace

std::string redactKey(std::string_view text, std::string_view key) {
    if (key.empty()) return std::string(text);
    std::vector<std::string> forms = formsOf(key);
    std::string out = maskValues(text, forms);
    if (key.size() >= MIN_FREE_LENGTH)
        for (auto& form : forms)
            replaceAll(out, form);
    return out;
}

} // namespace shell
