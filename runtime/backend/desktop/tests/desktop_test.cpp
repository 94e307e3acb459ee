// The desktop backend on a real (virtual) X server: the window shows the stage and
// feeds it real input, the web view announces navigations, sounds play and loop.
// Before the toolkit headers: one of them defines `restrict` as a macro.
#include "runtime/text/text_field.h"

#include "runtime/backend/desktop/desktop_backend.h"
#include "runtime/backend/desktop/gst_sound_player.h"
#include "runtime/backend/desktop/key_codes.h"
#include "runtime/backend/desktop/tests/x_input.h"
#include "runtime/backend/desktop/webkit_view.h"
#include "runtime/display/sprite.h"
#include "runtime/loop/event_loop.h"
#include "runtime/platform/platform.h"
#include "runtime/tests/support/http_test_server.h"

#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace rt {
namespace {

// Window, web and sound events are delivered only while this loop runs, so the tests wait with
// runUntil instead of sleeping. A condition that stays false makes it run for the full time given.
EventLoop& loop() {
    return EventLoop::instance();
}

// 0xRRGGBB of a pixel of a pixbuf.
uint32_t rgbAt(GdkPixbuf* pb, int x, int y) {
    // A missing picture or a point outside it gives a value with its top byte set, which no 24-bit
    // colour can equal, so the comparison fails instead of reading out of bounds.
    if (!pb || x < 0 || y < 0 || x >= gdk_pixbuf_get_width(pb) || y >= gdk_pixbuf_get_height(pb))
        return 0xDEADBEEF;
    // Rows may be padded and pixels may have 3 or 4 channels, so both steps come from the pixbuf.
    // A fourth channel is ignored.
    const guchar* p =
        gdk_pixbuf_get_pixels(pb) + y * gdk_pixbuf_get_rowstride(pb) + x * gdk_pixbuf_get_n_channels(pb);
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

// What the X server shows at the stage area, read from the root window: a screenshot.
GdkPixbuf* screenshotOfStage(GtkStageWindow& win) {
    // Reading the root window at the area's screen position catches whatever lies on top of the
    // stage, such as a web view, which the drawing area's own content would not show. The caller
    // owns the returned pixbuf and must unref it.
    GdkWindow* area = gtk_widget_get_window(win.drawingArea());
    int ox = 0, oy = 0;
    gdk_window_get_origin(area, &ox, &oy);
    return gdk_pixbuf_get_from_window(gdk_get_default_root_window(), ox, oy,
                                      gtk_widget_get_allocated_width(win.drawingArea()),
                                      gtk_widget_get_allocated_height(win.drawingArea()));
}

std::string outputPath(const char* name) {
    auto dir = std::filesystem::path(VORNA_BINARY_DIR) / "desktop-screens";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// Installs the backend once for the whole suite, so the tests share one window and one stage. A
// test that changes the size or adds children has to put things back for the next one.
class Desktop : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!installDesktopBackend(RuntimeOptions{})) {
            skipWhy() = "no display could be opened (DISPLAY='" +
                        std::string(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") + "')";
            return;
        }
        // The window starts hidden; SetUp waits until it is really on the screen.
        desktopWindow()->activate();
    }
    static void TearDownTestSuite() { uninstallDesktopBackend(); }
    // A static inside a function gives the suite setup and every test the same string. Empty means
    // that the backend is installed.
    static std::string& skipWhy() {
        static std::string why;
        return why;
    }
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running, so tests never touch a window that
        // does not exist.
        if (!skipWhy().empty()) {
            std::printf("desktop tests skipped: %s\n", skipWhy().c_str());
            GTEST_SKIP() << skipWhy();
        }
        win = desktopWindow();
        // The X server maps the window some time after activate(). Coordinates and screenshots
        // mean nothing before that.
        ASSERT_TRUE(
            loop().runUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(win->gtkWindow())); }, 10000));
    }
    // Runs the loop until the window has painted the stage as it is now.
    void waitPainted() {
        // Equal versions mean that the last picture was rendered from the stage's present state.
        ASSERT_TRUE(
            loop().runUntil([&] { return win->paintedVersion() == win->stage().renderVersion(); }, 5000));
        // One more round so the X server has the painted frame.
        loop().runUntil([] { return false; }, 100);
    }
    GdkWindow* areaWindow() const { return gtk_widget_get_window(win->drawingArea()); }

    std::shared_ptr<GtkStageWindow> win;
};

