#include "shell/title_diag.h"
#include "shell/wide_diag.h"

#include "runtime/backend/headless/headless_stage.h"
#include "runtime/core/error.h"
#include "runtime/display/input_events.h"
#include "runtime/display/sprite.h"
#include "runtime/loop/event_loop.h"
#include "runtime/tests/support/host_definitions.h"
#include "runtime/tests/support/test_runtime.h"

#include <gtest/gtest.h>

namespace {

// A stage in no-scale mode, as the shell sets it: its size is the window's.
std::unique_ptr<rt::HeadlessStage> screenOf(int w, int h) {
    auto screen = std::make_unique<rt::HeadlessStage>(w, h);
    screen->stage().setScaleMode("noScale");
    screen->stage().setAlign("TL");
    return screen;
}

struct Diagnostics : ::testing::Test {
    rt::test::TestRuntime runtime;
    rt::EventLoop& loop = runtime.loop();
    std::vector<std::string> lines;
    // Captures this to fill the vector above, so a diagnostic given this callable must not outlive
    // the fixture.
    std::function<void(const std::string&)> log = [this](const std::string& l) { lines.push_back(l); };
};

TEST_F(Diagnostics, WideLineOnlyAbove2000PixelsAndRepeatsOnlyWhenSlow) {
    // Exactly 2000 pixels is not yet wide: nothing is logged, but the frame count still goes back
    // to 0 for the next period.
    auto narrow = screenOf(2000, 600);
    shell::WideDiag atLimit(narrow->stage(), log);
    atLimit.diagFrames = 50;
    atLimit.report();
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(atLimit.diagFrames, 0);

    auto wide = screenOf(2001, 600);
    shell::WideDiag diag(wide->stage(), log);
    // A period is two seconds, so 50 frames are 25 fps and 51 are 25.5, logged as 26. An unchanged
    // line at this speed is dropped, which leaves two lines out of three reports.
    for (int frames : {50, 50, 51}) {
        diag.diagFrames = frames;
        diag.report();
    }
    ASSERT_EQ(lines.size(), 2u); // the second period repeats the first at 25 fps
    EXPECT_EQ(lines[0], "WIDE fps=25 stage=2001x600 down=0 up=0 click=0 target=");
    EXPECT_EQ(lines[1], "WIDE fps=26 stage=2001x600 down=0 up=0 click=0 target=");
    lines.clear();
    // 24 frames are 12 fps, slow enough that the same line is written again every period.
    for (int i = 0; i < 3; ++i) {
        diag.diagFrames = 24;
        diag.report();
    }
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("WIDE fps=12 ", 0), 0u);
}

TEST_F(Diagnostics, WideCountersFollowTheStageAndThePressedPath) {
    auto wide = screenOf(2400, 1080);
    wide->stage().setFrameRate(25);
    wide->start();
    auto panel = std::make_shared<rt::Sprite>();
    // The fractions show how the path rounds: 100.7 becomes 100 and -3.9 becomes -3, so values are
    // cut towards zero and not floored.
    panel->setX(100.7);
    panel->setY(40.2);
    auto button = std::make_shared<rt::Sprite>();
    button->graphics().beginFill(0xFF0000);
    button->graphics().drawRect(0, 0, 50, 50);
    button->setX(10);
    button->setY(-3.9);
    panel->addChild(button);
    wide->stage().addChild(panel);
    shell::WideDiag diag(wide->stage(), log);
    // The button covers about 110.7 to 160.7 across and 36.3 to 86.3 down on the stage, so this
    // point hits it.
    wide->stage().pointerDown(120, 50);
    wide->stage().pointerUp(120, 50);
    // Two seconds of loop time at 25 frames a second make one full period, hence a single report.
    loop.advance(2000);
    EXPECT_EQ(diag.diagDown, 1);
    EXPECT_EQ(diag.diagUp, 1);
    EXPECT_EQ(diag.diagClick, 1);
    // The path runs from the pressed object up to the stage, each with its own position inside its
    // parent.
    EXPECT_EQ(diag.diagTarget, "Sprite@10,-3<Sprite@100,40<Stage@0,0");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "WIDE fps=25 stage=2400x1080 down=1 up=1 click=1 target=" + diag.diagTarget);
}

TEST_F(Diagnostics, TitleProbesBeforeTheHostGameThrowAndStillFinish) {
    shell::TitleDiag diag(log);
    rt::KeyboardEvent f9(rt::KeyboardEvent::KEY_DOWN, true, false, 0, 120);
    // The handler is called directly with key code 120, first without and then with Ctrl, so no
    // stage is needed.
    diag.onDiagKey(f9);
    EXPECT_TRUE(lines.empty()) << "F9 without Ctrl";
    f9.ctrlKey = true;
    diag.onDiagKey(f9);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "DIAG titles: start");
    EXPECT_EQ(lines.back(), "DIAG titles: done");
    EXPECT_EQ(lines[1],
              "DIAG ComponentFactory THREW #1065 Variable com.brelwick.ui.ComponentFactory is not defined.");
    // With no host game defined, every line between the first and the last must be a caught error;
    // one that escaped would end the run before "done".
    for (size_t i = 1; i + 1 < lines.size(); ++i) EXPECT_NE(lines[i].find(" THREW #"), std::string::npos) << lines[i];
    // The start and done lines plus 17 probe lines; a probe added or removed changes this number.
    EXPECT_EQ(lines.size(), 2u + 17u);
}

