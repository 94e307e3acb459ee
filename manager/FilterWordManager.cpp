/*
 * Finds and masks unwanted words in chat text and names. Full filtering runs three passes, over
 * bracketed channel names, chat words and name words, and each works on the result of the one
 * before. The lists are shared state, and the maskers built from them are cached: changing a list
 * drops its masker, and the agent words are watched through their version number. Channel names
 * are read from the translations once, at the first call that needs them, so the translations must
 * be loaded by then.
 */
#include "manager/FilterWordManager.h"

#include "manager/AgentFilterManager.h"
#include "manager/LanguageMgr.h"
#include "runtime/util/text.h"

#include <algorithm>
#include <memory>

namespace manager {

namespace {

// Built on first use after the lists change.
struct Maskers {
    std::unique_ptr<WordMasker> chat;
    // The agent list's version at the time the chat masker was built. The name masker needs no
    // such number, because agent words go into the chat list only.
    unsigned chatAgentVersion = 0;
    std::unique_ptr<WordMasker> name;
};
// A static inside the function is made at the first call, so the setters can use it even while
// other globals are still being set up.
Maskers& maskers() {
    static Maskers m;
    return m;
}

// An empty word would count as found in any text, so such entries are taken out before a masker is
// built.
std::vector<std::string> withoutEmpty(std::vector<std::string> words) {
    std::erase_if(words, [](const std::string& w) { return w.empty(); });
    return words;
}

std::vector<std::u32string> decodeAll(const std::vector<std::string>& texts) {
    std::vector<std::u32string> out;
    out.reserve(texts.size());
    for (const auto& t : texts)
        out.push_back(rt::decodeUtf8(t));
    return out;
}

// Compares whole characters, not bytes. In UTF-8 "é" and "è" begin with the same byte, so a byte
// search for one would also hit the other.
bool containsAnyOf(std::string_view text, std::string_view characters) {
    std::u32string set = rt::decodeUtf8(characters);
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t cp;
        // The return value is the number of bytes read, which moves the loop on to the start of
        // the next character.
        pos += rt::decodeUtf8At(text, pos, &cp);
        if (set.find(cp) != std::u32string::npos) return true;
    }
    return false;
}

} // namespace

void FilterWordManager::takeChannelWords() {
    if (channelsTaken_) return;
    // One reading serves all later calls, so a change of language shows only after releaseState
    // has cleared this flag.
    channelsTaken_ = true;
    for (std::size_t i = 0; i < channels_.size(); ++i)
        channels_[i] = LanguageMgr::GetTranslation(CHANNEL_KEYS[i]);
}

const std::array<std::string, 7>& FilterWordManager::CHANNEL_WORDS() {
    takeChannelWords();
    return channels_;
}

rt::RandomSource& FilterWordManager::random() {
    return random_ ? *random_ : rt::systemRandom();
}

// A null analyzer leaves the lists and the set-up flag as they are, though the channel names are
// still taken.
void FilterWordManager::setup(const loader::FilterWordAnalyzerPtr& analyzer) {
    joinFramework();
    takeChannelWords();
    if (!analyzer) return;
    unableChar_ = analyzer->lists.unableChar;
    setNickAddWords(analyzer->lists.nickNames);
    setWords(analyzer->lists.words);
    hasSetup_ = true;
}

void FilterWordManager::setNickAddWords(std::vector<std::string> words) {
    nickWords_ = withoutEmpty(std::move(words));
    // The next nameMasker call builds a new one from the new list. References returned by earlier
    // calls end here and must not be kept.
    maskers().name.reset();
}

void FilterWordManager::setWords(std::vector<std::string> words) {
    words_ = withoutEmpty(std::move(words));
    maskers().chat.reset();
}