// Checks code and character side by side, since they differ on purpose: "!" reports the key of
// digit 1 (49) but types "!", and "ö" types a character while having no code. The key name in the
// message tells which row failed.
TEST(DesktopKeys, KeyValuesBecomeClassicKeyCodes) {
    struct Case {
        unsigned keyval, code, ch;
    } cases[] = {
        {GDK_KEY_a, 65, 'a'},          {GDK_KEY_Z, 90, 'Z'},      {GDK_KEY_0, 48, '0'},
        {GDK_KEY_9, 57, '9'},          {GDK_KEY_Return, 13, 13},  {GDK_KEY_KP_Enter, 13, 13},
        {GDK_KEY_Escape, 27, 27},      {GDK_KEY_BackSpace, 8, 8}, {GDK_KEY_Tab, 9, 9},
        {GDK_KEY_Left, 37, 0},         {GDK_KEY_Up, 38, 0},       {GDK_KEY_Right, 39, 0},
        {GDK_KEY_Down, 40, 0},         {GDK_KEY_Shift_L, 16, 0},  {GDK_KEY_Control_R, 17, 0},
        {GDK_KEY_Alt_L, 18, 0},        {GDK_KEY_F1, 112, 0},      {GDK_KEY_F12, 123, 0},
        {GDK_KEY_Delete, 46, 127},     {GDK_KEY_space, 32, ' '},  {GDK_KEY_exclam, 49, '!'},
        {GDK_KEY_odiaeresis, 0, 0xF6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keyCodeFor(c.keyval), c.code) << gdk_keyval_name(c.keyval);
        EXPECT_EQ(charCodeFor(c.keyval), c.ch) << gdk_keyval_name(c.keyval);
    }
}

