/*
 * Supplies the tests with a host made of plain sprites, maps and functions. build creates the
 * pieces, puts them on the stage and registers them as static members, where the HUD finds them by
 * name. Tests then change the public members, or call switchScene, to play the part of the game.
 */
#pragma once
// A small stand-in for the host game's city interface, registered by name: a main tool
// bar with its pay button, a chat bar with its down button and visible parts, a task
// queue bar, a task tracker with its fold arrow, a scene manager, the notification
// dispatcher, the settings object and the language table.
#include "runtime/backend/headless/headless_stage.h"
#include "runtime/display/sprite.h"
#include "runtime/loop/event_loop.h"
#include "runtime/tests/support/display_stand_ins.h"
#include "runtime/tests/support/host_definitions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace performance::test {

// Stands for the framework's frame class, which the HUD knows windows by.
struct FixtureFrame : rt::Sprite {
    VORNA_OBJECT(FixtureFrame, rt::Sprite)
};

using rt::test::box;

// The functions registered by build capture this, so the object must stay in place for as long as
// they can be called.
struct HostGame {
    rt::test::HostDefinitions defs;
    // build fills this layer but does not create it, so a second build needs a new one assigned
    // first.
    std::shared_ptr<rt::Sprite> gameLayer = std::make_shared<rt::Sprite>();
    std::shared_ptr<rt::Sprite> toolBar, payButton, chatBar, downButton, chatBack, chatInput, queueBar;
    std::shared_ptr<rt::Sprite> tracker, taskView, arrow, taskButton;
    rt::Value scenes = rt::Value::map();
    rt::Value settings = rt::Value::map();
    std::shared_ptr<rt::EventDispatcher> notifications = std::make_shared<rt::EventDispatcher>();
    int saves = 0;
    std::string title = "Settings";

    // Lays the pieces out in screen pixels on a W x H stage.
    void build(rt::Stage& stage, double w, double h) {
        stage.addChild(gameLayer);
        // Leaves 10 pixels to the right and bottom: on 2400 x 1080 it spans x 1700 to 2390 and y
        // 990 to 1070.
        toolBar = box(w - 700, h - 90, 690, 80);
        payButton = box(20, 10, 60, 60, "mainToolBar.PayBtn");
        toolBar->addChild(payButton);
        chatBar = box(10, h - 260, 400, 250);
        chatBack = box(0, 0, 400, 200);
        auto output = std::make_shared<rt::Sprite>();
        output->addChild(chatBack);
        // The background is both a child, so that it is displayed, and a named property, so that
        // it can be read by name.
        output->set("back", rt::Value(rt::ObjectPtr(chatBack)));
        chatInput = box(0, 210, 400, 40);
        // Its height of 30 is what hudButtonSize turns into 30-pixel buttons: max(26, 30).
        downButton = box(360, 215, 30, 30);
        chatBar->addChild(output);
        chatBar->addChild(chatInput);
        chatBar->addChild(downButton);
        chatBar->set("downBtn", rt::Value(rt::ObjectPtr(downButton)));
        chatBar->set("chatOutPutView", rt::Value(rt::ObjectPtr(output)));
        chatBar->set("chatInputView", rt::Value(rt::ObjectPtr(chatInput)));
        queueBar = box(0, 300, 200, 60);
        tracker = std::make_shared<rt::Sprite>();
        taskView = box(w - 320, 250, 300, 400);
        // At the view's origin, so on a 2400 wide stage it lies at 2080, 250, the anchor of the
        // tracker button.
        taskButton = box(0, 0, 40, 40);
        arrow = box(0, 50, 20, 20, "taskTrace.HideBtn");
        taskView->addChild(taskButton);
        taskView->addChild(arrow);
        taskView->set("taskBtn", rt::Value(rt::ObjectPtr(taskButton)));
        tracker->addChild(taskView);
        tracker->set("taskTraceView", rt::Value(rt::ObjectPtr(taskView)));
        for (auto& piece : {toolBar, chatBar, queueBar, tracker}) gameLayer->addChild(piece);

        auto& bar = defs.defineWithStatic("ui.maintoolbar.MainToolBar", "instance", rt::Value(rt::ObjectPtr(toolBar)));
        bar.declareStatic("ISINIT", true);
        defs.defineWithStatic("mainBar.ChatBar", "instance", rt::Value(rt::ObjectPtr(chatBar)));
        defs.defineWithStatic("ui.queuebar.QueueBar", "instance", rt::Value(rt::ObjectPtr(queueBar)));
        defs.defineWithStatic("ui.tasktracebar.TaskTraceBar", "instance", rt::Value(rt::ObjectPtr(tracker)));
        scenes.set("currentType", "CASTLE_SCENE");
        defs.defineWithStatic("zeltu.scene.SceneManager", "instance", scenes);
        defs.defineWithStatic("zeltu.manager.NotificationManager", "instance",
                              rt::Value(rt::ObjectPtr(notifications)));
        settings.set("allowSceneEffect", true);
        settings.set("allowAttactedEffect", true);
        // Counts the calls, so a test can tell whether the settings were saved.
        settings.set("save", rt::Value::function("save", [this](rt::Args) {
                         ++saves;
                         return rt::Value();
                     }));
        defs.defineWithStatic("zeltu.manager.SharedManager", "instance", settings);
        defs.defineWithStatic("manager.LanguageMgr", "GetTranslation",
                              rt::Value::function("t", [this](rt::Args a) -> rt::Value {
                                  // Reads title at the time of the call, so a test can change the
                                  // language after build. Other keys give an empty string.
                                  if (!a.empty() && a[0].toString() == "setting.SettingFrame.title") return title;
                                  return std::string();
                              }));
    }
    void switchScene(const std::string& type) {
        // The type is changed before the event goes out, so a listener that reads currentType
        // already sees the new scene.
        scenes.set("currentType", type);
        auto e = std::make_shared<rt::Event>("SWITCH_SCENE");
        e->set("data", type);
        notifications->dispatchEvent(e);
    }
};

} // namespace performance::test
