#pragma once
// The word filter: forbidden characters and words of names and chat, and the masking of
// forbidden words and bracketed chat channel names in a text.
#include "loader/FilterWordAnalyzer.h"
#include "manager/WordMasker.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace manager {

class FilterWordManager : public rt::Object {
    VORNA_OBJECT(FilterWordManager, rt::Object)
public:
    static constexpr const char* CHANNEL_KEYS[7] = {
        "zeltu.manager.FilterWordManager.Current",
        "chatII.datas.getChatChannelName.consortiaChannel",
        "chat.datas.getChatChannelName.TEAM",
        "chat.view.PrivateChatFrame.title",
        "chat.datas.getChatChannelName.SMALLBUGLE",
        "chat.datas.getChatChannelName.BIGBUGLE",
        "zeltu.manager.FilterWordManager.OutAreaBigBugle",
    };

    // Compare texts without any blank instead of only trimmed.
    static inline bool filterTrim = false;

    // Takes the analyzer's lists; passed as the analyzer's completion function.
    static void setup(const loader::FilterWordAnalyzerPtr& analyzer);
    static bool hasSetup() { return hasSetup_; }

    static bool containUnableChar(std::string_view text);
    static bool containSpecificChar(std::string_view text, std::string_view characters);
    // Level "chat": chat words and agent words; "name": name words; any other: false.
    static bool isGotForbiddenWords(std::string_view text, std::string_view level = "chat");
    // The text with channel names, chat and agent words and name words masked; the text
    // itself, unchanged, when nothing was masked.
    static std::string filterWrod(std::string_view text, const std::vector<std::string>& ignoreKeys = {});
    static bool IsNullorEmpty(const rt::Value& text);

    // The masking steps on their own; none when nothing was masked.
    static std::optional<std::string> formatForbiddenWords(std::string_view text, const std::vector<std::string>& words,
                                                           const std::vector<std::string>& ignoreKeys = {});
    static std::optional<std::string> formatChannelWords(std::string_view text);

    static const std::string& unableChar() { return unableChar_; }
    static const std::vector<std::string>& NICKADDWORDS() { return nickWords_; }
    static const std::vector<std::string>& WORDS() { return words_; }
    static void setNickAddWords(std::vector<std::string> words);
    static void setWords(std::vector<std::string> words);
    static const std::array<std::string, 7>& CHANNEL_WORDS();

    // Masks are drawn from this source; none means the system's.
    static void setRandomSource(rt::RandomSource* random) { random_ = random; }
    // The framework's end: the set-up, the words and the random source are forgotten.
    static void releaseState();
    static void joinFramework();

private:
    static void takeChannelWords();
    static const WordMasker& chatMasker();
    static const WordMasker& nameMasker();
    static rt::RandomSource& random();
    static std::optional<std::u32string> maskChannels(std::u32string_view text);

    static inline bool hasSetup_ = false;
    static inline std::string unableChar_;
    static inline std::vector<std::string> nickWords_;
    static inline std::vector<std::string> words_;
    static inline bool channelsTaken_ = false;
    static inline std::array<std::string, 7> channels_;
    static inline rt::RandomSource* random_ = nullptr;
};

} // namespace manager