TEST_F(Desktop, WindowShowsTheStageAndFeedsItInput) {
    Stage& stage = win->stage();
    EXPECT_EQ(stage.windowWidth(), 1000);
    EXPECT_EQ(stage.windowHeight(), 600);
    Rectangle area = win->stageArea();
    EXPECT_EQ(area.width, 1000);
    EXPECT_EQ(area.height, 600);
    Rectangle b = win->bounds();
    EXPECT_GE(b.width, 1000);
    EXPECT_GE(b.height, 600);
    EXPECT_EQ(win->screenBounds().width, 1280);
    EXPECT_FALSE(win->visibleScreenBounds().isEmpty());

    auto red = std::make_shared<Sprite>();
    red->graphics().beginFill(0xFF0000);
    red->graphics().drawRect(100, 100, 200, 100);
    red->setButtonMode(true);
    stage.addChild(red);
    waitPainted();
    uint64_t renders = win->renders();

    // The drawing area's own window and the X server's screen both show the sprite.
    GdkPixbuf* own = gdk_pixbuf_get_from_window(areaWindow(), 0, 0, 1000, 600);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(rgbAt(own, 150, 150), 0xFF0000u);
    EXPECT_EQ(rgbAt(own, 50, 50), 0xFFFFFFu);
    g_object_unref(own);
    GdkPixbuf* shot = screenshotOfStage(*win);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(rgbAt(shot, 299, 199), 0xFF0000u);
    EXPECT_EQ(rgbAt(shot, 301, 150), 0xFFFFFFu);
    gdk_pixbuf_save(shot, outputPath("stage.png").c_str(), "png", nullptr, nullptr);
    g_object_unref(shot);

    // Nothing changed: frames go by without a new picture.
    loop().runUntil([] { return false; }, 200);
    EXPECT_EQ(win->renders(), renders);

    // Real pointer events through the X server.
    int clicks = 0;
    PointF at;
    ListenerGroup listeners;
    listeners += red->addEventListener(MouseEvent::CLICK, [&](Event& e) {
        ++clicks;
        auto& m = static_cast<MouseEvent&>(e);
        at = {m.stageX, m.stageY};
    });
    test::xClick(areaWindow(), 50, 50);
    test::xClick(areaWindow(), 150, 160);
    ASSERT_TRUE(loop().runUntil([&] { return clicks > 0; }, 5000));
    loop().runUntil([] { return false; }, 100);
    EXPECT_EQ(clicks, 1);
    EXPECT_DOUBLE_EQ(at.x, 150);
    EXPECT_DOUBLE_EQ(at.y, 160);
    EXPECT_EQ(win->cursorName(), "pointer");

    // Keys: classic codes from real key events, and the text they type to the focus.
    std::vector<std::pair<unsigned, unsigned>> downs;
    listeners += stage.addEventListener(KeyboardEvent::KEY_DOWN, [&](Event& e) {
        auto& k = static_cast<KeyboardEvent&>(e);
        downs.push_back({k.keyCode, k.charCode});
    });
    auto field = std::make_shared<TextField>();
    field->setType("input");
    stage.addChild(field);
    stage.setFocus(field);
    for (unsigned kv : {GDK_KEY_h, GDK_KEY_i, GDK_KEY_Return, GDK_KEY_Left, GDK_KEY_F5})
        test::xKey(kv);
    ASSERT_TRUE(loop().runUntil([&] { return downs.size() >= 5; }, 5000));
    std::vector<std::pair<unsigned, unsigned>> want = {{72, 'h'}, {73, 'i'}, {13, 13}, {37, 0}, {116, 0}};
    EXPECT_EQ(downs, want);
    EXPECT_EQ(field->text(), "hi");
    // Over editable text the pointer is a text cursor.
    field->setX(400);
    field->setY(300);
    field->setWidth(200);
    field->setHeight(24);
    test::xClick(areaWindow(), 450, 310);
    ASSERT_TRUE(loop().runUntil([&] { return win->cursorName() == "text"; }, 5000)) << win->cursorName();

    // A resize of the window reaches the stage and the window's listeners.
    int resizes = 0;
    listeners += win->addEventListener(Event::RESIZE, [&](Event&) { ++resizes; });
    gtk_window_resize(win->gtkWindow(), 1100, 700);
    ASSERT_TRUE(
        loop().runUntil([&] { return stage.windowWidth() == 1100 && stage.windowHeight() == 700; }, 5000));
    EXPECT_GE(resizes, 1);
    EXPECT_EQ(win->stageArea().width, 1100);
    waitPainted();
    // The design size is the least the game's layout holds: a smaller size is not taken.
    gtk_window_resize(win->gtkWindow(), 800, 500);
    ASSERT_TRUE(loop().runUntil([&] { return stage.windowWidth() == 1000; }, 5000));
    loop().runUntil([] { return false; }, 200);
    EXPECT_EQ(stage.windowWidth(), 1000);
    EXPECT_EQ(stage.windowHeight(), 600);

    // Bounds in screen pixels; without a window manager the frame is the window itself.
    win->setBounds(Rectangle(50, 60, 1100, 650));
    ASSERT_TRUE(loop().runUntil(
        [&] {
            Rectangle r = win->bounds();
            return r.x == 50 && r.y == 60 && r.width == 1100 && r.height == 650;
        },
        5000));
    ASSERT_TRUE(loop().runUntil([&] { return stage.windowWidth() == 1100; }, 5000));
    EXPECT_EQ(win->stageArea().height, 650);
    // Asked smaller than that, the window keeps the least size about the asked middle.
    win->setBounds(Rectangle(200, 150, 800, 500));
    ASSERT_TRUE(loop().runUntil(
        [&] {
            Rectangle r = win->bounds();
            return r.x == 100 && r.y == 100 && r.width == 1000 && r.height == 600;
        },
        5000));
    EXPECT_EQ(gtk_window_get_title(win->gtkWindow()), std::string("Vorna"));

    // Another window taking the focus makes the stage inactive, and back.
    GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_move(GTK_WINDOW(other), 1000, 700);
    gtk_widget_show(other);
    gtk_window_present(GTK_WINDOW(other));
    EXPECT_TRUE(loop().runUntil([&] { return !stage.active(); }, 5000));
    gtk_widget_destroy(other);
    win->activate();
    EXPECT_TRUE(loop().runUntil([&] { return stage.active(); }, 5000));

    win->setBounds(Rectangle(0, 0, 1000, 600));
    ASSERT_TRUE(loop().runUntil([&] { return stage.windowWidth() == 1000; }, 5000));
    stage.removeChild(red);
    stage.removeChild(field);
}

