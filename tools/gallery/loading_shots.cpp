/*
 * Renders each loading screen on its own headless stage at a fixed moment of a virtual clock and
 * saves the result as a PNG. The entry point sets up clock, platform, storage and interface
 * modules, then passes each screen to one shared shot routine as a pair of callbacks that put it
 * up and take it down. Loading work is pumped without moving the clock, and frames are then
 * stepped to the wanted time, so time spent loading does not count. The loop and the stage
 * reference are process-wide and are reset for each shot.
 */
#include "tools/gallery/loading_shots.h"

#include "loading/MaxLoading.h"
#include "loading/MaxLoadingII.h"
#include "loading/PictureLoad.h"
#include "loading/RegisterLoading.h"
#include "loading/SmallLoading.h"
#include "runtime/backend/headless/headless_stage.h"
#include "runtime/io/files.h"
#include "runtime/loop/event_loop.h"
#include "runtime/modules/code_loader.h"
#include "runtime/modules/module_trust.h"
#include "runtime/platform/platform.h"
#include "toplevel/StageReferance.h"
#include "ui/ComponentSetting.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

using toplevel::StageReferance;

namespace gallery {
namespace {

constexpr double FRAME_MS = 40;

rt::EventLoop& loop() {
    return rt::EventLoop::instance();
}

// Runs what loads posted, without moving the virtual clock on.
void settle(const std::function<bool()>& done) {
    // Gives up after 400 passes, so a load that never finishes cannot hang the run. Callers must
    // not take the return as proof that `done` became true.
    for (int i = 0; i < 400 && !done(); ++i)
        loop().runOnce(0);
}

// Screen frames until the loop's clock reaches `ms`.
void framesUntil(double ms) {
    // Whole 40 ms frames first, then one shorter step for the remainder: from 0 to 1180 that is 29
    // frames to 1160 and a last one of 20 ms. A target already reached broadcasts nothing.
    while (loop().now() + FRAME_MS <= ms) {
        loop().advance(FRAME_MS);
        rt::Stage::broadcastFrame();
    }
    if (loop().now() < ms) {
        loop().advance(ms - loop().now());
        rt::Stage::broadcastFrame();
    }
}

bool loadModule(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. A missing file leaves the vector empty, just as an empty file does, and both
    // are refused below.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return false;
    auto loader = std::make_shared<rt::CodeLoader>("gallery");
    bool done = false, ok = false;
    auto info = loader->contentLoaderInfo();
    auto a = info->addEventListener("complete", [&](rt::Event&) { done = ok = true; });
    auto b = info->addEventListener("ioError", [&](rt::Event&) { done = true; });
    loader->loadBytes(bytes);
    // `ok` stays false after an ioError and also when neither event arrives within the passes.
    settle([&] { return done; });
    return ok;
}

rt::BitmapDataPtr loadPicture(const std::string& url) {
    rt::BitmapDataPtr pixels;
    bool done = false;
    auto load = loading::PictureLoad::start(url, [&](rt::BitmapDataPtr p) {
        pixels = std::move(p);
        done = true;
    });
    if (!load) return nullptr;
    // If the callback has not run by the end of settling, `pixels` is still null and the caller
    // gets null.
    settle([&] { return done; });
    return pixels;
}

class Shots {
public:
    explicit Shots(const LoadingShotsOptions& o) : options_(o) {}

    // One screen alone on a fresh w x h stage: `show` puts it up, `until` is the clock
    // time of the picture, `release` takes it down again.
    void shot(const std::string& name, int w, int h, const std::function<void(rt::HeadlessStage&)>& show,
              double until, const std::function<void()>& release) {
        loop().reset();
        StageReferance::releaseState(); // each shot sets the stage reference up anew
        rt::HeadlessStage screen(w, h, w, h);
        screen.stage().setScaleMode("noScale");
        screen.stage().setAlign("TL");
        screen.stage().setColor(0x0E0805);
        StageReferance::setup(screen.stagePtr());
        // The clock stands still while `show` settles its loads, so `until` measures animation
        // time from the reset.
        show(screen);
        framesUntil(until);
        const auto file = options_.out / (name + ".png");
        if (screen.screenshot(file.string()))
            written.push_back(file);
        else
            std::fprintf(stderr, "gallery: cannot write %s\n", file.string().c_str());
        // Runs while the stage still exists, and before the stage reference lets go of it.
        release();
        StageReferance::releaseState(); // each shot sets the stage reference up anew
    }

