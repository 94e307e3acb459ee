/*
 * Checks the rules that components share: when a change leads to a draw, how positions and sizes
 * are stored, and what dispose lets go of. The tests drive a fixture widget that counts its draws,
 * and listen for PROPERTIES_CHANGED to see which keys each draw was given. Setters called between
 * beginChanges and commitChanges are gathered into one draw, and outside such a bracket each real
 * change draws at once.
 */
#include "events/ComponentEvent.h"
#include "ui/tests/framework_fixture.h"
#include "utils/DisplayUtils.h"
#include "utils/ObjectUtils.h"

using fixture::FrameworkTest;
using fixture::Widget;

namespace {

using ComponentTest = FrameworkTest;

TEST_F(ComponentTest, ChangesInABracketDrawOnceWithEveryKeyOnce) {
    auto w = std::make_shared<Widget>();
    std::vector<std::vector<std::string>> events;
    w->addEventListener(events::ComponentEvent::PROPERTIES_CHANGED, [&](rt::Event& e) {
        events.push_back(static_cast<events::ComponentEvent&>(e).changedProperties);
    });
    w->setWidth(0); // the current value: nothing recorded, nothing drawn
    EXPECT_EQ(w->draws, 0);
    w->beginChanges();
    // Ten changes to two properties end in one draw. Each key is listed once, in the order it
    // first changed, and the last values count: width 50.
    for (int i = 1; i <= 5; ++i) {
        w->setWidth(i * 10);
        w->setHeight(i * 5);
    }
    EXPECT_EQ(w->draws, 0);
    w->commitChanges();
    EXPECT_EQ(w->draws, 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (std::vector<std::string>{"width", "height"}));
    EXPECT_EQ(w->width(), 50); // the logical size, not the drawn bounds
    EXPECT_EQ(w->displayWidth(), 0);

    // An empty bracket still draws and still sends its event, with no keys in it. Commit is
    // therefore also a way to force a draw.
    w->beginChanges();
    w->commitChanges();
    EXPECT_EQ(w->draws, 2);
    EXPECT_TRUE(events.back().empty());
    w->setWidth(60); // outside a bracket: at once
    EXPECT_EQ(w->draws, 3);
    // An unbalanced commit does not leave the count below zero.
    w->commitChanges();
    // Each of the two stray commits draws, taking the count from 3 to 5. The height change then
    // draws at once for the sixth, which shows that no bracket was left half open.
    w->commitChanges();
    w->setHeight(1);
    EXPECT_EQ(w->draws, 6);
}

// The height is set while the event for width is still being sent, so it draws before the key set
// is emptied and carries both keys. Listeners may thus see a key again that they have already
// handled.
TEST_F(ComponentTest, AChangeMadeByAListenerDrawsWithTheKeysOfItsBatch) {
    auto w = std::make_shared<Widget>();
    std::vector<std::vector<std::string>> events;
    w->addEventListener(events::ComponentEvent::PROPERTIES_CHANGED, [&](rt::Event& e) {
        events.push_back(static_cast<events::ComponentEvent&>(e).changedProperties);
        if (events.size() == 1) w->setHeight(20);
    });
    w->setWidth(10);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (std::vector<std::string>{"width"}));
    EXPECT_EQ(events[1], (std::vector<std::string>{"width", "height"}));
    w->setWidth(30); // the set was emptied after both draws
    EXPECT_EQ(events.back(), (std::vector<std::string>{"width"}));
}

TEST_F(ComponentTest, RectangleHelpersGiveAComponentItsLogicalSizeNotAScale) {
    auto w = std::make_shared<Widget>();
    // The drawn square gives the widget real bounds, so a helper that resized by scaling would
    // show up: 40 over 10 would make scaleX 4.
    w->graphics().beginFill(0);
    w->graphics().drawRect(0, 0, 10, 10);
    w->setWidth(10);
    w->setHeight(10);
    // A height of 0 in the rectangle means leave it alone, so the height stays 10 while the width
    // becomes 40.
    utils::ObjectUtils::copyPropertyByRectangle(*w, {5, 6, 40, 0});
    EXPECT_EQ(w->width(), 40);
    EXPECT_EQ(w->height(), 10);
    EXPECT_EQ(w->scaleX(), 1);
    // From 40 by 10 into 100 by 50 the ratios are 2.5 and 5. The larger one is used for both
    // sides, giving 200 by 50.
    rt::Rectangle r = utils::DisplayUtils::fullInRect(*w, {0, 0, 100, 50});
    EXPECT_EQ(r, rt::Rectangle(0, 0, 200, 50)); // covers the rectangle, overflowing its width
    EXPECT_EQ(w->width(), 200);
    EXPECT_EQ(w->height(), 50);
    EXPECT_EQ(w->scaleX(), 1);
    EXPECT_EQ(w->scaleY(), 1);
}

// Halves round upward and not away from zero: 10.5 gives 11, but -10.5 gives -10. The remembered
// first position holds the rounded values, and the later move leaves it as it was.
TEST_F(ComponentTest, PositionsAreMadeWholeAndTheFirstIsRemembered) {
    Widget w;
    w.setX(10.5);
    w.setY(-10.5);
    EXPECT_EQ(w.x(), 11);
    EXPECT_EQ(w.y(), -10);
    w.move(3.2, 4.7);
    EXPECT_EQ(w.x(), 3);
    EXPECT_EQ(w.y(), 5);
    ASSERT_TRUE(w.initialPosition());
    EXPECT_EQ(*w.initialPosition(), rt::Point(11, -10));
    w.set("x", 7.5); // by name, as styles set it
    EXPECT_EQ(w.x(), 8);
}

TEST_F(ComponentTest, DisposeReleasesEverythingAndLaterChangesDrawNothing) {
    factory().setupText(R"(<style name="t"><component stylename="w" classname="test.ui.Widget"/></style>)");
    auto w = make<Widget>("w");
    const int id = w->id;
    auto child = std::make_shared<Widget>();
    w->addChild(child);
    screen->stage().addChild(w);
    auto snapshot = w->getBitmapdata();
    // The snapshot is kept and handed out again, and the widget owns it: dispose frees it even
    // though this test still holds a pointer.
    EXPECT_EQ(w->getBitmapdata(), snapshot);
    int disposeEvents = 0;
    w->addEventListener(events::ComponentEvent::DISPOSE, [&](rt::Event&) { ++disposeEvents; });
    EXPECT_EQ(factory().getComponentByID(id), w);
    w->dispose();
    EXPECT_TRUE(w->isDie());
    EXPECT_TRUE(child->isDie());
    EXPECT_EQ(w->parent(), nullptr);
    EXPECT_EQ(w->numChildren(), 0);
    EXPECT_TRUE(snapshot->disposed());
    EXPECT_EQ(factory().getComponentByID(id), nullptr);
    EXPECT_EQ(disposeEvents, 1);
    const int draws = w->draws;
    w->setWidth(99);
    EXPECT_EQ(w->draws, draws);
    // A second dispose sends DISPOSE again, so its listeners must cope with hearing it twice.
    w->dispose(); // harmless
    EXPECT_EQ(disposeEvents, 2);
}

// Disabling adds one filter and turns the mouse off; enabling has to undo both.
TEST_F(ComponentTest, DisabledIsGreyAndDeaf) {
    Widget w;
    w.setDisabled(true);
    ASSERT_EQ(w.filters().size(), 1u);
    EXPECT_FALSE(w.mouseEnabled());
    w.setDisabled(false);
    EXPECT_TRUE(w.filters().empty());
    EXPECT_TRUE(w.mouseEnabled());
}

} // namespace