TEST_F(Desktop, GlibTimeoutsRunInsideTheEventLoop) {
    // The loop's own wait is up to a second; GLib's 20 ms timeout must shorten it.
    int ticks = 0;
    // The comma expression counts the tick and then returns G_SOURCE_CONTINUE, which keeps the
    // timeout alive until it is removed.
    guint tick = g_timeout_add(
        20, [](gpointer n) -> gboolean { return ++*static_cast<int*>(n), G_SOURCE_CONTINUE; }, &ticks);
    g_timeout_add(
        300, [](gpointer) -> gboolean { return EventLoop::instance().quit(), G_SOURCE_REMOVE; }, nullptr);
    bool timerRan = false;
    // A timer of the loop itself runs alongside, to show that serving GLib does not hold up the
    // loop's own work.
    loop().callLater(100, [&] { timerRan = true; });
    loop().run();
    // The timeout writes to the local counter, so it has to be removed before the function
    // returns.
    g_source_remove(tick);
    EXPECT_TRUE(timerRan);
    // 300 ms hold about 15 ticks of 20 ms. The lower limit leaves room for a slow machine but
    // would catch ticks that come only when the loop wakes by itself; the upper one catches a
    // timeout that fires too often.
    EXPECT_GE(ticks, 4);
    EXPECT_LE(ticks, 16);
}

