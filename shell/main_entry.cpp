// The vorna executable: reads the program options, sets up the platform, puts the
// shell's document class on the stage and runs the event loop.
#include "shell/input_player.h"
#include "shell/main.h"
#include "shell/version_text.h"

#include "devicecache/verify_cache.h"
#include "devicecache/vusk_pack.h"

#include "contracts/shell_files.h"

#include "runtime/backend/headless/headless_stage.h"
#include "runtime/core/definition_space.h"
#include "runtime/io/files.h"
#include "runtime/loop/event_loop.h"
#include "runtime/loop/exit_signals.h"
#include "runtime/loop/timer.h"
#include "runtime/modules/module_trust.h"
#include "runtime/platform/desktop_backend_loader.h"
#include "runtime/platform/orderly_exit.h"
#include "runtime/platform/platform.h"
#include "runtime/platform/runtime.h"
#include "runtime/platform/runtime_facts.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Set when the loader asked for the login page again: the run ends and starts over.
bool startOver = false;
const auto startedAt = std::chrono::steady_clock::now();

// This start's arguments for the next one. --run-for keeps bounding the whole run: the
// next start gets what is left of it (none left: no next start).
std::optional<std::vector<std::string>> nextStart(int argc, char** argv, const rt::RuntimeOptions& options) {
    std::vector<std::string> args(argv, argv + argc);
    if (!options.runForSeconds) return args;
    double left = *options.runForSeconds -
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - startedAt).count();
    if (left < 0.1) return std::nullopt;
    char value[32];
    std::snprintf(value, sizeof value, "%.3f", left);
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--run-for" && i + 1 < args.size()) args[i + 1] = value;
        else if (args[i].starts_with("--run-for=")) args[i] = std::string("--run-for=") + value;
    }
    return args;
}

// The operator's game site; --site replaces it.
constexpr const char* kDefaultSite = "https://oyun.vorna.example";

std::string frameName(int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "t%04d.png", n);
    return buf;
}

// The installation directory and the keys its code modules are trusted by.
void setUpInstallation(const rt::RuntimeOptions& options) {
    auto& dirs = rt::AppDirectories::instance();
    dirs.setStorage(options.storageDir);
    dirs.setInstall(options.installDir);
    // Writes cut short by a killed process leave their temporary files behind.
    rt::removeStaleTemporaryFiles(dirs.storage());

    auto& trust = rt::ModuleTrust::instance();
    trust.setInstallationDirectory(dirs.install().string());
    for (auto& key : options.trustedKeys)
        trust.addTrustedKeyFile(key.string());
}

// Reads the script; null when there is none or it cannot be read.
std::unique_ptr<shell::InputPlayer> inputPlayer(const std::filesystem::path& file, rt::HeadlessStage& screen,
                                                const std::filesystem::path& shotDir) {
    if (file.empty()) return nullptr;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "vorna: --input-script: cannot read %s\n", file.string().c_str());
        return nullptr;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    shell::InputScript script = shell::readInputScript(text);
    for (const auto& error : script.errors) std::fprintf(stderr, "vorna: --input-script: %s\n", error.c_str());
    return std::make_unique<shell::InputPlayer>(std::move(script), screen, shotDir,
                                                rt::AppDirectories::instance().storage() / contracts::files::LOG,
                                                [] { rt::EventLoop::instance().quit(); });
}

