// The three text-resource readers (language table, dirty-word file, names library) and the
// word masking on what they read. Everything read must be well-formed UTF-8, and the
// one-pass masking must agree with the word-by-word rule.
#include "loader/DirtyWordFile.h"
#include "loader/LanguageFile.h"
#include "loader/NamesLibFile.h"
#include "manager/WordMasker.h"
#include "runtime/util/text.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void mustBeWellFormed(const std::string& s) {
    if (rt::toWellFormedUtf8(s) != s) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);

    for (const auto& [key, text] : loader::readLanguageFile(input)) {
        if (key.find('\n') != std::string::npos || (!key.empty() && key[0] == '#')) __builtin_trap();
        mustBeWellFormed(key);
        mustBeWellFormed(text);
    }

    auto names = loader::readNamesLibFile(input);
    for (const auto* list : {&names.familyName, &names.givenNameG, &names.givenNameB}) {
        if (list->empty()) __builtin_trap();
        for (const auto& n : *list)
            mustBeWellFormed(n);
    }

    auto dirty = loader::readDirtyWordFile(input);
    mustBeWellFormed(dirty.unableChar);
    std::vector<std::string> words;
    for (const auto& w : dirty.words) {
        mustBeWellFormed(w);
        if (words.size() < 64) words.push_back(w);
    }
    // The chat text is the unable-character line, so it meets the words often.
    std::u32string text = manager::comparisonForm(rt::decodeUtf8(dirty.unableChar), size & 1);
    if (text.size() > 512) text.resize(512);
    std::vector<std::u32string> words32;
    bool maskLikeWord = false; // such a word may meet an earlier mask when taken literally
    for (const auto& w : words) {
        words32.push_back(rt::decodeUtf8(w));
        maskLikeWord = maskLikeWord || words32.back().find_first_of(manager::REPLACE_WORD) != std::u32string::npos;
    }
    std::vector<std::u32string> keys;
    if (!dirty.nickNames.empty()) keys.push_back(rt::decodeUtf8(dirty.nickNames[0]));
    rt::SeededRandom r1(size), r2(size);
    auto fast = manager::WordMasker(words).mask(text, size & 1, keys, r1);
    auto slow = manager::WordMasker::maskWordByWord(text, words32, size & 1, keys, r2);
    if (fast.has_value() != slow.has_value()) __builtin_trap();
    if (!maskLikeWord && fast && *fast != *slow) __builtin_trap();
    if (fast) mustBeWellFormed(rt::encodeUtf8(*fast));
    return 0;
}