// The lists of announced and committed addresses are compared as a whole, so order and number
// count as well as the addresses. The cases share one view: each builds on the page the previous
// one left.
TEST_F(Desktop, WebViewAnnouncesEveryNavigationAndHonoursCancelling) {
    test::HttpTestServer server;
    const char* page = "<html><body style='margin:0;background:#00a0ff'><h1>Welcome</h1></body></html>";
    server.route("/start", {.status = 302, .headers = {{"Location", "/page"}}, .body = "moved"});
    server.route("/page", {.headers = {{"Content-Type", "text/html"}}, .body = page});
    server.route("/to-blocked", {.status = 302, .headers = {{"Location", "/blocked"}}, .body = "moved"});
    server.route("/blocked", {.headers = {{"Content-Type", "text/html"}}, .body = page});
    server.route("/jumper", {.headers = {{"Content-Type", "text/html"}},
                             .body = "<html><body><script>location.href='/landing';</script></body></html>"});
    server.route("/landing", {.headers = {{"Content-Type", "text/html"}}, .body = page});

    auto view = std::dynamic_pointer_cast<WebKitView>(Platform::instance().createWebView());
    ASSERT_TRUE(view);
    // The view covers x 100 to 900 and y 100 to 500 of the stage area; the pixel checks below are
    // chosen from these edges.
    view->setViewPort(Rectangle(100, 100, 800, 400));
    view->setAttached(true);
    std::vector<std::string> changing, changed, errors;
    ListenerGroup listeners;
    listeners += view->addEventListener(Event::LOCATION_CHANGING, [&](Event& e) {
        auto& l = static_cast<LocationChangeEvent&>(e);
        changing.push_back(l.location);
        // Cancels by address, so the direct request and the redirect to the same page are both
        // stopped by one listener.
        if (l.location.find("/blocked") != std::string::npos) e.preventDefault();
    });
    listeners += view->addEventListener(Event::LOCATION_CHANGE, [&](Event& e) {
        changed.push_back(static_cast<LocationChangeEvent&>(e).location);
    });
    listeners += view->addEventListener(
        ErrorEvent::ERROR, [&](Event& e) { errors.push_back(static_cast<ErrorEvent&>(e).text); });

    // A redirect: both addresses are announced, the page it lands on is committed.
    view->loadURL(server.url("/start"));
    // An error also ends the wait, so a failed load is reported below at once. Only complete
    // silence counts as WebKit being unable to run here, and skips the test.
    if (!loop().runUntil([&] { return !changed.empty() || !errors.empty(); }, 30000)) {
        std::printf("web view skipped: WebKit did not load a loopback page in 30 s\n");
        GTEST_SKIP() << "WebKit did not start";
    }
    // The message is evaluated only when the check fails, and then the list has an entry to read.
    ASSERT_TRUE(errors.empty()) << errors[0];
    EXPECT_EQ(changing, (std::vector<std::string>{server.url("/start"), server.url("/page")}));
    EXPECT_EQ(changed, (std::vector<std::string>{server.url("/page")}));
    EXPECT_EQ(view->location(), server.url("/page"));

    // The page is shown over the stage at its view port.
    ASSERT_TRUE(loop().runUntil([&] { return !webkit_web_view_is_loading(view->view()); }, 10000));
    // Each poll releases the previous screenshot and takes a new one. The last stays in this
    // variable, so it can be saved and examined whether or not the colour appeared.
    GdkPixbuf* shot = nullptr;
    bool painted = loop().runUntil(
        [&] {
            if (shot) g_object_unref(shot);
            shot = screenshotOfStage(*win);
            // Near the lower right corner of the view and clear of the heading, so the page's
            // background colour must show here.
            return rgbAt(shot, 880, 480) == 0x00a0ffu;
        },
        10000);
    gdk_pixbuf_save(shot, outputPath("web_view.png").c_str(), "png", nullptr, nullptr);
    EXPECT_TRUE(painted) << std::hex << rgbAt(shot, 880, 480);
    EXPECT_EQ(rgbAt(shot, 50, 50), 0xFFFFFFu); // the stage around it
    EXPECT_EQ(rgbAt(shot, 950, 550), 0xFFFFFFu);
    g_object_unref(shot);

    // A cancelled navigation never reaches the server and leaves the page as it was.
    changing.clear();
    changed.clear();
    view->loadURL(server.url("/blocked"));
    // The announcement comes before the decision takes effect, so the half second after it gives a
    // navigation that was not stopped time to commit.
    ASSERT_TRUE(loop().runUntil([&] { return !changing.empty(); }, 10000));
    loop().runUntil([] { return false; }, 500);
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(view->location(), server.url("/page"));
    // Also when it is the hop a redirect asks for.
    changing.clear();
    view->loadURL(server.url("/to-blocked"));
    // The first announcement is let through and the server answers with the redirect; the second
    // is the one that is cancelled.
    ASSERT_TRUE(loop().runUntil([&] { return changing.size() >= 2; }, 10000));
    loop().runUntil([] { return false; }, 500);
    EXPECT_EQ(changing, (std::vector<std::string>{server.url("/to-blocked"), server.url("/blocked")}));
    EXPECT_TRUE(changed.empty());
    EXPECT_TRUE(errors.empty()) << errors[0];
    EXPECT_EQ(view->location(), server.url("/page"));
    // The server's own log proves that cancelling happened before any request went out, which the
    // view's events alone cannot show.
    for (auto& r : server.requests())
        EXPECT_NE(r.path, "/blocked");

    // Navigations the page starts itself are announced too.
    changing.clear();
    changed.clear();
    view->loadURL(server.url("/jumper"));
    // The page commits first and its script then moves on, so two commits are expected from one
    // loadURL.
    ASSERT_TRUE(loop().runUntil([&] { return changed.size() >= 2; }, 10000));
    EXPECT_EQ(changing, (std::vector<std::string>{server.url("/jumper"), server.url("/landing")}));
    EXPECT_EQ(changed, (std::vector<std::string>{server.url("/jumper"), server.url("/landing")}));

    // A page that cannot be reached is an error.
    server.stop();
    view->loadURL(server.url("/page"));
    ASSERT_TRUE(loop().runUntil([&] { return !errors.empty(); }, 10000));
    EXPECT_NE(errors[0].find("/page"), std::string::npos) << errors[0];

    view->dispose();
    // Disposing releases the WebKit widget at once, while the object itself stays valid and can
    // still be asked for its state.
    EXPECT_EQ(view->view(), nullptr);
    EXPECT_TRUE(view->disposed());
}