int run(const rt::RuntimeOptions& options) {
    setUpInstallation(options);
    // Said once here (and on the stage by the shell); everything that would store goes quiet.
    if (!rt::AppDirectories::instance().storageWritable())
        std::fprintf(stderr, "vorna: the storage directory %s cannot be written; playing on without storing anything\n",
                     rt::AppDirectories::instance().storage().c_str());

    auto& platform = rt::Platform::instance();
    platform.installHeadless(options);
    rt::NativeWindowPtr window = platform.window();
    rt::Rectangle area = window->stageArea();
    // The stage and its frames; a desktop window, when there is a display, shows it.
    rt::HeadlessStage screen(int(area.width), int(area.height), 1000, 600);
    rt::Stage::setPrimary(&screen.stage());
    if (rt::loadDesktopBackend(options)) window = platform.window();
    // The game was made for a dark page; the status text is light grey.
    screen.stage().setColor(0x000000);
    if (platform.headless())
        window->addEventListener(rt::Event::RESIZE, [&screen, window](rt::Event&) {
            rt::Rectangle a = window->stageArea();
            screen.resize(int(a.width), int(a.height));
        });
    screen.start();

    rt::DefinitionSpace::shared().adoptPendingClasses();
    std::string site = options.site.empty() ? kDefaultSite : options.site;
    auto shell = std::make_shared<shell::Main>(site);
    rt::setRuntimeLog([weak = std::weak_ptr<shell::Main>(shell)](const std::string& line) {
        if (auto m = weak.lock())
            m->log(line);
        else
            std::fprintf(stderr, "%s\n", line.c_str());
    });
    screen.stage().addChild(shell);
    shell->start();
    // Another hand-off in this process would load the loader module twice into the shared
    // definitions: the way back to the login page is a fresh start instead.
    shell::Main::returnHomeWay() = [weak = std::weak_ptr<shell::Main>(shell)] {
        if (startOver) return;
        startOver = true;
        if (auto m = weak.lock()) m->log("giriş sayfasına dönülüyor");
        rt::EventLoop::instance().quit();
    };

    auto& loop = rt::EventLoop::instance();
    // The runtime tells the application it was invoked once it runs.
    loop.post([shell] { shell->onInvoke(); });

    if (options.runForSeconds) loop.callLater(*options.runForSeconds * 1000, [&loop] { loop.quit(); });

    std::shared_ptr<rt::Timer> shots;
    int shot = 0;
    const std::filesystem::path shotDir = options.screenshotDir;
    if (!shotDir.empty()) {
        std::filesystem::create_directories(shotDir);
        shots = rt::Timer::create(1000);
        shots->addEventListener(rt::TimerEvent::TIMER, [&](rt::Event&) {
            screen.screenshot((shotDir / frameName(++shot)).string());
        });
        shots->start();
    }

    auto player = inputPlayer(options.inputScript, screen, shotDir);
    if (player) player->start();

    // SIGTERM and SIGINT end the run the way --run-for and a closed window do.
    rt::ExitSignals::install([&loop](int signal) {
        std::fprintf(stderr, "vorna: signal %d, ending the run\n", signal);
        loop.quit();
    });

    loop.run();

    if (shots) shots->stop();
    if (auto wait = player ? player->openWait() : std::nullopt)
        std::fprintf(stderr, "vorna: --input-script: still waiting at the end of the run: %s\n",
                     shell::describeWait(*wait).c_str());
    rt::setRuntimeLog({});
    shell::Main::returnHomeWay() = {};
    // The last picture is part of what a run with --screenshot-dir promises.
    const std::string last = (shotDir / "final.png").string();
    if (!shotDir.empty() && !screen.screenshot(last)) throw std::runtime_error("cannot write " + last);
    return 0;
}

// Every way out ends here: the runtime is torn down step by step (the stores reach the
// disk, the backends close, the modules go, the loop closes), then the process ends, all
// within a bound.
[[noreturn]] void endInOrder(rt::Runtime& runtime, int status,
                             const std::optional<std::vector<std::string>>& next = std::nullopt) {
    rt::OrderlyExit exit(status);
    // A lock left behind would keep the next start from completing the cache.
    exit.step("releasing the download lock", [] { devicecache::VuskPack::bitir(); });
    for (auto& step : runtime.shutdownSteps())
        exit.step(step.name, step.work);
    if (next) exit.restart(*next);
    exit.end();
}

} // namespace

int main(int argc, char** argv) {
    // The storage directory holds the player's account name, sign-in traces and the
    // game's files: what this process creates is for its user only (folders 0700, files 0600).
    ::umask(077);
    // First, so that it goes last: everything the run sets up stands on it.
    rt::Runtime runtime;
    rt::RuntimeOptions options;
    try {
        options = rt::parseRuntimeOptions(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "vorna: " << e.what() << "\n"
                  << "vorna --help lists the options.\n";
        return 2;
    }
    if (options.help) {
        std::cout << rt::runtimeUsage();
        return 0;
    }
    // Checks the device cache of the storage directory and exits.
    if (options.verifyCache) {
        // A mistyped directory is not an empty cache: checking it must not create it.
        const std::filesystem::path dir =
            options.storageDir.empty() ? rt::AppDirectories::defaultStorage() : options.storageDir;
        std::error_code ec;
        if (!std::filesystem::is_directory(dir, ec)) {
            std::cerr << "vorna: no storage directory at " << dir.string() << "\n";
            return 2;
        }
        rt::AppDirectories::instance().setStorage(dir);
        return devicecache::verifyCacheCommand(std::cout);
    }
    if (options.version) {
        try {
            setUpInstallation(options);
            rt::RuntimeFacts::instance().apply(options);
        } catch (const std::exception& e) {
            std::cerr << "vorna: " << e.what() << "\n";
            return 1;
        }
        std::cout << shell::versionText();
        return 0;
    }
    int status = 1;
    try {
        status = run(options);
    } catch (const std::exception& e) {
        std::cerr << "vorna: " << e.what() << "\n";
    }
    std::optional<std::vector<std::string>> next;
    if (startOver && status == 0) next = nextStart(argc, argv, options);
    endInOrder(runtime, status, next);
}
