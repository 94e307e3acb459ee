// The gallery's live controls page in a desktop window on a real (virtual) X server: the
// gallery finds the desktop backend from its own build location, and pointer input from
// the X server hovers, presses and drags its controls.
#include "runtime/backend/headless/headless_stage.h"
#include "runtime/loop/event_loop.h"
#include "runtime/platform/desktop_backend_loader.h"
#include "runtime/platform/platform.h"
#include "tools/gallery/controls_page.h"
#include "tools/gallery/tests/x_pointer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

rt::EventLoop& loop() {
    return rt::EventLoop::instance();
}

// Pointer input at stage positions, sent through the X server as a user's arrives.
class XPointer {
public:
    explicit XPointer(rt::NativeWindow& window) : window_(window) {}
    bool ready() const { return gallery::test::xPointerReady(); }
    void moveTo(rt::PointF stagePoint) {
        rt::Rectangle frame = window_.bounds(), area = window_.stageArea();
        gallery::test::xMoveTo(int(frame.x + area.x + stagePoint.x), int(frame.y + area.y + stagePoint.y));
    }
    void button(bool down) { gallery::test::xButton(down); }

private:
    rt::NativeWindow& window_;
};

rt::PointF centreOf(const rt::DisplayObject& o) {
    return o.localToGlobal({o.width() / 2 / o.scaleX(), o.height() / 2 / o.scaleY()});
}

TEST(GalleryWindow, ControlsFollowRealPointerInput) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display named";
    rt::RuntimeOptions options;
    rt::Platform::instance().installHeadless(options);
    rt::HeadlessStage screen(gallery::CONTROLS_PAGE_WIDTH, gallery::CONTROLS_PAGE_HEIGHT,
                             gallery::CONTROLS_PAGE_WIDTH, gallery::CONTROLS_PAGE_HEIGHT);
    rt::Stage::setPrimary(&screen.stage());
    ASSERT_TRUE(rt::loadDesktopBackend(options)) << "backend looked for at " << rt::desktopBackendPath();
    gallery::ControlsPage page = gallery::buildControlsPage(screen.stagePtr(), gallery::PageMode::Live);
    screen.start();
    rt::NativeWindow& window = *rt::Platform::instance().window();
    window.setVisible(true);
    window.activate();
    ASSERT_TRUE(loop().runUntil([&] { return window.visible() && window.stageArea().width > 0; }, 10000));
    loop().runUntil([] { return false; }, 700); // mapped, placed, the fade-in over
    XPointer pointer(window);
    ASSERT_TRUE(pointer.ready());

    auto& button = *page.buttons[0];
    int clicks = 0, lockedClicks = 0;
    button.addEventListener("click", [&](rt::Event&) { ++clicks; });
    page.buttons[3]->addEventListener("click", [&](rt::Event&) { ++lockedClicks; });
    auto frameBecomes = [&](int frame) { return loop().runUntil([&] { return button.currentFrame() == frame; }, 5000); };

    // Over, down, up (over again), out: the four pointer-state frames.
    pointer.moveTo(centreOf(button));
    EXPECT_TRUE(frameBecomes(2));
    pointer.button(true);
    EXPECT_TRUE(frameBecomes(3));
    pointer.button(false);
    EXPECT_TRUE(frameBecomes(2));
    EXPECT_TRUE(loop().runUntil([&] { return clicks == 1; }, 5000));
    pointer.moveTo({20, 460});
    EXPECT_TRUE(frameBecomes(1));

    // The locked one takes no press.
    pointer.moveTo(centreOf(*page.buttons[3]));
    pointer.button(true);
    pointer.button(false);
    loop().runUntil([] { return false; }, 300);
    EXPECT_EQ(lockedClicks, 0);

    // Dragged by its move area (the top 50 pixels) and left where it was let go.
    const double x0 = page.window->x(), y0 = page.window->y();
    rt::PointF grip = page.window->localToGlobal({200, 20});
    pointer.moveTo(grip);
    loop().runUntil([] { return false; }, 100);
    pointer.button(true);
    loop().runUntil([] { return false; }, 100);
    for (int step = 1; step <= 4; ++step) {
        pointer.moveTo({grip.x + 10 * step, grip.y + 8 * step});
        loop().runUntil([] { return false; }, 50);
    }
    EXPECT_TRUE(loop().runUntil([&] { return page.window->x() == x0 + 40 && page.window->y() == y0 + 32; }, 5000))
        << page.window->x() - x0 << ", " << page.window->y() - y0;
    pointer.button(false);
    pointer.moveTo({20, 460});
    loop().runUntil([] { return false; }, 200);
    EXPECT_EQ(page.window->x(), x0 + 40);
    EXPECT_EQ(page.window->y(), y0 + 32);
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    int status = RUN_ALL_TESTS();
    // The framework's singletons and the window live until the process ends, as in the gallery.
    std::fflush(nullptr);
    std::_Exit(status);
}
