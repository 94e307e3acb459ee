/*
 * Checks the arithmetic and text rules with fixed inputs on both sides of their limits, without a
 * stage or an event loop.
 */
#include "performance/hud_rules.h"
#include "performance/panel_texts.h"

#include <gtest/gtest.h>

using namespace performance;

TEST(HudRules, BossClockTexts) {
    // 360000 seconds are 100 hours, so the hour field grows to three digits; 59.9 is cut to 59,
    // not rounded up to a minute.
    const std::pair<double, const char*> cases[] = {
        {3725, "01:02:05"}, {360000, "100:00:00"}, {-5, "00:00:00"}, {59.9, "00:00:59"}, {0, "00:00:00"}};
    for (auto [seconds, text] : cases) EXPECT_EQ(bossClockText(seconds), text) << seconds;
}

TEST(HudRules, MountLabelRule) {
    const std::pair<const char*, const char*> shown[] = {
        {"12/100", "12 / 100"}, {"12/100/100", "12 / 100"}, {"12/100/", "12 / 100"},
        {"  12 / 100  ", "12 / 100"}, {"12/100/100/100 /", "12 / 100"}};
    for (auto [text, label] : shown) EXPECT_EQ(mountLabelText(text).value_or("-"), label) << text;
    // These stay as the game wrote them: a differing third number, a missing part, or a second
    // slash at the end.
    for (const char* kept : {"12/100/99", "12 of 100", "12/", "/100", "12/100//"})
        EXPECT_FALSE(mountLabelText(kept)) << kept;
}

TEST(HudRules, ButtonSizesAndChatEnlargement) {
    // 16 is below the limit of 18 and gives the default; 20 is above it but is raised to 26.
    EXPECT_EQ(hudButtonSize(16), 28);
    EXPECT_EQ(hudButtonSize(30), 30);
    EXPECT_EQ(hudButtonSize(20), 26);
    EXPECT_EQ(hudButtonSize(std::nullopt), 28);
    EXPECT_EQ(cleanButtonSize(1064), 48);
    EXPECT_EQ(cleanButtonSize(704), 36);
    // Width allows 2384 * 0.48 / 400 = 2.86 and height 2.87, so the cap of 1.55 decides.
    EXPECT_DOUBLE_EQ(chatEnlargement({8, 8, 2384, 1064}, {0, 0, 400, 200}), 1.55);
    EXPECT_DOUBLE_EQ(chatEnlargement({8, 8, 300, 200}, {0, 0, 400, 200}), 1); // never shrinks
}

TEST(HudRules, EventWindowAreaAndShift) {
    // The margin is 2400 * 0.041 = 98.4 on each side, which leaves 2203.2 of the width.
    const rt::RectF area = eventWindowArea(2400, 1080);
    EXPECT_NEAR(area.x, 98.4, 1e-9);
    EXPECT_EQ(area.y, 18);
    EXPECT_NEAR(area.width, 2203.2, 1e-9);
    EXPECT_EQ(area.height, 1042);
    // Too wide for the area: the left edge wins.
    rt::PointF d = shiftInto({0, 0, 2300, 100}, area);
    EXPECT_NEAR(d.x, 98.4, 1e-9);
    // The right edge at 2400 passes 2301.6 by 98.4, and the bottom at 1100 passes 1060 by 40.
    d = shiftInto({2100, 1000, 300, 100}, area);
    EXPECT_NEAR(d.x, -98.4, 1e-9);
    EXPECT_NEAR(d.y, -40, 1e-9);
    d = shiftInto({500, 500, 300, 100}, area);
    EXPECT_EQ(d.x, 0);
    EXPECT_EQ(d.y, 0);
}

TEST(PanelTexts, LanguagesFromTitlesAndCodes) {
    EXPECT_EQ(languageOfTitle("AYARLAR"), "tr");
    EXPECT_EQ(languageOfTitle("Paramètres"), "fr");
    EXPECT_EQ(languageOfTitle("Configurações"), "pt");
    EXPECT_EQ(languageOfTitle("设置"), "zh");
    EXPECT_EQ(languageOfTitle("Options"), "");
    EXPECT_EQ(languageCode("pt-BR"), "pt");
    // "ko" has no row of its own and falls back to English.
    EXPECT_STREQ(panelTexts("ko")[0], "Performance");
    EXPECT_STREQ(panelTexts("tr")[8], "Düşük");
}
