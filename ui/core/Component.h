#pragma once
// The base of every styled control: a logical size the control lays itself out to, a
// change cycle that collects property changes and draws once per batch, and the tip
// properties through which any control gets a hover tip.
#include "runtime/display/bitmap_data.h"
#include "runtime/display/sprite.h"
#include "ui/tip/TipInterfaces.h"
#include "utils/Disposeable.h"

#include <optional>
#include <string>
#include <vector>

namespace ui {

class Component : public rt::Sprite, public Disposeable, public ITipedDisplay {
    VORNA_OBJECT(Component, rt::Sprite)
public:
    static constexpr const char* P_width = "width";
    static constexpr const char* P_height = "height";
    static constexpr const char* P_tipData = "tipData";
    static constexpr const char* P_tipDirction = "tipDirction";
    static constexpr const char* P_tipGap = "tipGap";
    static constexpr const char* P_tipStyle = "tipStyle";

    Component();
    ~Component() override;

    // Change cycle.
    void beginChanges() { ++changeCount_; }
    void commitChanges();
    // Applies the recorded changes now.
    void draw();
    // Records a changed key (none: just invalidates) and draws unless a bracket is open.
    void onPropertiesChanged(const std::string& key = {});
    bool changed(const std::string& key) const;
    const std::vector<std::string>& changedKeys() const { return changedKeys_; }

    // Logical size: what the control lays itself out to, not its drawn bounds.
    double width() const { return width_; }
    void setWidth(double w);
    double height() const { return height_; }
    void setHeight(double h);
    double displayWidth() const { return rt::DisplayObject::width(); }
    double displayHeight() const { return rt::DisplayObject::height(); }

    // Positions are made whole, halves upward; the first values are remembered.
    void setX(double v);
    void setY(double v);
    void move(double x, double y);
    std::optional<rt::Point> initialPosition() const;

    int id = -1;
    std::string stylename;
    bool isAddToPool = false;
    bool isDie() const { return isDie_; }
    bool disabled() const { return disabled_; }
    void setDisabled(bool on);
    virtual std::vector<std::string> groups() const { return {}; }

    // Tips.
    rt::Value tipData() const override { return tipData_; }
    void setTipData(rt::Value v);
    std::string tipStyle() const override { return tipStyle_; }
    void setTipStyle(std::string s);
    std::string tipDirctions() const override { return tipDirctions_; }
    void setTipDirctions(std::string s);
    int tipGapV() const override { return tipGapV_; }
    void setTipGapV(int v);
    int tipGapH() const override { return tipGapH_; }
    void setTipGapH(int v);
    bool isFollowMouse() const override { return isFollowMouse_; }
    void setIsFollowMouse(bool on) { isFollowMouse_ = on; }
    rt::Point startPoint() const override { return startPoint_; }
    void setStartPoint(rt::Point p) { startPoint_ = p; }
    rt::DisplayObject* asDisplayObject() override { return this; }

    rt::Point getMousePosition() const { return {mouseX(), mouseY()}; }
    // The control drawn into transparent bitmap data of its logical size; kept until refreshed.
    std::shared_ptr<rt::BitmapData> getBitmapdata(bool refresh = false);
    void removeFromParent(bool dispose = false);
    void dispose() override;

protected:
    // Hooks, in the order the cycle uses them.
    virtual void init() { addChildren(); }
    virtual void onProppertiesUpdate();
    virtual void addChildren() {}
    virtual void addTopChildren() {}
    virtual void onPosChanged() {}
    // Adds, or moves to the top, a child that must keep its place in the stacking order.
    void keepOnTop(const rt::DisplayObjectPtr& child);

    double width_ = 0;
    double height_ = 0;

private:
    void invalidate();
    rt::Value startPointValue() const;
    void setStartPointValue(rt::Value v);
    rt::Value snapshotValue(bool refresh) { return rt::Value(rt::ObjectPtr(getBitmapdata(refresh))); }
    double xValue() const { return x(); }
    double yValue() const { return y(); }

    int changeCount_ = 0;
    std::vector<std::string> changedKeys_;
    bool isDie_ = false;
    bool disabled_ = false;
    rt::Value tipData_;
    std::string tipStyle_;
    std::string tipDirctions_;
    int tipGapV_ = 0;
    int tipGapH_ = 0;
    bool isFollowMouse_ = true;
    rt::Point startPoint_;
    std::optional<double> initialX_, initialY_;
    std::shared_ptr<rt::BitmapData> snapshot_;
    bool initialised_ = false;
};
using ComponentPtr = std::shared_ptr<Component>;

} // namespace ui