// Builds one title as the host game would hold it. With html false the htmlTitle property is not
// set at all, which the probe reports as NULL.
rt::Value title(int id, std::string skills, bool html) {
    rt::Value t = rt::Value::map();
    t.set("TemplateId", id);
    t.set("Type", 2);
    t.set("isGet", true);
    t.set("Skills", std::move(skills));
    t.set("Buffs", "");
    t.set("Perfix", "p");
    if (html) t.set("htmlTitle", "<b>x</b>");
    return t;
}

TEST_F(Diagnostics, TitleProbesDescribeTheHostTitlesAndLogAProbeThatThrows) {
    rt::test::HostDefinitions host;
    rt::Value factory = rt::Value::map();
    factory.set("creatCustomObject", rt::Value::function("c", [](rt::Args a) { return rt::Value(a[0].toString()); }));
    factory.set("creatComponentByStylename", rt::Value::function("c", [](rt::Args a) -> rt::Value {
                    // The message has two lines on purpose: the log is expected to keep "no style"
                    // and drop the rest, so that one probe stays one line.
                    if (a[0].toString() == "appellFrame.tipBtn") throw rt::ArgumentError("no style\nmore", 2004);
                    rt::Value c = rt::Value::map();
                    c.set("textField", "field");
                    return c;
                }));
    host.defineWithStatic("com.brelwick.ui.ComponentFactory", "Instance", factory);
    rt::Value templates = rt::Value::map();
    templates.set("getSkillTemplateInfoByIds", rt::Value::function("s", [](rt::Args a) -> rt::Value {
                      // A null list is a different finding from a list with a gap: it gives
                      // SKILLS-ARRAY-NULL, the gap MISSING-SKILL.
                      if (a[0].toString() == "none") return rt::Value(nullptr);
                      // Skill 9 is unknown.
                      rt::ValueArray found;
                      // For "1,9,3" the result is "1", an empty value and "3"; the empty entry's
                      // place in the list tells the probe that skill 9 is the one not found.
                      for (const char* id : {"1", "9", "3"})
                          if (a[0].toString().find(id) != std::string::npos)
                              found.push_back(std::string(id) == "9" ? rt::Value() : rt::Value(id));
                      return rt::Value::array(found);
                  }));
    host.defineWithStatic("zeltu.manager.TempleteManager", "instance", templates);
    rt::Value model = rt::Value::map();
    model.set("isOpenAppellAddition", true);
    // Title 1 is in order; 2 has an unknown skill, 3 gets a null skill list and 4 has no
    // htmlTitle. That is where "4 titles, 3 bad" below comes from.
    rt::ValueArray all{title(1, "1,3", true), title(2, "1,9,3", true), title(3, "none", true), title(4, "1", false)};
    model.set("appells", rt::Value::array(all));
    // The acquired list is described in full, good titles included, while the list of all titles
    // names the bad ones only.
    model.set("getAcquiredList", rt::Value::function("g", [all](rt::Args) {
                  return rt::Value::array({all[0], all[1]});
              }));
    rt::Value controler = rt::Value::map();
    controler.set("model", model);
    rt::Value frames = rt::Value::map();
    frames.set("appellControler", controler);
    host.defineWithStatic("zeltu.manager.FrameControllerManager", "instance", frames);

    shell::TitleDiag diag(log);
    diag.run();
    auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
    EXPECT_TRUE(has("DIAG customObject shop.SearchContainer = shop.SearchContainer"));
    EXPECT_TRUE(has("DIAG component appellFrame.tipBtn THREW #2004 no style"));
    EXPECT_TRUE(has("DIAG   its textField = field"));
    EXPECT_TRUE(has("DIAG isOpenAppellAddition = true"));
    // The army manager is deliberately left undefined, to show that a probe failing midway does
    // not stop the ones after it.
    EXPECT_TRUE(has("DIAG equipped appellId THREW #1065 Variable managers.ArmyManager is not defined."));
    EXPECT_TRUE(has("DIAG acquired list = 2 -> #1 type=2 isGet=true Skills='1,3' Buffs='' Perfix='p' htmlTitle=ok | "
                    "#2 type=2 isGet=true Skills='1,9,3' MISSING-SKILL 9 Buffs='' Perfix='p' htmlTitle=ok"));
    EXPECT_TRUE(has("DIAG all titles with a problem = 4 titles, 3 bad: "
                    "#2 type=2 isGet=true Skills='1,9,3' MISSING-SKILL 9 Buffs='' Perfix='p' htmlTitle=ok | "
                    "#3 type=2 isGet=true Skills='none' SKILLS-ARRAY-NULL Buffs='' Perfix='p' htmlTitle=ok | "
                    "#4 type=2 isGet=true Skills='1' Buffs='' Perfix='p' htmlTitle=NULL"));
    EXPECT_EQ(lines.back(), "DIAG titles: done");
}

} // namespace
