#pragma once
// A container with its own vector drawing, a hit area, a hand cursor and dragging.
#include "runtime/display/container.h"
#include "runtime/display/graphics.h"

namespace rt {

class Sprite : public DisplayObjectContainer {
    VORNA_OBJECT(Sprite, DisplayObjectContainer)
public:
    Sprite();
    ~Sprite() override;
    Graphics& graphics() const { return *graphics_; }
    std::shared_ptr<Graphics> graphicsPtr() const { return graphics_; }

    bool buttonMode() const { return buttonMode_; }
    void setButtonMode(bool v) { buttonMode_ = v; }
    bool useHandCursor() const { return useHandCursor_; }
    void setUseHandCursor(bool v) { useHandCursor_ = v; }
    // Another sprite whose shape takes this sprite's pointer hits.
    std::shared_ptr<Sprite> hitArea() const { return hitArea_.lock(); }
    void setHitArea(std::shared_ptr<Sprite> s) { hitArea_ = s; }

    // Follows the pointer until stopDrag; bounds (in the parent's space) limit x and y.
    void startDrag(bool lockCenter = false, std::optional<RectF> bounds = std::nullopt);
    void stopDrag();
    bool dragging() const;

    std::string cursor() const override { return buttonMode_ && useHandCursor_ ? "hand" : "arrow"; }
    void renderContent(RenderContext& ctx) const override;
    RectF contentBounds(bool includeStrokes) const override;
    bool hitTestContent(PointF local, bool shapeFlag) const override;

private:
    Value startDragValue(Args args);
    Value hitAreaValue() const;
    void setHitAreaValue(Value v);

    std::shared_ptr<Graphics> graphics_;
    bool buttonMode_ = false;
    bool useHandCursor_ = true;
    std::weak_ptr<Sprite> hitArea_;
};

// Timeline clips: numbered frames from 1, each with an optional frame script.
class MovieClip : public Sprite {
    VORNA_OBJECT(MovieClip, Sprite)
public:
    MovieClip();
    ~MovieClip() override;

    int currentFrame() const { return current_; }
    int totalFrames() const { return total_; }
    bool isPlaying() const { return playing_; }
    void setTotalFrames(int n);
    // fn runs each time the clip enters that frame.
    void addFrameScript(int frame, std::function<void(MovieClip&)> fn);
    void gotoAndStop(Value frame);
    void gotoAndPlay(Value frame);
    void play();
    void stop();
    void nextFrame();
    void prevFrame();
    // Labels name frames for goto calls.
    void addFrameLabel(std::string label, int frame);
    // Moves every playing clip one frame on; the frame broadcast calls it before enterFrame.
    static void advanceAll();

protected:
    // Called after the current frame changed (art subclasses swap their children here).
    virtual void frameChanged() {}

private:
    int resolveFrame(const Value& frame) const;
    void enterFrameNumber(int f);

    int current_ = 1;
    int total_ = 1;
    bool playing_ = true;
    std::vector<std::function<void(MovieClip&)>> scripts_;
    std::vector<std::pair<std::string, int>> labels_;
};

} // namespace rt
