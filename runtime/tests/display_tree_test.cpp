#include "runtime/display/shape.h"
#include "runtime/display/sprite.h"
#include "runtime/display/stage.h"

#include <gtest/gtest.h>

namespace {

using rt::PointF;
using rt::RectF;

void expectRect(const RectF& r, double x, double y, double w, double h) {
    EXPECT_NEAR(r.x, x, 1e-9);
    EXPECT_NEAR(r.y, y, 1e-9);
    EXPECT_NEAR(r.width, w, 1e-9);
    EXPECT_NEAR(r.height, h, 1e-9);
}

std::shared_ptr<rt::Shape> box(double w, double h) {
    auto s = std::make_shared<rt::Shape>();
    s->graphics().beginFill(0xFF0000);
    s->graphics().drawRect(0, 0, w, h);
    s->graphics().endFill();
    return s;
}

TEST(DisplayTree, BoundsAndPointsThroughNestedTransforms) {
    auto stage = std::make_shared<rt::Stage>(1000, 600);
    auto outer = std::make_shared<rt::Sprite>();
    auto inner = std::make_shared<rt::Sprite>();
    auto leaf = box(10, 20);
    stage->addChild(outer);
    outer->addChild(inner);
    inner->addChild(leaf);
    outer->setX(100);
    outer->setY(50);
    outer->setScaleX(2);
    inner->setRotation(90); // x axis now points down
    leaf->setX(5);

    // (0,0) of the leaf: inner (5,0) -> rotated (0,5) -> scaled (0,5) -> +(100,50).
    PointF g = leaf->localToGlobal({0, 0});
    EXPECT_NEAR(g.x, 100, 1e-9);
    EXPECT_NEAR(g.y, 55, 1e-9);
    PointF back = leaf->globalToLocal({80, 60});
    PointF again = leaf->localToGlobal(back);
    EXPECT_NEAR(again.x, 80, 1e-9);
    EXPECT_NEAR(again.y, 60, 1e-9);

    // A 10 x 20 box turned a quarter and stretched twice along x: 40 wide, 10 high.
    expectRect(leaf->getBounds(stage.get()), 60, 55, 40, 10);
    expectRect(leaf->getBounds(outer.get()), -20, 5, 20, 10);
    expectRect(inner->getBounds(leaf.get()), 0, 0, 10, 20);
    EXPECT_NEAR(outer->width(), 40, 1e-9);
    EXPECT_NEAR(outer->height(), 10, 1e-9);

    // Writing width goes through scale.
    outer->setWidth(20);
    EXPECT_NEAR(outer->scaleX(), 1, 1e-9);
    // A matrix write decomposes into the same properties.
    rt::Affine m = inner->matrix();
    inner->setMatrix(m);
    EXPECT_NEAR(inner->rotation(), 90, 1e-9);
    EXPECT_NEAR(inner->scaleX(), 1, 1e-9);
    EXPECT_NEAR(inner->scaleY(), 1, 1e-9);
}

TEST(DisplayTree, ChildListEditsAndStageEvents) {
    auto stage = std::make_shared<rt::Stage>(100, 100);
    auto a = std::make_shared<rt::Sprite>();
    auto b = std::make_shared<rt::Sprite>();
    auto c = box(1, 1);
    a->setName("a");
    std::vector<std::string> log;
    // A capture listener on the stage sees every addition anywhere below it.
    stage->addEventListener(
        rt::Event::ADDED,
        [&](rt::Event& e) { log.push_back("added:" + static_cast<rt::DisplayObject*>(e.target())->name()); },
        true);
    c->addEventListener(rt::Event::ADDED_TO_STAGE, [&](rt::Event&) { log.push_back("c on stage"); });
    c->addEventListener(rt::Event::REMOVED_FROM_STAGE, [&](rt::Event&) { log.push_back("c off stage"); });
    c->setName("c");
    a->addChild(c); // not on stage yet: only "added" on c, nobody on stage sees it
    stage->addChild(a);
    stage->addChildAt(b, 0);
    // "added" comes first, then "addedToStage" for the subtree.
    EXPECT_EQ(log, (std::vector<std::string>{"added:a", "c on stage", "added:"}));
    EXPECT_EQ(c->stage(), stage.get());
    EXPECT_EQ(c->root(), a.get());
    EXPECT_EQ(stage->getChildIndex(a), 1);
    EXPECT_EQ(stage->getChildByName("a"), a);
    EXPECT_TRUE(stage->contains(c));
    EXPECT_THROW(c->parent()->addChild(a), rt::ArgumentError);
    EXPECT_THROW(stage->getChildAt(5), rt::RangeError);

    log.clear();
    b->addChild(c); // moves: off stage and on again
    EXPECT_EQ(a->numChildren(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"c off stage", "added:c", "c on stage"}));
    stage->setChildIndex(b, 1);
    EXPECT_EQ(stage->getChildAt(1), b);
    log.clear();
    stage->removeChild(b);
    EXPECT_EQ(log, (std::vector<std::string>{"c off stage"}));
    EXPECT_EQ(c->stage(), nullptr);

    // Members reach by their names.
    auto sp = std::make_shared<rt::Sprite>();
    sp->set("x", rt::Value(12));
    sp->set("mouseChildren", rt::Value(false));
    EXPECT_EQ(sp->get("x").toNumber(), 12);
    EXPECT_FALSE(sp->mouseChildren());
    EXPECT_EQ(sp->get("numChildren").toInt(), 0);
    sp->call("addChild", {rt::Value(box(3, 4))});
    EXPECT_EQ(sp->get("width").toNumber(), 3);
}

} // namespace
