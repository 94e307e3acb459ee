/*
 * Reads the script line by line into steps. Each line gives a time, a kind and the arguments of
 * that kind; a line that does not fit goes into errors with its number, and reading goes on, so
 * one pass names every bad line. The steps keep the order of the lines and are not sorted by time,
 * since a wait holds back what stands below it.
 */
#include "shell/input_script.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <utility>

namespace shell {
namespace {

// Accepts a word only if all of it is a finite number: "12x" fails because the parse stops early,
// and "inf" parses but is refused. from_chars takes no leading plus sign, so "++5" fails as a time
// as well.
std::optional<double> number(const std::string& word) {
    double v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// A picture name stays inside the screenshot directory.
bool safeName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    // isalnum is undefined for negative values, which a plain char can hold for bytes above 127,
    // hence the cast.
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    return true;
}

// "120", "ctrl+120", "shift+alt+9": modifiers in any order, each at most once, then the code.
bool readKey(const std::string& word, InputStep& step) {
    // For "ctrl+120" the loop reads "ctrl", moves start to 5 and finds no further plus, which
    // leaves "120" as the code. On failure some modifiers may already be set, so the caller must
    // drop the step.
    size_t start = 0;
    for (size_t plus; (plus = word.find('+', start)) != std::string::npos; start = plus + 1) {
        const std::string name = word.substr(start, plus - start);
        bool* held = name == "ctrl" ? &step.ctrl : name == "alt" ? &step.alt : name == "shift" ? &step.shift : nullptr;
        // Refuses an unknown modifier and one that is already held, such as "ctrl+ctrl+9".
        if (!held || *held) return false;
        *held = true;
    }
    auto code = number(word.substr(start));
    // The code must be a whole number from 0 to 65535, which also keeps the conversion to unsigned
    // exact.
    if (!code || *code < 0 || *code >= 65536 || *code != std::floor(*code)) return false;
    step.code = unsigned(*code);
    return true;
}

bool readUntil(const std::string& word, InputStep& step) {
    using Until = InputStep::Until;
    static constexpr std::pair<std::string_view, Until> kinds[] = {
        {"name", Until::Name}, {"style", Until::Style}, {"text", Until::Text}, {"log", Until::Log}};
    for (auto& [w, until] : kinds)
        if (word == w) {
            step.until = until;
            return true;
        }
    return false;
}

} // namespace

std::string describeWait(const InputStep& step) {
    // Indexed by the value of Until, so the words must stay in the order of that enum.
    static constexpr const char* words[] = {"name", "style", "text", "log"};
    return "line " + std::to_string(step.line) + ": wait " + words[int(step.until)] + " " + step.text;
}

InputScript readInputScript(std::string_view text) {
    InputScript script;
    std::istringstream lines{std::string(text)};
    int lineNumber = 0;
    for (std::string line; std::getline(lines, line);) {
        ++lineNumber;
        // getline cuts at the line feed only, so a file with CRLF line ends leaves a carriage
        // return to remove.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string when, kind;
        if (!(words >> when) || when.starts_with("#")) continue;
        auto fail = [&] { script.errors.push_back("line " + std::to_string(lineNumber) + ": " + line); };
        InputStep step;
        step.line = lineNumber;
        step.relative = when.starts_with("+");
        // "+2.5" gives a relative step with 2.5 here, stored below as 2500 ms.
        auto at = number(step.relative ? when.substr(1) : when);
        if (!at || *at < 0 || !(words >> kind)) {
            fail();
            continue;
        }
        step.atMs = *at * 1000;
        std::string a, b;
        // The kind is compared first, so only the branch that fits takes words from the stream.
        // Both numbers are tested here, which makes it valid to dereference them below.
        if (kind == "click" && (words >> a >> b) && number(a) && number(b)) {
            step.kind = InputStep::Kind::Click;
            step.x = *number(a);
            step.y = *number(b);
        } else if (kind == "key" && (words >> a) && readKey(a, step)) {
            step.kind = InputStep::Kind::Key;
        } else if (kind == "type") {
            std::string rest;
            std::getline(words, rest);
            // Only the one space that separates the text is removed; further leading spaces belong
            // to what is typed.
            if (rest.starts_with(" ")) rest.erase(0, 1);
            if (rest.empty()) {
                fail();
                continue;
            }
            step.kind = InputStep::Kind::Type;
            step.text = rest;
        } else if ((kind == "shot" || kind == "tree") && (words >> a) && safeName(a)) {
            step.kind = kind == "shot" ? InputStep::Kind::Shot : InputStep::Kind::Tree;
            step.text = a;
        } else if (kind == "wait" && (words >> a) && readUntil(a, step)) {
            std::string rest;
            std::getline(words, rest);
            if (rest.starts_with(" ")) rest.erase(0, 1);
            // A name or style name is one word; a text may hold spaces.
            bool oneWord = step.until == InputStep::Until::Name || step.until == InputStep::Until::Style;
            if (rest.empty() || (oneWord && rest.find_first_of(" \t") != std::string::npos)) {
                fail();
                continue;
            }
            step.kind = InputStep::Kind::Wait;
            step.text = rest;
        } else if (kind == "quit" && !(words >> a)) {
            // Reached only if no word follows "quit"; a line with more on it is an error.
            step.kind = InputStep::Kind::Quit;
        } else {
            fail();
            continue;
        }
        script.steps.push_back(std::move(step));
    }
    return script;
}

} // namespace shell
