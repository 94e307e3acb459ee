#include "runtime/backend/headless/headless_stage.h"

#include "runtime/display/bitmap_data.h"
#include "runtime/loop/event_loop.h"
#include "runtime/platform/runtime.h"
#include "runtime/render/png_writer.h"
#include "runtime/render/renderer.h"

#include <set>

namespace rt {

HeadlessStage::HeadlessStage(int windowWidth, int windowHeight, int contentWidth, int contentHeight)
    : stage_(std::make_shared<Stage>(contentWidth, contentHeight)) {
    stage_->resizeWindow(windowWidth, windowHeight);
    // Takes the primary role only when it is free; the destructor gives it up only if this stage
    // still holds it.
    if (!Stage::primary()) Stage::setPrimary(stage_.get());
}

HeadlessStage::~HeadlessStage() {
    stop();
    if (Stage::primary() == stage_.get()) Stage::setPrimary(nullptr);
}

namespace {
// Frame broadcasts reach every display object, so with several stages running
// only the one started first sends them.
// Per runtime: frame callback ids count from 1 again on each loop.
struct RunningStages : RuntimeService {
    std::set<uint64_t> ids;
};
std::set<uint64_t>& runningFrameIds() {
    return Runtime::current().service<RunningStages>().ids;
}
} // namespace

void HeadlessStage::start() {
    if (frameId_) return;
    auto id = std::make_shared<uint64_t>(0);
    loopSerial_ = EventLoop::instance().serial();
    frameId_ = EventLoop::instance().addFrameCallback([id] {
        auto& ids = runningFrameIds();
        if (!ids.empty() && *ids.begin() == *id) Stage::broadcastFrame();
    });
    *id = frameId_;
    runningFrameIds().insert(frameId_);
}

void HeadlessStage::stop() {
    if (!frameId_) return;
    // A stage that outlived its runtime has nothing left on the loop of the next one.
    if (EventLoop::instance().serial() == loopSerial_) {
        EventLoop::instance().removeFrameCallback(frameId_);
        runningFrameIds().erase(frameId_);
    }
    frameId_ = 0;
}

void HeadlessStage::move(double x, double y, PointerModifiers m) {
    stage_->pointerMove(x, y, m);
}
void HeadlessStage::press(double x, double y, PointerModifiers m) {
    stage_->pointerDown(x, y, m);
}
void HeadlessStage::release(double x, double y, PointerModifiers m) {
    stage_->pointerUp(x, y, m);
}
void HeadlessStage::click(double x, double y, PointerModifiers m) {
    move(x, y, m);
    press(x, y, m);
    release(x, y, m);
}
void HeadlessStage::wheel(double x, double y, int delta, PointerModifiers m) {
    stage_->pointerWheel(x, y, delta, m);
}
void HeadlessStage::key(unsigned keyCode, unsigned charCode, PointerModifiers m) {
    stage_->keyDown(keyCode, charCode, m);
    stage_->keyUp(keyCode, charCode, m);
}

void HeadlessStage::type(const std::string& utf8) {
    // Key events carry the character code of single-byte characters; the text goes as one piece.
    for (unsigned char c : utf8)
        if (c < 0x80) {
            // 'a' becomes key code 65 with character code 97; '7' is 55 for both.
            unsigned code = (c >= 'a' && c <= 'z') ? unsigned(c - 32) : c;
            key(code, c);
        }
    stage_->textInput(utf8);
}

cairo_surface_t* HeadlessStage::render() {
    return renderer_.render(*stage_);
}

uint32_t HeadlessStage::pixel(int x, int y) {
    cairo_surface_t* s = render();
    if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(s) || y >= cairo_image_surface_get_height(s))
        return 0;
    auto* d = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s));
    // The stride counts bytes and may include padding: 4000 bytes make 1000 pixels a row, so (2,
    // 3) is element 3002.
    return unpremultiply(d[size_t(y) * size_t(cairo_image_surface_get_stride(s) / 4) + size_t(x)]);
}

bool HeadlessStage::screenshot(const std::string& path) {
    return render::writePng(render(), path);
}

} // namespace rt
