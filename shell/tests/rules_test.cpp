/*
 * Checks the shell's decision rules by calling them directly with fixed inputs, mostly as tables
 * of cases. They cover window size and place, slots for running copies, query parsing, version
 * lists, error report limits and redaction, and screen scaling. No server or event loop is needed;
 * only the slot test touches the disk. Several tables feed the output of one function to the next,
 * as the window cases do with the cleaned file text and the plan made from it.
 */
#include "shell/error_report.h"
#include "shell/query.h"
#include "shell/screen_mode.h"
#include "shell/version_list.h"
#include "shell/window_rules.h"
#include "shell/window_slot.h"

#include "runtime/core/error.h"

#include <nlohmann/json.hpp>

#include <fstream>

#include <unistd.h>

#include <gtest/gtest.h>

using namespace shell;

// The wished size is that of the stage, and the frame is added on top: 800x500 becomes 810 x 540.
// Centring is within the visible area, so x is (1920 - 810) / 2 = 555 and y is 40 + (1000 - 540) /
// 2 = 270. A wish that does not parse keeps the current 1010 x 640, giving 455 and 220.
TEST(WindowRules, FileCases) {
    const Bounds visible{0, 40, 1920, 1000};  // a task bar above
    const Bounds window{100, 100, 1010, 640}; // frame of 10 x 40 around a 1000 x 600 stage
    struct Case {
        const char* file;
        Bounds expected;
        bool maximise;
    } cases[] = {
        {" 1000 x 600 \n", {455, 220, 1010, 640}, false}, // white space removed: sized, then centred
        {"800x500", {555, 270, 810, 540}, false},
        {"12000x600", {455, 220, 1010, 640}, false}, // five digits: keeps size, centred
        {"10x600", {455, 220, 1010, 640}, false},    // two digits
        {"1000X600", {455, 220, 1010, 640}, false},  // capital X
        {"tam", visible, true},
        {"3000x2000", {0, 40, 1920, 1000}, false}, // larger than the screen: limited, at the origin
        {"", {455, 220, 1010, 640}, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.file);
        WindowPlan plan = planWindow(windowWish(c.file), visible, window, 1000, 600);
        EXPECT_EQ(plan.bounds, c.expected);
        EXPECT_EQ(plan.maximise, c.maximise);
    }
    // Only the first 64 bytes count.
    EXPECT_EQ(windowWish(std::string(64, ' ') + "tam"), "");
}

TEST(WindowRules, LaterCopiesStepAsideAndTheMaximisedStateIsKept) {
    const Bounds visible{0, 40, 1920, 1000};
    const Bounds centred{455, 220, 1010, 640};
    EXPECT_EQ(offsetForCopy(centred, 0, visible), centred);
    // Each copy steps 32 right and down: for index 2, 455 + 64 = 519 and 220 + 64 = 284.
    EXPECT_EQ(offsetForCopy(centred, 2, visible), (Bounds{519, 284, 1010, 640}));
    // Never past the visible area's far edges, nor before its near ones.
    EXPECT_EQ(offsetForCopy({900, 390, 1010, 640}, 1, visible), (Bounds{910, 400, 1010, 640}));
    // A window that fills the visible area has no room to move, so it stays put whatever the
    // index.
    EXPECT_EQ(offsetForCopy({0, 40, 1920, 1000}, 3, visible), (Bounds{0, 40, 1920, 1000}));

    // The file changes only when wish and final state disagree: maximised without "tam" writes
    // "tam", and "tam" without maximised writes an empty text. No value means the file is left
    // alone, which keeps a wished size such as 1200x700 for the next start.
    struct Case {
        const char* wish;
        bool maximised;
        std::optional<std::string> file;
    } cases[] = {
        {"", true, "tam"},          {"1200x700", true, "tam"}, {"tam", true, std::nullopt},
        {"tam", false, ""},         {"", false, std::nullopt}, {"1200x700", false, std::nullopt},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.wish) + (c.maximised ? " maximised" : ""));
        EXPECT_EQ(windowFileAfter(c.wish, c.maximised), c.file);
    }
}

