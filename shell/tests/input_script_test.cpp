#include "shell/input_script.h"

#include <gtest/gtest.h>

using shell::InputStep;

TEST(InputScript, StepsAndTheLinesThatFail) {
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
    EXPECT_EQ(f9.code, 120u);
    EXPECT_TRUE(f9.ctrl);
    EXPECT_FALSE(f9.alt || f9.shift);
    EXPECT_TRUE(script.steps[1].shift && script.steps[1].alt && !script.steps[1].ctrl);
    EXPECT_EQ(script.steps[1].code, 9u);
    EXPECT_EQ(script.steps[2].kind, InputStep::Kind::Tree);
    EXPECT_EQ(script.steps[2].text, "city-hud");
    EXPECT_EQ(script.errors, (std::vector<std::string>{"line 4: 4 key ctrl+ctrl+120", "line 5: 5 key meta+120",
                                                       "line 6: 6 key ctrl+", "line 7: 7 key 12.5",
                                                       "line 8: 8 tree ../up"}));
}
