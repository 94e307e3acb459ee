#pragma once
// What the tip manager needs of tip targets and tip objects, whatever their class.
#include "runtime/core/value.h"
#include "runtime/geom/point.h"

#include <string>

namespace rt {
class DisplayObject;
}

namespace ui {

class ITipedDisplay {
public:
    static constexpr const char* NAME = "com.brelwick.ui.tip.ITipedDisplay";
    virtual ~ITipedDisplay() = default;
    virtual rt::DisplayObject* asDisplayObject() = 0;
    virtual std::string tipStyle() const = 0;
    virtual rt::Value tipData() const = 0;
    virtual std::string tipDirctions() const = 0;
    virtual int tipGapV() const = 0;
    virtual int tipGapH() const = 0;
    virtual bool isFollowMouse() const = 0;
    virtual rt::Point startPoint() const = 0;
};

class ITransformableTipedDisplay : public ITipedDisplay {
public:
    virtual int tipWidth() const = 0;
    virtual int tipHeight() const = 0;
};

class ITip {
public:
    static constexpr const char* NAME = "com.brelwick.ui.tip.ITip";
    virtual ~ITip() = default;
    virtual rt::DisplayObject* asDisplayObject() = 0;
    virtual rt::Value tipData() const = 0;
    virtual void setTipData(rt::Value data) = 0;
    virtual bool isFollowMouse() const = 0;
    virtual void setIsFollowMouse(bool on) = 0;
    // One shared tip object per style (the default), or one per target.
    virtual bool isSingleToneTip() const { return singleToneTip_; }
    virtual void setIsSingleToneTip(bool on) { singleToneTip_ = on; }
    // The side it is shown on, so that it can point at the control.
    virtual void setDirection(int direction) = 0;

private:
    bool singleToneTip_ = true;
};

class ITransformableTip : public ITip {
public:
    virtual void setTipWidth(int w) = 0;
    virtual void setTipHeight(int h) = 0;
};

} // namespace ui