TEST(WindowRules, EachRunningCopyHoldsItsOwnSlot) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's slots.
    const fs::path dir = fs::temp_directory_path() / ("vorna-slots-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        // Both slots must be alive together, since a slot is free again once its object is gone.
        // Declarators are initialised from left to right, so first gets index 0.
        WindowSlot first = WindowSlot::take(dir), second = WindowSlot::take(dir);
        EXPECT_EQ(first.index(), 0);
        EXPECT_EQ(second.index(), 1);
    }
    // Slots are given back with their copies.
    EXPECT_EQ(WindowSlot::take(dir).index(), 0);
    // A directory that takes no lock file (here, below a plain file) is no sign of another copy.
    std::ofstream(dir / "plain") << "x";
    EXPECT_EQ(WindowSlot::take(dir / "plain" / "sub").index(), 0);
    fs::remove_all(dir);
}

TEST(Query, ParseCases) {
    QueryRecord r = parseQuery("user=ali&key=k%2B1&site=tr&=skip&nopair&name=a+b&user=veli#user=no&x=1");
    EXPECT_EQ(r.at("user"), "veli"); // later wins; everything after # ignored
    EXPECT_EQ(r.at("key"), "k+1");   // an encoded plus stays a plus
    EXPECT_EQ(r.at("name"), "a b");  // a plain plus is a blank
    EXPECT_EQ(r.count("x"), 0u);
    EXPECT_EQ(r.count("nopair"), 0u);
    // The four are user, key, site and name; the pair with an empty name and the one without an
    // equals sign are dropped.
    EXPECT_EQ(r.size(), 4u);
    EXPECT_EQ(parseQuery("ad=%C5%9Fimdi").at("ad"), "şimdi");
    EXPECT_EQ(parseQuery("a=").at("a"), "");

    // The first three are broken escapes: no digits, one digit, not hexadecimal. The last three
    // decode to bytes that are not valid UTF-8: a lead byte alone, a byte that never occurs, and a
    // lead byte followed by a plain letter.
    for (const char* bad : {"user=%", "user=%4", "user=%zz", "user=%C5", "user=%FF", "user=%C5%41"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parseQuery(bad), rt::Error);
    }
}

// Versions compare part by part as numbers. Missing parts count as 0, so 1.2.0 equals 1.2, and so
// do parts that are not numbers: 1.x.3 is read as 1.0.3, which is newer than 1.0.2.
TEST(UpdateCheck, VersionComparison) {
    struct Case {
        const char* a;
        const char* b;
        bool newer;
    } cases[] = {
        {"1.10", "1.9", true}, {"1.2.0", "1.2", false},  {"1.2.1", "1.2", true}, {"1.9.9", "2.0", false},
        {"1.2", "1.2", false}, {"1.x.3", "1.0.2", true}, {"", "0", false},       {"2", "1.99", true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(newer(c.a, c.b), c.newer);
    }
}

// A line counts if it starts with the platform word and has at least three fields. The one with a
// leading blank is skipped, and fields after the address are ignored.
TEST(UpdateCheck, ListLines) {
    auto e =
        entriesFor("windows 9.0\n linux 5.0 http://skip\nlinux 1.0 http://a x y\r\nmac 9 http://m\nlinux 2.0 "
                   "http://b\r\n",
                   "linux");
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].version, "1.0");
    EXPECT_EQ(e[0].downloadAddress, "http://a");
    EXPECT_EQ(e[1].downloadAddress, "http://b"); // no carriage return
    EXPECT_TRUE(entriesFor("windows 9.0\n", "windows").empty());
    // Control characters or an overlong field are refused, each with a line; letters are not.
    using namespace std::string_literals;
    // The s suffix matters for the first text: without it the string would end at the embedded
    // zero byte, and the refusal would not be tested.
    for (std::string bad : {"linux 2.0\0 http://x"s, "linux 2.0\x1b[2J http://x"s,
                            "linux " + std::string(65, '9') + " http://x"}) {
        int refused = 0;
        EXPECT_TRUE(entriesFor(bad, "linux", [&](const std::string&) { ++refused; }).empty()) << bad;
        EXPECT_EQ(refused, 1) << bad;
    }
    // 64 characters is the longest version field accepted; the table above refuses 65.
    auto lettered = entriesFor("linux v2 http://x\nlinux 2.0b http://y\nlinux " + std::string(64, '9') + " http://z",
                               "linux");
    ASSERT_EQ(lettered.size(), 3u);
    EXPECT_EQ(lettered[1].version, "2.0b");
    EXPECT_TRUE(newer("2.0b", "1.9")); // "0b" counts as 0
}