// A mono 16-bit WAV of `ms` milliseconds of a quiet tone.
BytesPtr wav(int ms) {
    // Two bytes per sample: 200 ms give 1600 samples and 3200 data bytes, and with the 44-byte
    // header a file of 3244 bytes.
    const uint32_t rate = 8000, samples = rate * uint32_t(ms) / 1000, dataBytes = samples * 2;
    std::vector<uint8_t> b(44 + dataBytes);
    // Writes the lowest n bytes of v, least significant first, as WAV requires: 8000 (0x1F40) in 4
    // bytes becomes 40 1F 00 00.
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    std::memcpy(&b[0], "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file, hence 44 - 8 = 36 plus the data.
    put(4, 36 + dataBytes, 4);
    std::memcpy(&b[8], "WAVEfmt ", 8);
    put(16, 16, 4);
    put(20, 1, 2); // PCM
    put(22, 1, 2); // mono
    put(24, rate, 4);
    put(28, rate * 2, 4);
    put(32, 2, 2);
    put(34, 16, 2);
    std::memcpy(&b[36], "data", 4);
    put(40, dataBytes, 4);
    // The sign flips every 8 samples, so a full wave takes 16 and the tone is 8000 / 16 = 500 Hz.
    // The casts turn -300 into its two's complement 0xFED4 before it is written.
    for (uint32_t i = 0; i < samples; ++i)
        put(44 + 2 * size_t(i), uint16_t(int16_t((i / 8) % 2 ? 300 : -300)), 2);
    return std::make_shared<ByteArray>(std::move(b));
}

// Uses a player of its own, so its counts of running and failed plays start at zero.
TEST_F(Desktop, SoundsPlayLoopAndStop) {
    GstSoundPlayer player;
    if (!gst_element_factory_find("wavparse")) GTEST_SKIP() << "no WAV decoder";
    // Two loops of 200 ms: done after the third play, not before.
    bool done = false;
    auto t0 = std::chrono::steady_clock::now();
    // A loop count of 2 means two repeats after the first pass, 3 x 200 = 600 ms in all. The limit
    // of 550 below allows for some timing slack but not for a missing pass, which would end near
    // 400.
    uint64_t id = player.start({"app:/sounds/tone.wav", wav(200)}, 0, 2, 0.2, [&] { done = true; });
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(loop().runUntil([&] { return done; }, 10000));
    double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_GE(took, 550) << "the loops were not played";
    EXPECT_EQ(player.playing(), 0u);

    // Started late into a long sound and stopped: no completion.
    bool ended = false;
    id = player.start({"app:/sounds/long.wav", wav(3000)}, 1000, 0, 1, [&] { ended = true; });
    ASSERT_NE(id, 0u);
    // Positions are measured from the beginning of the sound, so a play started at 1000 ms passes
    // 1100 after about a tenth of a second.
    ASSERT_TRUE(loop().runUntil([&] { return player.position(id) >= 1100; }, 5000)) << player.position(id);
    player.setVolume(id, 0.5);
    player.stop(id);
    // Gives a completion wrongly caused by stop() time to arrive.
    loop().runUntil([] { return false; }, 300);
    EXPECT_FALSE(ended);
    // A stopped play is no longer known under its id, and -1 is the answer for that.
    EXPECT_EQ(player.position(id), -1);

    // Without loaded bytes the player reads the address itself.
    test::HttpTestServer server;
    BytesPtr tone = wav(100);
    server.route("/tone.wav",
                 {.headers = {{"Content-Type", "audio/wav"}},
                  .body = std::string(reinterpret_cast<const char*>(tone->data()), tone->size())});
    done = false;
    // Null bytes make the player fetch the address, which the server's request list confirms
    // below.
    ASSERT_NE(player.start({server.url("/tone.wav"), nullptr}, 0, 0, 1, [&] { done = true; }), 0u);
    ASSERT_TRUE(loop().runUntil([&] { return done; }, 10000));
    EXPECT_EQ(server.requests().at(0).path, "/tone.wav");
    EXPECT_EQ(player.failures(), 0u);
    server.route("/noise.wav", {.body = "this is not a sound"});
    done = false;
    ASSERT_NE(player.start({server.url("/noise.wav"), nullptr}, 0, 0, 1, [&] { done = true; }), 0u);
    // A sound that cannot be decoded still completes, so whoever waits for it is not left hanging;
    // only the failure count tells it from a normal end.
    ASSERT_TRUE(loop().runUntil([&] { return done; }, 10000));
    EXPECT_EQ(player.failures(), 1u);

    // Nothing to play from.
    EXPECT_EQ(player.start({"ftp://127.0.0.1/x.mp3", nullptr}, 0, 0, 1, {}), 0u);
}

} // namespace
} // namespace rt

