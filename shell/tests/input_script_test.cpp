/*
 * Feeds whole scripts to the input script reader and checks both results: the steps it understood
 * and the lines it refused. A bad line does not stop the reading, so good and bad lines are mixed.
 * Refused lines come back in order with their number and text, which lets whoever wrote the script
 * find them.
 */
#include "shell/input_script.h"

#include <gtest/gtest.h>

using shell::InputStep;

TEST(InputScript, StepsAndTheLinesThatFail) {
    // Comments and blank lines make no step but still count as lines, so the first bad line is
    // number 7.
    auto script = shell::readInputScript("# a walk through character creation\n"
                                         "2.5 click 440 330\r\n"
                                         "3 type describt05 ok\n"
                                         "4 key 13\n"
                                         "5 shot refused-name\n"
                                         "\n"
                                         "x click 1 2\n"
                                         "6 click 1\n"
                                         "7 shot ../escape\n"
                                         "8 type\n"
                                         "-1 key 13\n"
                                         "9 wave\n");
    // Four good lines give four steps; the first one also ends in a carriage return, which must
    // not end up in its last number.
    ASSERT_EQ(script.steps.size(), 4u);
    EXPECT_EQ(script.steps[0].kind, InputStep::Kind::Click);
    // Script times are in seconds, steps in milliseconds: 2.5 becomes 2500.
    EXPECT_EQ(script.steps[0].atMs, 2500);
    EXPECT_EQ(script.steps[0].x, 440);
    EXPECT_EQ(script.steps[0].y, 330);
    EXPECT_EQ(script.steps[1].kind, InputStep::Kind::Type);
    // The rest of the line is the text to type, blanks included.
    EXPECT_EQ(script.steps[1].text, "describt05 ok");
    EXPECT_EQ(script.steps[2].code, 13u);
    EXPECT_EQ(script.steps[3].kind, InputStep::Kind::Shot);
    EXPECT_EQ(script.steps[3].text, "refused-name");
    // In order: a time that is no number, a click with one coordinate, a shot name that would
    // leave its directory, a type without text, a negative time and an unknown word.
    EXPECT_EQ(script.errors, (std::vector<std::string>{"line 7: x click 1 2", "line 8: 6 click 1", "line 9: 7 shot ../escape",
                                                       "line 10: 8 type", "line 11: -1 key 13", "line 12: 9 wave"}));
}

TEST(InputScript, KeysWithHeldModifiersAndTreeDumps) {
    auto script = shell::readInputScript("1 key ctrl+120\n"
                                         "2 key shift+alt+9\n"
                                         "3 tree city-hud\n"
                                         "4 key ctrl+ctrl+120\n"
                                         "5 key meta+120\n"
                                         "6 key ctrl+\n"
                                         "7 key 12.5\n"
                                         "8 tree ../up\n");
    ASSERT_EQ(script.steps.size(), 3u);
    const InputStep& f9 = script.steps[0];
    // The number after the last plus sign is the key code; the words before it are the modifiers
    // held.
    EXPECT_EQ(f9.code, 120u);
    EXPECT_TRUE(f9.ctrl);
    EXPECT_FALSE(f9.alt || f9.shift);
    // Modifiers may come in any order, here shift before alt, and one not named stays off.
    EXPECT_TRUE(script.steps[1].shift && script.steps[1].alt && !script.steps[1].ctrl);
    EXPECT_EQ(script.steps[1].code, 9u);
    EXPECT_EQ(script.steps[2].kind, InputStep::Kind::Tree);
    EXPECT_EQ(script.steps[2].text, "city-hud");
    // Refused are a modifier given twice, an unknown one, a plus sign with no code after it, a
    // code that is not whole, and a tree name with a path in it.
    EXPECT_EQ(script.errors, (std::vector<std::string>{"line 4: 4 key ctrl+ctrl+120", "line 5: 5 key meta+120",
                                                       "line 6: 6 key ctrl+", "line 7: 7 key 12.5",
                                                       "line 8: 8 tree ../up"}));
}

TEST(InputScript, WaitsQuitAndTimesAfterAWait) {
    auto script = shell::readInputScript("0 wait name loginButton\n"
                                         "+0.5 click 10 20\n"
                                         "1 wait text Yükleniyor %99\n"
                                         "2 wait log Loading.vmod initialised\n"
                                         "3 wait style smallMap.SetBtn\n"
                                         "4 quit\n"
                                         "5 wait name two words\n"
                                         "6 wait colour red\n"
                                         "7 wait text\n"
                                         "8 quit now\n"
                                         "+x quit\n");
    ASSERT_EQ(script.steps.size(), 6u);
    EXPECT_EQ(script.steps[0].kind, InputStep::Kind::Wait);
    EXPECT_EQ(script.steps[0].until, InputStep::Until::Name);
    EXPECT_EQ(script.steps[0].text, "loginButton");
    EXPECT_FALSE(script.steps[0].relative);
    // The plus sign marks a time counted from the wait before it; atMs then holds only the
    // distance, 500 here, and a player has to add the moment the wait was met.
    EXPECT_TRUE(script.steps[1].relative);
    EXPECT_EQ(script.steps[1].atMs, 500);
    EXPECT_EQ(script.steps[2].until, InputStep::Until::Text);
    // A text or log wait takes the rest of the line with its blanks, whereas a name is a single
    // word: "two words" is refused below.
    EXPECT_EQ(script.steps[2].text, "Yükleniyor %99");
    EXPECT_EQ(script.steps[3].until, InputStep::Until::Log);
    EXPECT_EQ(script.steps[4].until, InputStep::Until::Style);
    EXPECT_EQ(script.steps[5].kind, InputStep::Kind::Quit);
    // A step remembers its line number and what it waits for, enough to write the line again
    // without its time.
    EXPECT_EQ(shell::describeWait(script.steps[3]), "line 4: wait log Loading.vmod initialised");
    // Besides the two-word name, these are an unknown kind of wait, a wait for no text, a quit
    // with something after it, and a plus sign without a number.
    EXPECT_EQ(script.errors, (std::vector<std::string>{"line 7: 5 wait name two words", "line 8: 6 wait colour red",
                                                       "line 9: 7 wait text", "line 10: 8 quit now",
                                                       "line 11: +x quit"}));
}
