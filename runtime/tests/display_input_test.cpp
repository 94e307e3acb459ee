#include "runtime/backend/headless/headless_stage.h"
#include "runtime/display/shape.h"
#include "runtime/display/sprite.h"
#include "runtime/loop/event_loop.h"
#include "runtime/tests/support/test_runtime.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<rt::Sprite> roundButton(const std::string& name, double x, double y) {
    auto s = std::make_shared<rt::Sprite>();
    s->setName(name);
    s->graphics().beginFill(0x3366CC);
    s->graphics().drawRoundRect(0, 0, 100, 60, 40, 40); // corner radius 20
    s->graphics().endFill();
    s->setX(x);
    s->setY(y);
    return s;
}

std::string nameOf(rt::EventDispatcher* d) {
    return d ? static_cast<rt::DisplayObject*>(d)->name() : "-";
}

TEST(DisplayHitTest, ShapeFlagFollowsTheRoundedCorners) {
    rt::HeadlessStage hs(1000, 600);
    auto b = roundButton("b", 100, 100);
    hs.stage().addChild(b);
    struct Case {
        double x, y;
        bool bounds, shape;
    };
    const Case cases[] = {
        {102, 102, true, false},  // inside the box, outside the corner arc
        {106, 106, true, true},   // inside the arc (20 - 6*sqrt2 < 20)
        {150, 101, true, true},   // top edge between corners
        {199, 159, true, false},  // bottom-right corner, outside the arc
        {150, 130, true, true},   // centre
        {201, 130, false, false}, // right of the box
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(b->hitTestPoint(c.x, c.y, false), c.bounds);
        EXPECT_EQ(b->hitTestPoint(c.x, c.y, true), c.shape);
        // Pointer routing uses the drawn shape too.
        EXPECT_EQ(hs.stage().hitTarget({c.x, c.y}).get() == b.get(), c.shape);
    }
    // Scaled and rotated, the same local corner point still misses.
    b->setRotation(30);
    b->setScaleX(1.5);
    rt::PointF corner = b->localToGlobal({2, 2}), inside = b->localToGlobal({8, 8});
    EXPECT_FALSE(b->hitTestPoint(corner.x, corner.y, true));
    EXPECT_TRUE(b->hitTestPoint(inside.x, inside.y, true));
}

TEST(DisplayInput, ClickTravelsCaptureTargetBubbleWithPriorities) {
    rt::HeadlessStage hs(1000, 600);
    auto panel = std::make_shared<rt::Sprite>();
    panel->setName("panel");
    auto button = roundButton("button", 10, 10);
    auto label = std::make_shared<rt::Shape>(); // not interactive: its hits go to the button
    label->graphics().beginFill(0);
    label->graphics().drawRect(40, 20, 20, 20);
    button->addChild(label);
    panel->addChild(button);
    panel->setX(100);
    hs.stage().setName("stage");
    hs.stage().addChild(panel);

    std::vector<std::string> log;
    auto rec = [&](const std::string& tag) {
        return [&, tag](rt::Event& e) {
            auto& me = static_cast<rt::MouseEvent&>(e);
            log.push_back(tag + "@" + nameOf(e.currentTarget()) + ":" + std::to_string(e.eventPhaseNumber()) +
                          " t=" + nameOf(e.target()) + " local=" + std::to_string(int(me.localX)));
        };
    };
    hs.stage().addEventListener("click", rec("cap"), true);
    panel->addEventListener("click", rec("cap"), true);
    panel->addEventListener("click", rec("bub-low"), false, -5);
    panel->addEventListener("click", rec("bub-high"), false, 10);
    button->addEventListener("click", rec("at"));
    hs.stage().addEventListener("click", rec("bub"));
    int downs = 0;
    button->addEventListener("mouseDown", [&](rt::Event&) { ++downs; });

    hs.click(160, 40); // panel (100,0) + button (10,10): local (50,30), on the label
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(log, (std::vector<std::string>{
                       "cap@stage:1 t=button local=50", "cap@panel:1 t=button local=50",
                       "at@button:2 t=button local=50", "bub-high@panel:3 t=button local=50",
                       "bub-low@panel:3 t=button local=50", "bub@stage:3 t=button local=50"}));

    // Press on the button, release elsewhere: no click.
    log.clear();
    hs.press(160, 40);
    hs.release(500, 500);
    EXPECT_TRUE(log.empty());

    // The wheel goes to what is under the pointer, with its delta.
    int wheelDelta = 0;
    button->addEventListener("mouseWheel",
                             [&](rt::Event& e) { wheelDelta = static_cast<rt::MouseEvent&>(e).delta; });
    hs.wheel(160, 40, -3);
    EXPECT_EQ(wheelDelta, -3);
    // A hit area replaces the button's own shape for pointer hits.
    auto area = std::make_shared<rt::Sprite>();
    area->graphics().beginFill(0);
    area->graphics().drawRect(600, 300, 10, 10);
    area->setMouseEnabled(false);
    hs.stage().addChild(area);
    button->setHitArea(area);
    EXPECT_EQ(hs.stage().hitTarget({160, 40}).get(), &hs.stage());
    EXPECT_EQ(hs.stage().hitTarget({605, 305}), button);
    button->setHitArea(nullptr);
    hs.stage().removeChild(area);
    log.clear();

    // Without mouse children the panel itself is the target.
    log.clear();
    panel->setMouseChildren(false);
    hs.click(160, 40);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "cap@stage:1 t=panel local=60");
    // A sprite turned off for input lets the point fall through to the stage.
    log.clear();
    panel->setMouseEnabled(false);
    hs.click(160, 40);
    // At the target only the bubble listener runs.
    EXPECT_EQ(log, (std::vector<std::string>{"bub@stage:2 t=stage local=160"}));
    // Over the bare stage the pointer is a plain arrow.
    EXPECT_EQ(hs.stage().cursor(), "arrow");
}

