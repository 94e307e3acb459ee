/*
 * Builds a small display list on a headless stage and checks the JSON tree made from it. A scaled
 * and shifted parent holds a shape and a hidden text field, beside an empty sprite, so bounds,
 * optional keys and child order can all be read from one dump.
 */
#include "shell/display_tree.h"

#include "runtime/backend/headless/headless_stage.h"
#include "runtime/display/shape.h"
#include "runtime/display/sprite.h"
#include "runtime/text/text_field.h"

#include <gtest/gtest.h>

// Bounds are carried to the stage through every scaled and moved ancestor; the order is
// depth first in child order; only what has a style name or a text says so.
TEST(DisplayTree, ObjectsDepthFirstWithBoundsOnTheStage) {
    rt::HeadlessStage screen(2400, 1080);
    // Without scaling the stage is as large as the window, so the dump must say 2400 by 1080.
    screen.stage().setScaleMode("noScale");
    auto viewport = std::make_shared<rt::Sprite>();
    viewport->setName("viewport");
    viewport->setScaleX(1.8);
    viewport->setScaleY(1.8);
    viewport->setX(300);
    auto panel = std::make_shared<rt::Shape>();
    panel->setName("panel");
    panel->graphics().beginFill(0x223344);
    panel->graphics().drawRect(0, 0, 100, 50);
    panel->setX(10);
    panel->setY(20);
    panel->setAlpha(0.5);
    panel->set("stylename", rt::Value("smallMap.SetBtn"));
    auto label = std::make_shared<rt::TextField>();
    label->setName("label");
    label->setText("12 / 100");
    // Hidden objects are still listed, marked with visible false.
    label->setVisible(false);
    viewport->addChild(panel);
    viewport->addChild(label);
    screen.stage().addChild(viewport);
    auto hud = std::make_shared<rt::Sprite>();
    hud->setName("hud");
    screen.stage().addChild(hud);

    const auto tree = shell::displayTree(screen.stage());
    EXPECT_EQ(tree["width"], 2400);
    EXPECT_EQ(tree["height"], 1080);
    EXPECT_EQ(tree["scaleMode"], "noScale");
    ASSERT_EQ(tree["children"].size(), 2u);
    const auto& view = tree["children"][0];
    EXPECT_EQ(view["name"], "viewport");
    EXPECT_EQ(view["class"], viewport->qualifiedClassName());
    EXPECT_EQ(view["scaleX"], 1.8);
    EXPECT_FALSE(view.contains("stylename"));
    ASSERT_EQ(view["children"].size(), 2u);
    const auto& p = view["children"][0];
    EXPECT_EQ(p["stylename"], "smallMap.SetBtn");
    EXPECT_EQ(p["alpha"], 0.5);
    // The object's own x stays in its parent's coordinates; only the bounds are on the stage.
    EXPECT_EQ(p["x"], 10);
    // The parent's offset plus the scaled position: 300 + 10 * 1.8 = 318 across and 0 + 20 * 1.8 =
    // 36 down. The size scales as well, 100 by 50 becoming 180 by 90.
    EXPECT_DOUBLE_EQ(p["bounds"]["x"].get<double>(), 318);
    EXPECT_DOUBLE_EQ(p["bounds"]["y"].get<double>(), 36);
    EXPECT_DOUBLE_EQ(p["bounds"]["width"].get<double>(), 180);
    EXPECT_DOUBLE_EQ(p["bounds"]["height"].get<double>(), 90);
    // A shape cannot hold children and has no such key, while the empty sprite at the end has an
    // empty list.
    EXPECT_FALSE(p.contains("children"));
    const auto& l = view["children"][1];
    EXPECT_EQ(l["text"], "12 / 100");
    EXPECT_EQ(l["visible"], false);
    EXPECT_EQ(tree["children"][1]["name"], "hud");
    EXPECT_TRUE(tree["children"][1]["children"].empty());
}
