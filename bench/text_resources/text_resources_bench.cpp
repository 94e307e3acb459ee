// The text resources: reading a large language table, a lookup with placeholders, and
// masking a long chat line against a large forbidden-word list.
#include "loader/LanguageAnalyzer.h"
#include "manager/FilterWordManager.h"
#include "manager/LanguageMgr.h"
#include "manager/WordMasker.h"
#include "runtime/util/random.h"
#include "runtime/util/text.h"

#include <benchmark/benchmark.h>

namespace {

// Syllables mix plain ASCII with letters that take two bytes in UTF-8, so a word's length in bytes
// and in characters often differs.
const char* const kSyllables[] = {"ka", "ya", "de", "mir", "şa", "hin", "çe", "lik", "yıl", "dız", "öz",
                                  "tür", "ay", "dın", "ar", "slan", "gü", "neş", "ıl", "ğa", "ko", "ç"};

// Each syllable is one draw from r, so a word depends on all the draws made before it; adding or
// reordering calls changes the texts that follow. The index must stay below the array's size, so
// this relies on nextInt leaving its upper bound out.
std::string word(rt::RandomSource& r, int syllables) {
    std::string w;
    for (int i = 0; i < syllables; ++i)
        w += kSyllables[r.nextInt(0, std::size(kSyllables))];
    return w;
}

std::string languageFile(int lines) {
    // The fixed seed gives the same file on every call, which keeps runs comparable.
    rt::SeededRandom r(7);
    std::string out = "# language table\n";
    for (int i = 0; i < lines; ++i) {
        if (i % 50 == 0) out += "# section " + std::to_string(i / 50) + "\n";
        // The panel number wraps at 400 while the text number does not, so keys stay unique: i =
        // 403 gives "game.view.panel3.Text403".
        out += "game.view.panel" + std::to_string(i % 400) + ".Text" + std::to_string(i) + ":";
        out += word(r, 3) + " " + word(r, 2) + " {0}, " + word(r, 4) + " {1}";
        // Writes a backslash and the letter n, not a line break, so the entry stays on one line of
        // the file. For i = 35 both this and the "##" tail are added, in that order.
        if (i % 7 == 0) out += "\\n" + word(r, 2);
        if (i % 5 == 0) out += "  ## " + word(r, 1);
        out += "\n";
    }
    return out;
}

void BM_ReadLanguageTable50k(benchmark::State& state) {
    const std::string file = languageFile(50000);
    for (auto _ : state) {
        auto table = loader::readLanguageFile(file);
        benchmark::DoNotOptimize(table);
        state.PauseTiming(); // freeing the table is not reading it
        table = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(file.size()));
}
BENCHMARK(BM_ReadLanguageTable50k)->Unit(benchmark::kMillisecond);

void BM_LookupWithTwoPlaceholders(benchmark::State& state) {
    auto analyzer = std::make_shared<loader::LanguageAnalyzer>();
    // Reading the 50000 entries happens before the loop, so the timing covers translate alone.
    analyzer->analyze(rt::Value(languageFile(50000)));
    manager::LanguageMgr::setup(analyzer);
    int i = 0;
    for (auto _ : state) {
        std::string text = manager::LanguageMgr::translate("game.view.panel123.Text12323", "Ayşe", ++i);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_LookupWithTwoPlaceholders);

// Words have two or three syllables. Repeats are kept and to be expected: there are only 22 x 22 =
// 484 ways to draw two syllables, and about half of 5000 words are that short.
std::vector<std::string> forbiddenWords(int n) {
    rt::SeededRandom r(11);
    std::vector<std::string> words;
    for (int i = 0; i < n; ++i)
        words.push_back(word(r, int(r.nextInt(2, 4))));
    return words;
}

// About 2 KB of chat: ordinary words with a forbidden one now and then; trimmed, as the
// filter hands it on.
std::string chatLine(const std::vector<std::string>& forbidden) {
    rt::SeededRandom r(3);
    const char* ordinary[] = {"merhaba", "bugün", "lonca", "savaşı", "var", "mı", "hadi", "gel", "hello",
                              "team", "ready", "boss", "zindan", "ödül", "altın", "teşekkürler"};
    std::string line;
    // The limit counts bytes and is tested after a whole word and its space, so the line ends at
    // or a little past 2048.
    while (line.size() < 2048) {
        // About one word in twelve is forbidden. The list must not be empty, since an index is
        // drawn from its size.
        line += r.nextInt(0, 12) == 0 ? forbidden[r.nextInt(0, std::int64_t(forbidden.size()))]
                                      : ordinary[r.nextInt(0, std::size(ordinary))];
        line += ' ';
    }
    line.pop_back();
    return line;
}

void BM_FormatForbiddenWords2KbAgainst5000(benchmark::State& state) {
    auto words = forbiddenWords(5000);
    manager::WordMasker masker(words);
    // Decoded ahead of the loop, so the conversion from UTF-8 is not part of this figure;
    // BM_FilterWrod2KbAgainst5000 includes it.
    const std::u32string line = rt::decodeUtf8(chatLine(words));
    rt::SeededRandom random(1);
    std::size_t masked = 0;
    for (auto _ : state) {
        auto out = masker.mask(line, false, {}, random);
        masked += out.has_value();
        benchmark::DoNotOptimize(out);
    }
    // The share of iterations in which mask gave a result: 1 means every one did, and 0 would show
    // that the benchmark timed lines with nothing to mask.
    state.counters["masked"] = double(masked) / double(state.iterations());
}
BENCHMARK(BM_FormatForbiddenWords2KbAgainst5000)->Unit(benchmark::kMicrosecond);

// The whole filter as character creation and chat use it, UTF-8 in and out.
void BM_FilterWrod2KbAgainst5000(benchmark::State& state) {
    auto words = forbiddenWords(5000);
    manager::FilterWordManager::setWords(words);
    const std::string line = chatLine(words);
    rt::SeededRandom random(1);
    // The manager gets the address of a local, so random has to outlive every filterWrod call
    // below.
    manager::FilterWordManager::setRandomSource(&random);
    manager::FilterWordManager::filterWrod(line); // builds the search once
    for (auto _ : state) {
        std::string out = manager::FilterWordManager::filterWrod(line);
        benchmark::DoNotOptimize(out);
    }
    manager::FilterWordManager::releaseState();
}
BENCHMARK(BM_FilterWrod2KbAgainst5000)->Unit(benchmark::kMicrosecond);

// The same masking word by word over the whole text, for comparison.
void BM_FormatForbiddenWordsWordByWord(benchmark::State& state) {
    // Same list, line and seed as BM_FormatForbiddenWords2KbAgainst5000, so the two times can be
    // set side by side.
    auto words = forbiddenWords(5000);
    std::vector<std::u32string> words32;
    for (const auto& w : words)
        words32.push_back(rt::decodeUtf8(w));
    const std::u32string line = rt::decodeUtf8(chatLine(words));
    rt::SeededRandom random(1);
    for (auto _ : state) {
        auto out = manager::WordMasker::maskWordByWord(line, words32, false, {}, random);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_FormatForbiddenWordsWordByWord)->Unit(benchmark::kMicrosecond);

} // namespace