const WordMasker& FilterWordManager::chatMasker() {
    Maskers& m = maskers();
    // Built again after setWords has dropped it or after the agent list's version has moved on, be
    // it by a set-up or by a release.
    if (!m.chat || m.chatAgentVersion != AgentFilterManager::version()) {
        std::vector<std::string> all = words_;
        // The agent manager keeps its old words after a release, so the flag decides whether they
        // still count.
        if (AgentFilterManager::hasSetup())
            for (const auto& w : AgentFilterManager::Instance().agentFilter())
                if (!w.empty()) all.push_back(w);
        m.chat = std::make_unique<WordMasker>(all);
        m.chatAgentVersion = AgentFilterManager::version();
    }
    return *m.chat;
}

const WordMasker& FilterWordManager::nameMasker() {
    Maskers& m = maskers();
    if (!m.name) m.name = std::make_unique<WordMasker>(nickWords_);
    return *m.name;
}

bool FilterWordManager::containUnableChar(std::string_view text) {
    takeChannelWords();
    return containsAnyOf(text, unableChar_);
}

bool FilterWordManager::containSpecificChar(std::string_view text, std::string_view characters) {
    takeChannelWords();
    return containsAnyOf(text, characters);
}

bool FilterWordManager::isGotForbiddenWords(std::string_view text, std::string_view level) {
    takeChannelWords();
    // Lowercasing is possible here because only a yes or no leaves the method, never the altered
    // text. A level other than "chat" and "name" finds nothing.
    std::u32string comparable = comparisonForm(lowercase(rt::decodeUtf8(text)), filterTrim);
    if (level == "chat") return chatMasker().containsAny(comparable);
    if (level == "name") return nameMasker().containsAny(comparable);
    return false;
}

// Masks a channel name only where its first occurrence stands directly between "[" and "]", and
// returns nothing when no name was masked. With a channel "World", "[World] hi" changes, while
// "World hi" stays.
std::optional<std::u32string> FilterWordManager::maskChannels(std::u32string_view text) {
    std::u32string out(text);
    bool any = false;
    for (const auto& channel : CHANNEL_WORDS()) {
        if (channel.empty()) continue;
        std::u32string name = rt::decodeUtf8(channel);
        std::size_t at = out.find(name);
        // The test for 0 must come before the look at the character in front, which would
        // otherwise lie outside the text.
        if (at == std::u32string::npos || at == 0 || out[at - 1] != U'[') continue;
        // The same guard at the other end: in "[World]" the name starts at 1 and has 5 characters,
        // so index 6 has to exist and hold the "]".
        if (at + name.size() >= out.size() || out[at + name.size()] != U']') continue;
        out.replace(at, name.size(), drawMask(name.size(), random()));
        any = true;
    }
    return any ? std::optional<std::u32string>(std::move(out)) : std::nullopt;
}

std::optional<std::string> FilterWordManager::formatChannelWords(std::string_view text) {
    auto masked = maskChannels(rt::decodeUtf8(text));
    return masked ? std::optional<std::string>(rt::encodeUtf8(*masked)) : std::nullopt;
}

std::optional<std::string> FilterWordManager::formatForbiddenWords(std::string_view text,
                                                                   const std::vector<std::string>& words,
                                                                   const std::vector<std::string>& ignoreKeys) {
    takeChannelWords();
    // This masker is built for the one call and not cached, as the words come from the caller;
    // filterWrod uses the cached ones.
    auto masked = WordMasker(words).mask(rt::decodeUtf8(text), filterTrim, decodeAll(ignoreKeys), random());
    return masked ? std::optional<std::string>(rt::encodeUtf8(*masked)) : std::nullopt;
}

std::string FilterWordManager::filterWrod(std::string_view text, const std::vector<std::string>& ignoreKeys) {
    takeChannelWords();
    const std::u32string t = comparisonForm(rt::decodeUtf8(text), filterTrim);
    std::optional<std::u32string> c = maskChannels(t);
    // Refers to c or t without a copy; both live until the method returns, so neither may be
    // changed or moved below.
    const std::u32string& chatInput = c ? *c : t;
    // The chat pass is given no ignore keys at all; they can affect the name pass only.
    std::optional<std::u32string> f = chatMasker().mask(chatInput, filterTrim, {}, random());
    // The ignore keys count only when nothing was masked before.
    std::vector<std::u32string> keys = f || c ? std::vector<std::u32string>() : decodeAll(ignoreKeys);
    std::optional<std::u32string> n = nameMasker().mask(f ? *f : chatInput, filterTrim, keys, random());
    // The latest pass that changed something already contains the earlier changes, so the results
    // are tried from last to first.
    if (n) return rt::encodeUtf8(*n);
    if (f) return rt::encodeUtf8(*f);
    if (c) return rt::encodeUtf8(*c);
    // With no hit the caller gets the text exactly as passed in, not its comparison form.
    return std::string(text);
}