    std::vector<std::filesystem::path> written;

private:
    // Held by reference, so the options passed in must outlive this object.
    const LoadingShotsOptions& options_;
};

} // namespace

std::vector<std::filesystem::path> writeLoadingShots(const LoadingShotsOptions& options) {
    std::filesystem::create_directories(options.out);
    loop().useVirtualClock(true);
    rt::Platform::instance().installHeadless();
    // Storage has to point at the site files before the first app-storage: address below is
    // opened.
    rt::AppDirectories::instance().setStorage(options.siteFiles);
    ui::ComponentSetting::RESOURCE_PATH = "app-storage:/resource/";
    // The site files sit in the build tree beside the installation directory.
    rt::ModuleTrust::instance().setInstallationDirectory(
        (options.siteFiles.parent_path().parent_path() / "app/share/vorna").string());
    const auto swf = options.siteFiles / "resource/ui/tr/swf";
    for (const char* module : {"mainloading.vmod", "mainloadingii.vmod"})
        if (!loadModule(swf / module)) std::fprintf(stderr, "gallery: %s did not load\n", module);

    Shots shots(options);
    auto small = loading::SmallLoading::Instance();
    for (int ms : {600, 1180, 2400}) {
        shots.shot(
            "intro_" + std::to_string(ms), 1000, 600,
            [&](rt::HeadlessStage&) {
                small->show(true);
                settle([&] { return !small->introLoading(); });
            },
            ms, [&] { small->dispose(); });
    }
    shots.shot(
        "percentage_37", 1000, 600,
        [&](rt::HeadlessStage&) {
            small->show(false);
            small->setProgress(37);
        },
        FRAME_MS, [&] { small->dispose(); });

    // Loaded once and handed to both sizes of the main screen.
    const auto background = loadPicture("app-storage:/resource/background.jpg");
    for (auto [w, h] : {std::pair{1000, 600}, std::pair{1333, 600}}) {
        shots.shot(
            "main_" + std::to_string(w) + "x" + std::to_string(h) + "_60", w, h,
            [&](rt::HeadlessStage& screen) {
                auto main = loading::MaxLoading::Instance();
                main->addBgToMc("asset.loading.MainLoadingBg", background);
                main->show(screen.stagePtr());
                settle([&] { return !main->picturesPending(); });
                main->setProgress(60);
                main->setItemLoaderInfo(0.5, "harita");
            },
            2000, [] { loading::MaxLoading::Instance()->hide(); });
    }
    shots.shot(
        "character_creation_loading", 1000, 600,
        [&](rt::HeadlessStage&) {
            // The character creation screen stands behind the panel; a plain backdrop here.
            auto backdrop = std::make_shared<rt::Sprite>();
            backdrop->graphics().beginFill(0x1A0F0A);
            backdrop->graphics().drawRect(0, 0, 1000, 600);
            backdrop->graphics().endFill();
            StageReferance::layoutRoot()->addChild(backdrop);
            auto panel = loading::MaxLoadingII::Instance();
            panel->show(backdrop);
            panel->setProgress(60);
            panel->setItemLoaderInfo(0.4, "karakter");
        },
        FRAME_MS, [] { loading::MaxLoadingII::Instance()->hide(); });
    shots.shot(
        "register_50", 1000, 600,
        [&](rt::HeadlessStage&) {
            auto display = loading::RegisterLoading::instance();
            display->show();
            display->setProgress(50);
        },
        FRAME_MS, [] { loading::RegisterLoading::instance()->dispose(); });
    return shots.written;
}

} // namespace gallery