namespace rt {
namespace {

TEST_F(Desktop, ASimulatedPhoneShowsItsWholeScreenScaledDownAndTakesClicksInItsUnits) {
    // Under the tests' 1280 x 800 screen a 1600 x 720 phone cannot be shown at full size.
    // The suite's window steps aside so the clicks reach the phone's.
    win->setVisible(false);
    struct ShowAgain {
        GtkStageWindow& w;
        ~ShowAgain() { w.activate(); }
    } showAgain{*win};
    auto phoneStage = std::make_shared<Stage>(1000, 600);
    phoneStage->setScaleMode("noScale");
    phoneStage->setAlign("TL");
    auto phone = GtkStageWindow::simulator(phoneStage, 1600, 720);
    phone->activate();
    ASSERT_TRUE(loop().runUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(phone->gtkWindow())); }, 10000));
    const double s = phone->displayScale();
    EXPECT_LT(s, 1);
    EXPECT_GT(s, 0.5);
    loop().runUntil([] { return false; }, 200);
    EXPECT_EQ(phoneStage->windowWidth(), 1600);
    EXPECT_EQ(phoneStage->windowHeight(), 720);
    EXPECT_NEAR(gtk_widget_get_allocated_width(phone->drawingArea()), 1600 * s, 1);
    EXPECT_FALSE(gtk_window_get_resizable(phone->gtkWindow()));

    auto target = std::make_shared<Sprite>();
    target->graphics().beginFill(0x00FF00);
    target->graphics().drawRect(900, 400, 200, 200);
    target->graphics().endFill();
    phoneStage->addChild(target);
    PointF at;
    int clicks = 0;
    ListenerGroup listeners;
    listeners += target->addEventListener(MouseEvent::CLICK, [&](Event& e) {
        ++clicks;
        auto& m = static_cast<MouseEvent&>(e);
        at = {m.stageX, m.stageY};
    });
    test::xClick(gtk_widget_get_window(phone->drawingArea()), int(std::lround(1000 * s)), int(std::lround(500 * s)));
    ASSERT_TRUE(loop().runUntil([&] { return clicks > 0; }, 5000));
    EXPECT_NEAR(at.x, 1000, 2);
    EXPECT_NEAR(at.y, 500, 2);
}

} // namespace
} // namespace rt