TEST(DisplayInput, RollOverAndOutOrderBetweenSiblings) {
    rt::HeadlessStage hs(1000, 600);
    auto group = std::make_shared<rt::Sprite>();
    group->setName("group");
    auto a = roundButton("a", 0, 0);
    auto b = roundButton("b", 200, 0);
    group->addChild(a);
    group->addChild(b);
    hs.stage().setName("stage");
    hs.stage().addChild(group);
    std::vector<std::string> log;
    for (auto* o :
         {static_cast<rt::InteractiveObject*>(group.get()), static_cast<rt::InteractiveObject*>(a.get()),
          static_cast<rt::InteractiveObject*>(b.get())})
        for (const char* type : {"mouseOver", "mouseOut", "rollOver", "rollOut"})
            o->addEventListener(type, [&, type](rt::Event& e) {
                if (e.currentTarget() != e.target()) return; // only at the target
                auto& me = static_cast<rt::MouseEvent&>(e);
                log.push_back(std::string(type) + " " + nameOf(e.target()) +
                              " rel=" + (me.relatedObject ? me.relatedObject->name() : "-"));
            });
    hs.move(50, 30); // the pointer comes from outside the window
    EXPECT_EQ(log,
              (std::vector<std::string>{"mouseOver a rel=-", "rollOver group rel=-", "rollOver a rel=-"}));
    log.clear();
    hs.move(250, 30); // a to b: the group is neither left nor entered
    EXPECT_EQ(log, (std::vector<std::string>{"mouseOut a rel=b", "rollOut a rel=b", "mouseOver b rel=a",
                                             "rollOver b rel=a"}));
    log.clear();
    hs.move(600, 300); // to the bare stage
    EXPECT_EQ(log, (std::vector<std::string>{"mouseOut b rel=stage", "rollOut b rel=stage",
                                             "rollOut group rel=stage"}));
    b->setButtonMode(true);
    hs.move(250, 30);
    EXPECT_EQ(hs.stage().cursor(), "hand");
}

TEST(DisplayInput, KeysGoToTheFocusAndDragFollowsThePointer) {
    rt::HeadlessStage hs(1000, 600);
    auto field = roundButton("field", 0, 0);
    hs.stage().addChild(field);
    std::vector<std::string> log;
    hs.stage().addEventListener("keyDown", [&](rt::Event& e) {
        auto& k = static_cast<rt::KeyboardEvent&>(e);
        log.push_back(nameOf(e.target()) + " " + std::to_string(k.keyCode) + "/" +
                      std::to_string(k.charCode) + (k.shiftKey ? " shift" : ""));
    });
    field->addEventListener("focusIn", [&](rt::Event&) { log.push_back("focusIn"); });
    hs.key(65, 97);
    hs.stage().setFocus(field);
    hs.key(65, 65, {.shift = true});
    EXPECT_EQ(log, (std::vector<std::string>{" 65/97", "focusIn", "field 65/65 shift"}));

    // Tab walks the tab-enabled objects, those with an index first.
    auto second = roundButton("second", 300, 0), third = roundButton("third", 400, 0);
    for (auto& s : {field, second, third})
        s->setTabEnabled(true);
    third->setTabIndex(1);
    hs.stage().addChild(second);
    hs.stage().addChild(third);
    hs.stage().setFocus(nullptr);
    std::vector<std::string> order;
    for (int i = 0; i < 4; ++i) {
        hs.key(rt::keys::TAB);
        order.push_back(hs.stage().focus()->name());
    }
    hs.key(rt::keys::TAB, 0, {.shift = true});
    order.push_back(hs.stage().focus()->name());
    EXPECT_EQ(order, (std::vector<std::string>{"third", "field", "second", "third", "second"}));
    // Taking the focused object off the stage drops the focus.
    hs.stage().removeChild(second);
    EXPECT_EQ(hs.stage().focus(), nullptr);
    hs.stage().setFocus(field);

    // Drag with bounds: the sprite keeps its grab offset and stays inside.
    hs.move(10, 10);
    field->startDrag(false, rt::RectF{0, 0, 100, 50});
    hs.move(60, 30);
    EXPECT_DOUBLE_EQ(field->x(), 50);
    EXPECT_DOUBLE_EQ(field->y(), 20);
    hs.move(500, 500);
    EXPECT_DOUBLE_EQ(field->x(), 100);
    EXPECT_DOUBLE_EQ(field->y(), 50);
    field->stopDrag();
    hs.move(0, 0);
    EXPECT_DOUBLE_EQ(field->x(), 100);
    // Locked to the centre (the origin) without bounds.
    field->startDrag(true);
    hs.move(321, 123);
    EXPECT_DOUBLE_EQ(field->x(), 321);
    EXPECT_DOUBLE_EQ(field->y(), 123);
    field->stopDrag();
}