TEST(ErrorReports, LimitsAndDeduplication) {
    ReportLimiter limiter;
    EXPECT_EQ(limiter.admit(""), "");
    std::string prefix(200, 'e');
    EXPECT_NE(limiter.admit(prefix + "one"), "");
    EXPECT_EQ(limiter.admit(prefix + "two"), ""); // same first 200 characters
    // The first letter takes two bytes in UTF-8, so a cut by bytes would keep one x too few.
    std::string longText = "ş" + std::string(3999, 'x');
    std::string cut = limiter.admit(longText);
    EXPECT_EQ(cut, "ş" + std::string(1499, 'x')); // 1500 characters, not bytes
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(limiter.admit("error " + std::to_string(i)), "");
    // Admitted so far are prefix + "one", the long text and three numbered errors. The empty text
    // and the duplicate used up nothing.
    EXPECT_EQ(limiter.count(), 5);
    EXPECT_EQ(limiter.admit("a sixth, different error"), "");

    auto j = nlohmann::json::parse(reportJson({"1.0.0", "Linux 6.1", false, "", "boom"}));
    // The five values passed in plus the fixed "app".
    EXPECT_EQ(j.size(), 6u);
    EXPECT_EQ(j["app"], "air");
    EXPECT_EQ(j["mobile"], false);
    EXPECT_EQ(j["user"], "");
    EXPECT_EQ(j["error"], "boom");
}

TEST(ErrorReports, SignInKeyIsRedacted) {
    EXPECT_EQ(redactSecrets("at http://h/client/game.jsp?user=a&key=s3cr3t&site=1"),
              "at http://h/client/game.jsp?user=a&key=***&site=1");
    // Only a whole parameter name matches, so "monkey" keeps its value. In a query the masking
    // ends at the next ampersand.
    EXPECT_EQ(redactSecrets("monkey=1 key=x"), "monkey=1 key=***");
}

TEST(ScreenMode, FileAndScalingTable) {
    EXPECT_EQ(screenModeFromFile("genis\n"), "genis");
    EXPECT_EQ(screenModeFromFile("TAM"), "oto");
    EXPECT_EQ(screenModeFromFile(""), "oto");
    // Inches are the long side divided by the density: 3000 / 250 = 12.0. No single limit on
    // inches sorts the "oto" cases, as 8.0 gives tam, 12.0 genis and 2000.0 tam again. On "AND"
    // the mode is not consulted.
    struct Case {
        const char* platform;
        const char* mode;
        double longSide, dpi;
        bool unscaled;
        const char* line;
    } cases[] = {
        {"IOS", "oto", 2000, 250, true, "screen oto -> tam (8.0 in)"},
        {"IOS", "oto", 3000, 250, false, "screen oto -> genis (12.0 in)"},
        {"IOS", "oto", 1334, 326, false, "screen oto -> genis (4.1 in)"},
        {"IOS", "tam", 3000, 100, true, "screen tam -> tam (30.0 in)"},
        {"IOS", "genis", 2000, 250, false, "screen genis -> genis (8.0 in)"},
        {"AND", "genis", 2000, 250, true, "screen -> adaptive viewport"},
        {"IOS", "oto", 2000, 0, true, "screen oto -> tam (2000.0 in)"}, // density at least 1
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.line);
        ScaleDecision d = decideScaling(c.platform, c.mode, c.longSide, c.dpi);
        EXPECT_EQ(d.unscaled, c.unscaled);
        EXPECT_EQ(d.line, c.line);
    }
}