bool FilterWordManager::IsNullorEmpty(const rt::Value& text) {
    takeChannelWords();
    // The null test comes first, so toString runs only on a real value; a text of blanks alone
    // counts as empty.
    return text.isNullish() || rt::trim(text.toString()).empty();
}

void FilterWordManager::releaseState() {
    filterTrim = false;
    hasSetup_ = false;
    unableChar_.clear();
    // The setters are used instead of clearing the lists directly, because they also drop the
    // cached maskers.
    setNickAddWords({});
    setWords({});
    channelsTaken_ = false;
    channels_ = {};
    random_ = nullptr;
}

} // namespace manager

using manager::FilterWordManager;
VORNA_DEFINE_CLASS(FilterWordManager, "manager.FilterWordManager") {
    using F = FilterWordManager;
    cls.staticVariable("filterTrim", &F::filterTrim)
        .staticMethod("setup", &F::setup)
        .staticMethod(
            "containUnableChar", +[](std::string text) { return F::containUnableChar(text); })
        .staticMethod(
            "containSpecificChar", +[](std::string text, std::string set) { return F::containSpecificChar(text, set); })
        .staticMethod("IsNullorEmpty", &F::IsNullorEmpty)
        .staticMember("REPLACEWORD", rt::encodeUtf8(manager::REPLACE_WORD))
        .staticMember("isGotForbiddenWords", rt::Value::function("isGotForbiddenWords", [](rt::Args a) {
                          std::string text = a.size() > 0 && !a[0].isNullish() ? a[0].toString() : "";
                          // Only an absent or undefined level falls back to "chat"; a null one is
                          // passed on as its text.
                          std::string level = a.size() > 1 && !a[1].isUndefined() ? a[1].toString() : "chat";
                          return rt::Value(F::isGotForbiddenWords(text, level));
                      }))
        .staticMember("filterWrod", rt::Value::function("filterWrod", [](rt::Args a) {
                          std::string text = a.size() > 0 && !a[0].isNullish() ? a[0].toString() : "";
                          return rt::Value(F::filterWrod(text, a.size() > 1 ? loader::DataAnalyzer::listFrom(a[1]) : std::vector<std::string>()));
                      }));
}

namespace {
const bool staticsDeclared = [] {
    using F = FilterWordManager;
    auto& cls = const_cast<rt::ClassInfo&>(F::staticClass());
    cls.declareStatic("hasSetup", rt::Value(), [] { return rt::Value(F::hasSetup()); });
    cls.declareStatic("unableChar", rt::Value(), [] { return rt::Value(F::unableChar()); });
    // This list and WORDS below also take assignments from scripts, which go through the setters
    // so that the old masker is dropped.
    cls.declareStatic(
        "NICKADDWORDS", rt::Value(), [] { return loader::DataAnalyzer::listValue(F::NICKADDWORDS()); },
        [](rt::Value v) { F::setNickAddWords(loader::DataAnalyzer::listFrom(v)); });
    cls.declareStatic(
        "WORDS", rt::Value(), [] { return loader::DataAnalyzer::listValue(F::WORDS()); },
        [](rt::Value v) { F::setWords(loader::DataAnalyzer::listFrom(v)); });
    cls.declareStatic("CHANNEL_WORDS", rt::Value(), [] {
        const auto& c = F::CHANNEL_WORDS();
        return loader::DataAnalyzer::listValue(std::vector<std::string>(c.begin(), c.end()));
    });
    return true;
}();
} // namespace
