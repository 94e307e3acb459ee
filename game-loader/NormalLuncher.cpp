/*
 * Takes a launch from the core module through the interface package to a running host. Each step
 * is started by the completion of the one before, and the host's own event ends the run. A host
 * that cannot be set up sends the run back to loading the core, with a growing pause and a limited
 * number of reloads, while a bad package stops the launch at once. The launcher owns itself during
 * the run, and finished_ makes whatever arrives afterwards do nothing. While the host loads, its
 * progress is read once a frame and passed to the view.
 */
#include "game-loader/NormalLuncher.h"

#include "game-loader/launch/UiPackage.h"
#include "game-loader/utils/ErrorLog.h"
#include "loader/DeviceCopies.h"
#include "loader/DisplayLoader.h"
#include "loader/LoaderManagerII.h"
#include "loader/LoaderSavingManager.h"
#include "manager/ExternalInterfaceManager.h"
#include "runtime/core/definition_space.h"
#include "runtime/core/error.h"
#include "runtime/platform/runtime_facts.h"
#include "runtime/util/byte_array.h"
#include "runtime/util/text.h"
#include "runtime/util/trace.h"
#include "ui/ComponentFactory.h"
#include "ui/ComponentSetting.h"

#include <cstdio>

namespace gameloader {

using loader::LoaderInfo;
using loader::LoaderInfoPtr;
using loader::LoaderManagerII;
using ui::ComponentSetting;

namespace {

constexpr const char* SOCKET_CONNECT = "connect";
constexpr size_t MD5_HEADER_SIZE = 37;

// Gives "number | message" for log lines, with 0 for exceptions that carry no number. The failed
// package test below reads "0 | the interface package failed its MD5 test".
std::string errorParts(const std::exception& e) {
    if (auto* error = dynamic_cast<const rt::Error*>(&e))
        return std::to_string(error->number()) + " | " + error->message();
    return "0 | " + std::string(e.what());
}

// A load's progress on the view's scale, with the file's name on the item line.
rt::Value loadProgress(std::weak_ptr<NormalLuncher> weak, int (*scale)(double)) {
    return LoaderManagerII::progressCall([weak, scale](const LoaderInfoPtr& info) {
        // Queued loads can outlive the launcher, so progress that comes after its end is dropped.
        auto self = weak.lock();
        if (!self || !info) return;
        self->showLoadProgress(progress::fractionOf(info->bytesLoaded, info->bytesTotal), scale, info->url);
    });
}

// Host classes are looked up in the space a default loader context names, or in the shared space
// when it names none.
std::shared_ptr<rt::DefinitionSpace> hostSpace() {
    auto space = loader::DisplayLoader::Context().space;
    return space ? space : rt::DefinitionSpace::sharedPtr();
}

} // namespace

NormalLuncher::Services NormalLuncher::defaultServices() {
    Services s;
    s.sendLog = [](const rt::Value& userId, const std::string& message, const rt::XmlPtr& config) {
        ErrorLog::sendLog(userId, message, config);
    };
    s.refreshWebSite = [] { manager::ExternalInterfaceManager::instance().refreshWebSite(); };
    s.debugTrace = [](const std::string& line) {
        if (rt::RuntimeFacts::instance().isDebugger()) std::fprintf(stderr, "%s\n", line.c_str());
    };
    return s;
}

// One set for all launchers, handed out by reference so that entries can be replaced. An entry may
// be empty, which is why callers test it before the call.
NormalLuncher::Services& NormalLuncher::services() {
    static Services s = defaultServices();
    return s;
}

// The stall watch takes its time from the event loop. The service is looked up when the watch
// fires, so a replacement made after construction still counts.
NormalLuncher::NormalLuncher()
    : stall_([] { return rt::EventLoop::instance().now(); },
             [] {
                 if (services().refreshWebSite) services().refreshWebSite();
             }) {}

NormalLuncher::~NormalLuncher() {
    // Zero means that no reload is waiting.
    if (reloadTimer_) rt::EventLoop::instance().cancel(reloadTimer_);
    frameListener_.remove();
}

// Takes the number before the first comma in the second word: "WIN 10,0,1,2" gives the field "10"
// and so 10. With no second word, or no number in it, there is no result.
std::optional<int> NormalLuncher::runtimeMajor(std::string_view versionString) {
    auto words = rt::split(versionString, " ");
    if (words.size() < 2) return std::nullopt;
    std::string field = words[1].substr(0, words[1].find(','));
    double major = rt::parseInt(field, 10);
    if (std::isnan(major)) return std::nullopt;
    return int(major);
}

// The store is closed only for the major versions in CLOSE_LIST; a version that cannot be read
// counts as open.
bool NormalLuncher::storeOpenFor(std::string_view versionString) {
    auto major = runtimeMajor(versionString);
    if (!major) return true;
    for (int closed : CLOSE_LIST)
        if (*major == closed) return false;
    return true;
}

// The object must already be held by a shared pointer, because self() is used here. A missing
// account becomes an empty map, since the failure path reads userId from it without a test;
// config, stage and view may be null. The store is switched before the first load so that the
// setting holds for the whole run.
void NormalLuncher::lunch(rt::XmlPtr config, rt::MapPtr account, std::shared_ptr<rt::Stage> stage,
                          rt::ObjectPtr view, Callback callback) {
    config_ = std::move(config);
    account_ = account ? std::move(account) : std::make_shared<rt::ValueMap>();
    stage_ = std::move(stage);
    view_ = std::move(view);
    callback_ = std::move(callback);
    // The run keeps itself until the host's core is set up or the launch gives up.
    keepAlive_ = self<NormalLuncher>();
    switchLocalStore();
    loadCore();
}

void NormalLuncher::switchLocalStore() {
    loader::LoaderSavingManager::OPEN_SHARED = storeOpenFor(rt::RuntimeFacts::instance().versionString());
}

std::string NormalLuncher::coreAddress() const { return ComponentSetting::getProjectSourcePath(CORE_CODE); }
std::string NormalLuncher::packageAddress() const { return ComponentSetting::getUIConfigZIPPath(); }

void NormalLuncher::loadCore() {
    // The timer that led here has fired, so the destructor has nothing left to cancel.
    reloadTimer_ = 0;
    std::weak_ptr<NormalLuncher> weak = self<NormalLuncher>();
    // The last argument is false for the first try and true for each reload, which goes with the
    // copies cleared in coreFailed().
    LoaderManagerII::instance().load(
        coreAddress(), LoaderInfo::MODULE_LOADER, LOAD_PRIORITY,
        LoaderManagerII::completeCall([weak](const LoaderInfoPtr&, const rt::Value&) {
            auto self = weak.lock();
            if (!self || self->finished_) return;
            // A module that did not arrive shows up below as missing definitions.
            self->debug("Main module loaded");
            self->loadPackage();
        }),
        loadProgress(weak, &progress::ofCore), rt::Value(), rt::Value(), nullptr, "GET", coreReloads_ > 0);
}

// The progress bar and the stall watch get the scaled position, the item line the file's own
// fraction.
void NormalLuncher::showLoadProgress(double fraction, int (*scale)(double), const std::string& url) {
    if (finished_) return;
    const int shown = scale(fraction);
    setViewProgress(shown);
    setViewItem(fraction, ITEM_PREFIX + ComponentSetting::getMD5FileNameByFilePath(url));
    stall_.timeRefresh(shown);
}

void NormalLuncher::loadPackage() {
    std::weak_ptr<NormalLuncher> weak = self<NormalLuncher>();
    LoaderManagerII::instance().load(
        packageAddress(), LoaderInfo::BYTE_LOADER, LOAD_PRIORITY,
        LoaderManagerII::completeCall([weak](const LoaderInfoPtr&, const rt::Value& content) {
            auto self = weak.lock();
            if (!self || self->finished_) return;
            // Covers the package test, the unpacking and whatever startHost() lets through. None
            // of these leads to a reload; only failures handled inside startHost() do.
            try {
                self->onPackage(content);
            } catch (...) {
                // The launch stops here; the error goes on to the shell.
                self->stop();
                throw;
            }
        }),
        loadProgress(weak, &progress::ofPackage));
}

void NormalLuncher::onPackage(const rt::Value& content) {
    debug("UI package received");
    rt::BytesPtr bytes = content.bytes();
    // Only a view into bytes, which therefore has to stay alive until unpack() returns. Content
    // without bytes leaves it empty.
    std::span<const uint8_t> data;
    if (bytes) data = std::span<const uint8_t>(bytes->data(), bytes->length());
    const std::string md5Name = ComponentSetting::getUrlMd5(packageAddress());
    if (ComponentSetting::checkNeedAnalyzeMd5(md5Name)) {
        rt::ByteArray copy(data);
        // The length is tested first, which also makes the later subspan valid: 36 bytes fail
        // here, while 37 that pass leave an empty package. The comparison works on a copy, so data
        // keeps its place.
        if (data.size() < MD5_HEADER_SIZE || !ComponentSetting::compareMD5(copy, md5Name)) {
            // A stored copy that fails is dropped, so the next start fetches it afresh.
            loader::LoaderSavingManager::clearFiles(packageAddress());
            rt::Error error("the interface package failed its MD5 test", 0);
            debug("UI error: " + ComponentSetting::getMD5FileNameByFilePath(packageAddress()) + " | " +
                  errorParts(error));
            throw error;
        }
        // The header is cut off only when the test applies; otherwise the package is unpacked from
        // its first byte.
        data = data.subspan(MD5_HEADER_SIZE);
    }
    unpack(data);
}

// Each entry is parsed as XML and given to the component factory, and the host starts only after
// the last one. A core reload passes through here again, so the factory can be given the same
// entries more than once in a run.
void NormalLuncher::unpack(std::span<const uint8_t> package) {
    debug("Unpacking UI package: " + std::to_string(package.size()));
    auto& factory = instance::ComponentFactory::Instance();
    // A failing entry stops the launch: the error goes on to the shell.
    const size_t inflated = unpackUiPackage(
        package, [&](const std::string&, std::string_view body) { factory.setup(rt::XmlValue::parse(body)); },
        [this](const std::string& name, const std::exception& e) { debug("UI error: " + name + " | " + errorParts(e)); });
    debug("UI package unpacked: " + std::to_string(inflated));
    debug("UI configured; starting main game");
    startHost();
}

// The order matters: the listeners are attached before the host is constructed and launched, so
// events sent during those calls are not missed. Any standard exception on the way counts as a
// failed core and goes to coreFailed().
void NormalLuncher::startHost() {
    try {
        auto space = hostSpace();
        rt::ClassInfo& launcherClass = space->getClass(ZELTU_CLASS_PATH);
        startupClass_ = &space->getClass(STARTUP_LOADER_CLASS);
        auto startup = startupClass_->getStatic("instance").as<rt::EventDispatcher>();
        if (!startup) throw rt::TypeError(std::string(STARTUP_LOADER_CLASS) + ".instance is null", 1009);
        std::weak_ptr<NormalLuncher> weak = self<NormalLuncher>();
        hostListeners_ += startup->addEventListener(CORE_SETUP_LOAD_COMPLETE, [weak](rt::Event&) {
            if (auto self = weak.lock()) self->onCoreSetUp();
        });
        // Without a stage there are no frames to follow, and the launch runs without host
        // progress.
        if (stage_)
            frameListener_ = stage_->addEventListener(rt::Event::ENTER_FRAME, [weak](rt::Event&) {
                if (auto self = weak.lock()) self->followProgress();
            });
        rt::ObjectPtr host = launcherClass.construct({});
        if (!host) throw rt::TypeError(std::string(ZELTU_CLASS_PATH) + " gave no instance", 1009);
        host_ = host;
        debug("Main game constructed");

        rt::Value socket;
        // The socket serves only the debug lines. If the manager class or its instance is missing,
        // the launch goes on and reports connected=false.
        if (rt::ClassInfo* sockets = space->findClass(SOCKET_MANAGER_CLASS)) {
            rt::Value manager = sockets->getStatic("instance");
            if (manager.isObject()) socket = manager.get("socket");
        }
        if (auto dispatcher = socket.as<rt::EventDispatcher>()) {
            auto traceError = [weak](rt::Event& e) {
                auto self = weak.lock();
                if (!self) return;
                auto* text = dynamic_cast<rt::TextEvent*>(&e);
                self->debug("Socket error: " + (text ? text->text : e.type()));
            };
            hostListeners_ += dispatcher->addEventListener(SOCKET_CONNECT, [weak](rt::Event&) {
                if (auto self = weak.lock()) self->debug("Socket connected");
            });
            hostListeners_ += dispatcher->addEventListener(rt::ErrorEvent::IO_ERROR, traceError);
            hostListeners_ += dispatcher->addEventListener(rt::ErrorEvent::SECURITY_ERROR, traceError);
        }

        // The host may report its core set up during this call, which resets host_ and the other
        // members; the local pointer keeps the host alive until the call returns.
        host->call("lunch", {rt::Value(config_), rt::Value(account_)});
        const bool connected = socket.isObject() && socket.get("connected").toBool();
        debug(std::string("Main game launched; socket connected=") + (connected ? "true" : "false"));
    } catch (const std::exception& e) {
        // If the run ended during the calls above, account_ may already be released and a reload
        // would be wrong, so the error is passed on.
        if (finished_) throw;
        coreFailed(e);
    }
}

// Drops the listeners and the half-started host before anything else, so that the failed try
// cannot report progress or completion into the next one.
void NormalLuncher::coreFailed(const std::exception& error) {
    debug("Core error: " + errorParts(error));
    endFollowing();
    host_.reset();
    startupClass_ = nullptr;
    if (services().sendLog) services().sendLog(account_->get("userId"), CORE_ERROR_LOG, config_);
    // The next try goes to the network: past the stored copy and the device's.
    loader::LoaderSavingManager::clearFiles(coreAddress());
    loader::refreshDeviceCopy(coreAddress(), false);
    // Tested after the stored copies are cleared, so the last failure clears them too. The first
    // try plus MAX_CORE_RELOADS reloads are made before giving up.
    if (coreReloads_ >= MAX_CORE_RELOADS) return giveUp();
    ++coreReloads_;
    std::weak_ptr<NormalLuncher> weak = self<NormalLuncher>();
    // The pause grows with the count: one RELOAD_PAUSE_MS before the first reload, two before the
    // second.
    reloadTimer_ = rt::EventLoop::instance().callLater(RELOAD_PAUSE_MS * coreReloads_, [weak] {
        if (auto self = weak.lock(); self && !self->finished_) self->loadCore();
    });
}

// Ends the run for good: pending completions and timers see finished_ and return. The
// self-reference moves into a posted task, because dropping it here could destroy the object while
// its own methods are still running. A second call finds keepAlive_ empty and posts nothing.
void NormalLuncher::stop() {
    finished_ = true;
    endFollowing();
    // Let go once the call that brought us here is over.
    auto self = std::move(keepAlive_);
    if (self) rt::EventLoop::instance().post([self] {});
}

void NormalLuncher::giveUp() {
    gaveUp_ = true;
    if (showMessage) showMessage(GIVE_UP_TEXT);
    // Holds the object through the dispatch below, after stop() has let go of the run's own
    // reference.
    auto keep = self<NormalLuncher>();
    stop();
    // Unheard, so it reaches the shell's log and error report.
    dispatchEvent(std::make_shared<rt::ErrorEvent>(
        rt::ErrorEvent::ERROR, false, false,
        "core module " + std::string(CORE_CODE) + " could not be set up after " + std::to_string(coreReloads_) +
            " reloads"));
}

// Runs on each frame and reads the host's startup loader afresh, as its instance may be absent.
// Template progress above 0 takes precedence, then the last step shows a fixed value, and earlier
// steps show the host's total. A step past the last leaves the bar as it is.
void NormalLuncher::followProgress() {
    if (!startupClass_ || finished_) return;
    rt::Value startup = startupClass_->getStatic("instance");
    rt::ObjectPtr loader = startup.object();
    if (!loader) return;
    rt::Value pro = loader->get("proObj");
    // Asked for first, because a startup loader without this method counts as 0 and falls through
    // to the step.
    const double templates = loader->has("templateProgress") ? loader->call("templateProgress").toNumber() : 0;
    const int step = loader->get("step").toInt();
    if (templates > 0) {
        setViewProgress(progress::ofTemplates(templates));
    } else if (step == progress::LAST_STEP) {
        setViewProgress(progress::LAST_STEP_PROGRESS);
    } else if (step < progress::LAST_STEP) {
        const double total = pro.get("totalPro").toNumber();
        // Fed on each frame, even with an unchanged total, because the watch has to see that
        // nothing moves. The view is called only on a change.
        stall_.timeRefresh(total);
        // The flag lets the first total through even when it equals the initial lastTotal_.
        if (!totalSeen_ || total != lastTotal_) {
            totalSeen_ = true;
            lastTotal_ = total;
            setViewProgress(progress::ofHostTotal(total));
        }
    }
    // The view and the stall watch run other code, which may have ended the run in the meantime.
    if (finished_) return;
    const double sub = pro.get("subPro").toNumber();
    const std::string name = pro.get("subProName").toString();
    if (!subSeen_ || sub != lastSubPro_ || name != lastSubName_) {
        subSeen_ = true;
        lastSubPro_ = sub;
        lastSubName_ = name;
        setViewItem(sub, name);
    }
}

// A repeated event is ignored through finished_. The run is stopped first, the view hidden while
// it is still held, and the references released; the callback comes last, from a local copy, so it
// finds the launcher already done.
void NormalLuncher::onCoreSetUp() {
    if (finished_) return;
    auto keep = self<NormalLuncher>();
    stop();
    // The moment start-up timings measure to.
    rt::trace("NormalLuncher", "host core set up");
    if (view_) view_->call("hide");
    auto callback = std::move(callback_);
    view_.reset();
    stage_.reset();
    config_.reset();
    account_.reset();
    host_.reset();
    startupClass_ = nullptr;
    if (callback) callback();
}

// Used by both the reload and the end of a run. startHost() attaches everything again, so
// listeners left over from a failed try would hear events twice.
void NormalLuncher::endFollowing() {
    hostListeners_.clear();
    frameListener_.remove();
}

// The view is called by method name, so any runtime object with setProgress, setItemLoaderInfo and
// hide will do; without a view nothing is shown.
void NormalLuncher::setViewProgress(int value) {
    if (view_) view_->call("setProgress", {rt::Value(value)});
}

void NormalLuncher::setViewItem(double fraction, const std::string& text) {
    if (view_) view_->call("setItemLoaderInfo", {rt::Value(fraction), rt::Value(text)});
}

void NormalLuncher::debug(const std::string& text) const {
    if (services().debugTrace) services().debugTrace("startup: " + text);
}

VORNA_DEFINE_CLASS(NormalLuncher, "NormalLuncher") {
    cls.constructor<>();
}

} // namespace gameloader
