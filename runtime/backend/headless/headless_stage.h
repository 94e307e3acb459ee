#pragma once
// The headless backend's stage: a simulated window of a given size, scripted
// pointer and keyboard input, frames on the event loop, PNG output.
#include "runtime/display/stage.h"
#include "runtime/render/stage_renderer.h"

#include <cairo.h>

#include <memory>
#include <string>

namespace rt {

class HeadlessStage {
public:
    // A window of windowWidth x windowHeight showing a stage authored at content size.
    HeadlessStage(int windowWidth, int windowHeight, int contentWidth = 1000, int contentHeight = 600);
    ~HeadlessStage();
    HeadlessStage(const HeadlessStage&) = delete;
    HeadlessStage& operator=(const HeadlessStage&) = delete;

    Stage& stage() const { return *stage_; }
    std::shared_ptr<Stage> stagePtr() const { return stage_; }

    // Frames: every EventLoop frame tick broadcasts enterFrame and exitFrame.
    void start();
    void stop();
    bool running() const { return frameId_ != 0; }

    void resize(int w, int h) { stage_->resizeWindow(w, h); }
    // Input in window pixels.
    void move(double x, double y, PointerModifiers m = {});
    void press(double x, double y, PointerModifiers m = {});
    void release(double x, double y, PointerModifiers m = {});
    // Move, press and release at one point.
    void click(double x, double y, PointerModifiers m = {});
    void wheel(double x, double y, int delta, PointerModifiers m = {});
    void key(unsigned keyCode, unsigned charCode = 0, PointerModifiers m = {});
    // Key events for each character, then the text for the focused object.
    void type(const std::string& utf8);

    // The current picture; only what changed since the last call is redrawn. Owned by this object.
    cairo_surface_t* render();
    const render::StageRenderer& renderer() const { return renderer_; }
    uint32_t pixel(int x, int y); // 0xAARRGGBB, unpremultiplied
    bool screenshot(const std::string& path);

private:
    std::shared_ptr<Stage> stage_;
    uint64_t frameId_ = 0;
    uint64_t loopSerial_ = 0; // the loop the frame callback is on
    render::StageRenderer renderer_;
};

} // namespace rt
