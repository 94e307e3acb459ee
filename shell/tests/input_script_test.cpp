/*
 * Feeds one script with good and bad lines to the reader and checks that a bad line is recorded as
 * an error without ending the reading.
 */
#include "shell/input_script.h"

#include <gtest/gtest.h>

using shell::InputStep;

TEST(InputScript, StepsAndTheLinesThatFail) {
    // Both line endings occur. A shot name that would leave its directory is refused, as are a
    // negative time, a missing argument and an unknown command.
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
    ASSERT_EQ(script.steps.size(), 4u);
    EXPECT_EQ(script.steps[0].kind, InputStep::Kind::Click);
    // Script times are seconds, so 2.5 becomes 2500 ms.
    EXPECT_EQ(script.steps[0].atMs, 2500);
    EXPECT_EQ(script.steps[0].x, 440);
    EXPECT_EQ(script.steps[0].y, 330);
    EXPECT_EQ(script.steps[1].kind, InputStep::Kind::Type);
    EXPECT_EQ(script.steps[1].text, "describt05 ok");
    EXPECT_EQ(script.steps[2].code, 13u);
    EXPECT_EQ(script.steps[3].kind, InputStep::Kind::Shot);
    EXPECT_EQ(script.steps[3].text, "refused-name");
    EXPECT_EQ(script.errors, (std::vector<std::string>{"line 7: x click 1 2", "line 8: 6 click 1", "line 9: 7 shot ../escape",
                                                       "line 10: 8 type", "line 11: -1 key 13", "line 12: 9 wave"}));
}