TEST(DisplayStage, ScaleModesResizeFramesAndSoftKeyboard) {
    rt::test::TestRuntime runtime;
    auto& loop = runtime.loop();
    rt::HeadlessStage hs(500, 400, 1000, 600);
    rt::Stage& st = hs.stage();
    // showAll, centred: scale 0.5, 300 high, 50 from the top.
    EXPECT_EQ(st.stageWidth(), 1000);
    rt::Affine m = st.windowMatrix();
    EXPECT_DOUBLE_EQ(m.a, 0.5);
    EXPECT_DOUBLE_EQ(m.ty, 50);
    hs.move(250, 200);
    EXPECT_DOUBLE_EQ(st.pointer().x, 500);
    EXPECT_DOUBLE_EQ(st.pointer().y, 300);

    std::vector<std::string> log;
    st.addEventListener("resize",
                        [&](rt::Event&) { log.push_back("late " + std::to_string(st.stageWidth())); });
    st.addEventListener(
        "resize", [&](rt::Event&) { log.push_back("first"); }, false, 100);
    st.setScaleMode("noScale");
    st.setAlign("TL");
    hs.resize(700, 400);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "late 500", "first", "late 700"}));
    EXPECT_EQ(st.stageHeight(), 400);
    EXPECT_TRUE(st.windowMatrix().isIdentity());

    // Frames reach listeners on the list and off it; timelines move before enterFrame.
    auto off = std::make_shared<rt::MovieClip>();
    off->setTotalFrames(3);
    int enter = 0, exit = 0;
    std::vector<int> frames;
    off->addEventListener("enterFrame", [&](rt::Event&) {
        ++enter;
        frames.push_back(off->currentFrame());
    });
    off->addEventListener("exitFrame", [&](rt::Event&) { ++exit; });
    st.setFrameRate(25);
    rt::HeadlessStage second(10, 10); // a second running stage does not double the broadcasts
    second.start();
    hs.start();
    loop.advance(200); // five frames at 25 fps
    EXPECT_EQ(enter, 5);
    EXPECT_EQ(exit, 5);
    EXPECT_EQ(frames, (std::vector<int>{2, 3, 1, 2, 3}));
    off->gotoAndStop(2);
    int renders = 0;
    off->addEventListener("render", [&](rt::Event&) { ++renders; });
    st.invalidate();
    loop.advance(80);
    EXPECT_EQ(off->currentFrame(), 2);
    EXPECT_EQ(renders, 1); // once, for one invalidation
    hs.stop();

    int acts = 0, deacts = 0;
    st.addEventListener("softKeyboardActivate", [&](rt::Event&) { ++acts; });
    st.addEventListener("softKeyboardDeactivate", [&](rt::Event&) { ++deacts; });
    hs.stage().showSoftKeyboard({0, 200, 700, 200});
    EXPECT_EQ(st.softKeyboardRect().y, 200);
    hs.stage().hideSoftKeyboard();
    EXPECT_EQ(acts, 1);
    EXPECT_EQ(deacts, 1);
    EXPECT_TRUE(st.softKeyboardRect().isEmpty());

    // Activation reaches every listening display object, on the list or off it.
    int deactivated = 0;
    off->addEventListener("deactivate", [&](rt::Event&) { ++deactivated; });
    st.setActive(false);
    st.setActive(false);
    EXPECT_EQ(deactivated, 1);
    EXPECT_FALSE(st.active());
}

} // namespace
