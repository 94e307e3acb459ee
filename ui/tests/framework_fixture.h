#pragma once
// A runtime of its own, a headless stage with the stage reference, and a few
// classes that component sets in the tests name.
#include "runtime/backend/headless/headless_stage.h"
#include "runtime/core/definition_space.h"
#include "runtime/loop/event_loop.h"
#include "runtime/tests/support/test_runtime.h"
#include "toplevel/StageReferance.h"
#include "ui/ComponentFactory.h"
#include "ui/core/Component.h"
#include "ui/tip/ShowTipManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace fixture {

// A component that records the order its properties arrive in and counts its draws.
class Widget : public ui::Component {
    VORNA_OBJECT(Widget, ui::Component)
public:
    double number = 0;
    int whole = 0;
    unsigned colour = 0;
    bool flag = false;
    std::string label;
    std::vector<std::string> order;
    int draws = 0;
    std::vector<std::string> groupNames;
    std::vector<std::string> groups() const override { return groupNames; }

    void setNumber(double v) { number = v, order.push_back("number"); }
    void setWhole(int v) { whole = v, order.push_back("whole"); }
    void setColour(unsigned v) { colour = v, order.push_back("colour"); }
    void setFlag(bool v) { flag = v, order.push_back("flag"); }
    void setLabel(std::string v) { label = std::move(v), order.push_back("label"); }
    double getNumber() const { return number; }
    int getWhole() const { return whole; }
    unsigned getColour() const { return colour; }
    bool getFlag() const { return flag; }
    std::string getLabel() const { return label; }

protected:
    void onProppertiesUpdate() override {
        Component::onProppertiesUpdate();
        ++draws;
    }
};

// A grouped panel for the toggle and group tests.
class Panel : public Widget {
    VORNA_OBJECT(Panel, Widget)
public:
    std::vector<std::string> groups() const override { return {"panels"}; }
};

// A picture class of an asset module: a w x h square of one colour (16 x 16 when 0 x 0).
class Swatch : public rt::BitmapData {
    VORNA_OBJECT(Swatch, rt::BitmapData)
public:
    Swatch(int w, int h) : rt::BitmapData(w > 0 ? w : 16, h > 0 ? h : 16, true, 0xFF2080C0) {}
};

// A tip that shows its data as a box of a settable size.
class BoxTip : public ui::Component, public ui::ITip {
    VORNA_OBJECT(BoxTip, ui::Component)
public:
    BoxTip() {
        setWidth(120);
        setHeight(40);
    }
    rt::DisplayObject* asDisplayObject() override { return this; }
    rt::Value tipData() const override { return data; }
    void setTipData(rt::Value d) override { data = std::move(d); }
    bool isFollowMouse() const override { return false; }
    void setIsFollowMouse(bool) override {}
    void setDirection(int d) override { direction = d; }
    rt::Value data;
    int direction = -1;
};

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        screen = std::make_unique<rt::HeadlessStage>(1000, 600);
        toplevel::StageReferance::setup(screen->stagePtr());
    }
    // First: a fresh loop, definition space and framework (factory, tips, stage reference).
    rt::test::TestRuntime runtime{{.virtualClock = false}};
    instance::ComponentFactory& factory() { return instance::ComponentFactory::Instance(); }
    template <typename T> std::shared_ptr<T> make(const std::string& style) {
        return std::dynamic_pointer_cast<T>(factory().creatComponentByStylename(style));
    }
    std::unique_ptr<rt::HeadlessStage> screen;
};

} // namespace fixture
