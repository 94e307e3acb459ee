/*
 * Checks the two text filters of the log separately and then together through ShellLog. A message
 * must stay one line, whatever it contains, and a key must not appear in it in any of the tested
 * encodings.
 */
#include "shell/key_redaction.h"
#include "shell/log_line.h"
#include "shell/shell_log.h"

#include <gtest/gtest.h>

using namespace shell;
using namespace std::string_literals;

TEST(LogLine, ControlCharactersAndBrokenUtf8AreEscaped) {
    // The `s` suffix keeps the text after an embedded NUL. Valid letters outside ASCII pass
    // unchanged, while line separators beyond ASCII and broken bytes are escaped. A backslash is
    // not doubled, so paths stay readable.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"user=demo\r\n12:00:00 login ok, user=admin", "user=demo\\r\\n12:00:00 login ok, user=admin"},
        {"a\0b\x1b[2J\x07\x7f"s, "a\\x00b\\x1b[2J\\x07\\x7f"},
        {"tab\there", "tab\\there"},
        {"Yeni sürüm hazır", "Yeni sürüm hazır"},
        {"sep\u2028x\u0085y", "sep\\u2028x\\u0085y"},
        {"bad \xff\xc3 end", "bad \\xff\\xc3 end"},
        {"C:\\Users\\x", "C:\\Users\\x"},
    };
    for (auto& c : cases)
        EXPECT_EQ(escapeControls(c.in), c.out) << c.in;
}

TEST(KeyRedaction, ShortKeysOnlyAsValuesLongKeysInEveryForm) {
    // The slash, plus, blank and equals sign make the plain, percent-encoded and form-encoded
    // spellings differ. Base64 is tested with and without its padding.
    const std::string longKey = "Ab3/De6+Gh9 Jk2=Mn5Pq8St1Vw4Yz7x"; // 32 characters
    ASSERT_EQ(longKey.size(), 32u);
    struct Case {
        std::string key, in, out;
    } cases[] = {
        {"o", "login ok, user=demo", "login ok, user=demo"},
        {"o", "game.jsp?user=a&key=o&site=1", "game.jsp?user=a&key=***&site=1"},
        {"o", "token=o&x=oo", "token=***&x=oo"},
        {"ok", "login ok, back=ok", "login ok, back=***"},
        {longKey, "plain " + longKey + " end", "plain *** end"},
        {longKey, "error in a=Ab3%2FDe6%2BGh9%20Jk2%3DMn5Pq8St1Vw4Yz7x&b=1", "error in a=***&b=1"},
        {longKey, "lower Ab3%2fDe6%2bGh9%20Jk2%3dMn5Pq8St1Vw4Yz7x.", "lower ***."},
        {longKey, "form t=Ab3%2FDe6%2BGh9+Jk2%3DMn5Pq8St1Vw4Yz7x", "form t=***"},
        {longKey, "b64 QWIzL0RlNitHaDkgSmsyPU1uNVBxOFN0MVZ3NFl6N3g= done", "b64 *** done"},
        {longKey, "quoted \"QWIzL0RlNitHaDkgSmsyPU1uNVBxOFN0MVZ3NFl6N3g\"", "quoted \"***\""},
    };
    for (auto& c : cases)
        EXPECT_EQ(redactKey(c.in, c.key), c.out) << c.key << ": " << c.in;
}

TEST(ShellLogLine, OneLinePerMessageAndTheKeyNeverInIt) {
    ShellLog log;
    std::vector<std::string> lines;
    log.setStatusSink([&](const std::string& line) { lines.push_back(line); });
    // A one-letter key: replacing it everywhere would ruin "login ok", so only the value after an
    // equals sign goes.
    log.addSecret("o");
    log.log("login ok, user=demo\r\n12:00:00 login ok, user=admin");
    log.log("at game.jsp?user=a&key=o");
    ASSERT_EQ(lines.size(), 2u);
    // The first nine characters are the time and a blank.
    EXPECT_EQ(lines[0].substr(9), "login ok, user=demo\\r\\n12:00:00 login ok, user=admin");
    EXPECT_EQ(lines[1].substr(9), "at game.jsp?user=a&key=***");
}
