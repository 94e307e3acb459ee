/*
 * Takes the shell from its start to the running game. init() sets up the window, the log and the
 * diagnostics once the object is on the stage; onInvoke() begins the chain of update check,
 * installed module check and login page. onLocation() watches the page's addresses until one is
 * this site's game page, closes the web view and passes the query's values to startGame(), which
 * loads the loader module. The modules verified before the login wait in verifiedModules_ until
 * takeVerified() moves them out.
 */
#include "shell/main.h"

#include "shell/anti_tamper.h"
#include "shell/dead_end.h"
#include "shell/platform_facts.h"
#include "shell/text_rules.h"
#include "shell/update_prompt.h"
#include "shell/vusk_ayar.h"
#include "shell/window_rules.h"

#include "devicecache/vusk_pack.h"

#include "contracts/game_site.h"
#include "contracts/shell_files.h"

#include "runtime/display/input_events.h"
#include "runtime/display/stage.h"
#include "runtime/io/files.h"
#include "runtime/loop/event_loop.h"
#include "runtime/modules/application_info.h"
#include "runtime/modules/code_loader.h"
#include "runtime/modules/container.h"
#include "runtime/platform/platform.h"
#include "runtime/text/text_field.h"
#include "runtime/text/stage_notice.h"
#include "runtime/text/text_format.h"
#include "runtime/util/no_destroy.h"
#include "runtime/util/trace.h"

#include <algorithm>
#include <unistd.h>

namespace shell {

std::string Main::BASE;
// Holds the user name from the login; empty until startGame() sets it.
std::string Main::hesapAdi;
bool Main::testKanal = false;

namespace {
const std::string kModuleExt = rt::kModuleExtension;

// The runtime's own errors give their text through message(); other exceptions only have what().
std::string errorText(const std::exception& e) {
    if (auto err = dynamic_cast<const rt::Error*>(&e)) return err->message();
    return e.what();
}

// The device cache reports its own problems in the shell's report form.
std::string cacheReportBody(const std::string& user, const std::string& error) {
    const PlatformFacts& facts = PlatformFacts::current();
    ReportFields f;
    f.version = facts.appVersion(); // "" when unreadable
    f.os = facts.os();
    f.mobile = facts.isMobile();
    f.user = user;
    f.error = error;
    return reportJson(f);
}
} // namespace

Main::Main(std::string baseAddress) {
    // An empty address leaves BASE as it was. This must come before the reporter is made, since
    // that is given BASE at construction.
    if (!baseAddress.empty()) BASE = std::move(baseAddress);
    const PlatformFacts& facts = PlatformFacts::current();
    // The version is passed as a function and so can be asked for when a report needs it, while
    // the system name and the mobile flag are fixed now.
    reporter_ = std::make_unique<ErrorReporter>(
        BASE, ErrorReporter::Facts{[] { return PlatformFacts::current().appVersion(); }, facts.os(),
                                   facts.isMobile()});
}

// The login timer and the error listeners hold this object's address. The root scope is not owned
// by this object and the loaders are shared, so each can outlive it, and their listeners must be
// taken off here.
Main::~Main() {
    stopLoginWatch();
    if (rootUncaught_) rt::ErrorScope::root()->removeListener(rootUncaught_);
    if (gameLoader_ && loaderUncaught_) gameLoader_->uncaughtErrorScope()->removeListener(loaderUncaught_);
    if (performanceLoader_ && performanceUncaught_)
        performanceLoader_->uncaughtErrorScope()->removeListener(performanceUncaught_);
}

void Main::start() {
    if (stage()) {
        init();
        return;
    }
    // The object may be made before it is on the stage, and init() needs the stage. Events whose
    // target is another object are ignored.
    addEventListener(rt::Event::ADDED_TO_STAGE, [this](rt::Event& e) {
        if (e.target() == this) init();
    });
}

// An id of 0 means that no watch is running, so calling this twice does no harm.
void Main::stopLoginWatch() {
    if (loginWatch_) rt::EventLoop::instance().cancel(loginWatch_);
    loginWatch_ = 0;
}

void Main::log(std::string_view message) {
    log_.log(message);
}

void Main::init() {
    // The listener from start() stays in place, so a second arrival on the stage comes here again
    // and must not set everything up twice.
    if (initDone_) return;
    initDone_ = true;
    rt::Stage& st = *stage();
    const PlatformFacts& facts = PlatformFacts::current();

    // 1. No scaling, top-left.
    st.setScaleMode("noScale");
    st.setAlign("TL");
    // 2. The desktop window.
    pencereHazirla();
    // 3. The log file.
    log_.setFile(contracts::files::LOG);
    // 4. Uncaught errors of the shell's own code.
    rootUncaught_ =
        rt::ErrorScope::root()->addListener([this](rt::UncaughtErrorEvent& e) { onUncaught(e); }, this);
    // 5. The status text, and the word that nothing is stored when the storage takes nothing.
    createStatusText();
    if (!rt::AppDirectories::instance().storageWritable()) storageNotice_ = std::make_unique<StorageNotice>(st);
    stageListeners_ += st.addEventListener(rt::Event::RESIZE, [this](rt::Event&) { layout(); });
    layout();
    // 6. Phones stay awake for the whole run; a desktop's screensaver is left alone.
    if (facts.isMobile()) rt::Platform::instance().keepAwake(true);
    // 7. The test channel.
    try {
        // Only the presence of the file counts; its content is not read.
        testKanal = rt::FileRef::storage(contracts::files::TEST_CHANNEL).exists();
    } catch (...) {
        testKanal = false;
    }
    // 8.
    std::string logPath;
    // The path is wanted only for the first log line, so a failure here leaves it empty and the
    // start goes on.
    try {
        logPath = rt::FileRef::storage(contracts::files::LOG).nativePath().string();
    } catch (...) {
        rt::traceFailure("log file path");
    }
    // Two copies may write one log: each start names its process.
    log("shell start, log=" + logPath + ", process " + std::to_string(::getpid()) + (testKanal ? " TEST CHANNEL" : ""));
    // 9. Title diagnostics, on a debugging runtime only.
    if (facts.isDebugger()) {
        titleDiag_ = std::make_unique<TitleDiag>(log_.function());
        // A focused object receives the key; with nothing focused the stage itself does.
        for (bool capture : {true, false})
            stageListeners_ += st.addEventListener(
                rt::KeyboardEvent::KEY_DOWN,
                [this, capture](rt::Event& e) {
                    // A key sent to a focused object passes the stage while capturing and may pass
                    // it again while bubbling. The second listener therefore reacts only if the
                    // stage itself is the target, so that one key press is not handled twice.
                    if (!capture && e.target() != e.currentTarget()) return;
                    if (auto key = dynamic_cast<rt::KeyboardEvent*>(&e)) titleDiag_->onDiagKey(*key);
                },
                capture, TitleDiag::KEY_PRIORITY);
    }
    // 10. Wide-stage diagnostics, not on Android.
    if (!facts.isAndroid()) wideDiag_ = std::make_unique<WideDiag>(st, log_.function());
    // 11. The device cache starts early on phones.
    if (facts.isMobile()) devicecache::VuskPack::erken(BASE, log_.function(), cacheReportBody);
    // 12. onInvoke follows the runtime's invocation notification.
}

void Main::createStatusText() {
    status_ = rt::TextField::create();
    auto f = rt::TextFormat::create();
    f->font = "_sans";
    f->size = 13;
    f->color = 0xCCCCCC;
    status_->setDefaultTextFormat(f);
    status_->setMultiline(true);
    status_->setWordWrap(true);
    status_->setSelectable(true);
    // The field covers nearly the whole stage and lies above the game, so it must leave the mouse
    // to what is beneath.
    status_->setMouseEnabled(false);
    status_->setX(12);
    status_->setY(12);
    // The field collects lines on every runtime but is seen only on a debugging one.
    status_->setVisible(PlatformFacts::current().isDebugger());
    addChild(status_);
    statusText_ = std::make_unique<StatusText>(status_);
    // Set last, because the sink writes through statusText_, which must exist by the time a line
    // arrives.
    log_.setStatusSink([this](const std::string& line) { statusText_->add(line); });
}

// Places and shows the desktop window, then follows its state. Placement, showing and maximising
// each have their own try block, so a failure in one does not keep the next from running.
void Main::pencereHazirla() {
    const PlatformFacts& facts = PlatformFacts::current();
    rt::NativeWindowPtr window = rt::Platform::instance().window();
    // A phone has no window to place; simulated with a display, its screen is shown as it is.
    if (facts.isMobile()) {
        if (window && !rt::Platform::instance().headless()) window->activate();
        return;
    }
    if (!rt::RuntimeFacts::instance().supportsNativeWindows()) return;
    if (!window) return;
    std::string wish;
    bool tam = false;
    try {
        std::string head;
        rt::FileRef file = rt::FileRef::storage(contracts::files::WINDOW);
        if (file.exists()) head = file.readText(64);
        wish = windowWish(head);
        rt::Rectangle v = window->visibleScreenBounds();
        rt::Rectangle b = window->bounds();
        rt::Rectangle area = window->stageArea();
        WindowPlan plan = planWindow(wish, {v.x, v.y, v.width, v.height}, {b.x, b.y, b.width, b.height},
                                     area.width, area.height);
        // A second copy on the same storage opens aside, not exactly over the first.
        windowSlot_ = WindowSlot::take(rt::AppDirectories::instance().storage());
        // A window about to be maximised is not shifted, since its size will be replaced anyway.
        if (!plan.maximise) plan.bounds = offsetForCopy(plan.bounds, windowSlot_.index(), {v.x, v.y, v.width, v.height});
        window->setBounds({plan.bounds.x, plan.bounds.y, plan.bounds.width, plan.bounds.height});
        // The last step of the block: if anything above throws, tam stays false and the window is
        // not maximised on a plan that was not carried out.
        tam = plan.maximise;
    } catch (...) {
        // The window stays where the runtime opened it.
        rt::traceFailure("window placement");
    }
    try {
        // The window must end up visible even if it cannot be brought to the front, whether
        // activate() returns false or throws.
        if (!window->activate()) window->setVisible(true);
    } catch (...) {
        window->setVisible(true);
    }
    if (tam) {
        try {
            window->maximize();
        } catch (...) {
            rt::traceFailure("window maximise");
        }
    }
    // The maximised state is kept for the next run as it changes, so no way out loses it.
    windowWish_ = wish;
    // The window holds this listener, so a strong pointer inside it would make the window keep
    // itself alive.
    std::weak_ptr<rt::NativeWindow> weakWindow = window;
    windowListeners_ += window->addEventListener(rt::Event::RESIZE, [this, weakWindow](rt::Event&) {
        auto w = weakWindow.lock();
        if (!w) return;
        auto text = windowFileAfter(windowWish_, w->maximized());
        // No text means that the file needs no change, which spares a write on a resize that does
        // not alter the stored state.
        if (!text) return;
        try {
            rt::FileRef::storage(contracts::files::WINDOW).write(*text);
            // Updated only after the write has succeeded, so a failed write is not taken for the
            // stored state at the next resize.
            windowWish_ = *text;
        } catch (...) {
            rt::traceFailure("window state");
        }
    });
}

// Fits the status text, the notice and the web view to the stage. It runs on each resize and
// whenever one of them has just been put up, and it skips those that are not there.
void Main::layout() {
    rt::Stage* st = stage();
    if (!st) return;
    if (status_) {
        // The 24 is the 12 pixel offset on both sides: a stage 1000 wide gives 976, and one
        // narrower than 24 gives 0 instead of a negative width.
        status_->setWidth(std::max(0, st->stageWidth() - 24));
        status_->setHeight(std::max(0, st->stageHeight() - 24));
    }
    if (notice_) notice_->layout(st->stageWidth(), st->stageHeight());
    if (!web_) return;
    const PlatformFacts& facts = PlatformFacts::current();
    double w = st->stageWidth(), h = st->stageHeight();
    if (facts.isMobile()) {
        w = facts.fullScreenWidth(*st);
        h = facts.fullScreenHeight(*st);
    }
    rt::Rectangle current = web_->viewPort();
    // Android starts with the full screen size like other phones. Once the view has an area that
    // is not empty, it follows the stage's size instead, provided the stage has one.
    if (facts.isAndroid() && web_->hasViewPort() && current.width > 0 && current.height > 0 &&
        st->stageWidth() > 0 && st->stageHeight() > 0) {
        w = st->stageWidth();
        h = st->stageHeight();
    }
    rt::Rectangle wanted{0, 0, w, h};
    // An unchanged area is not set again, so repeated calls of layout() do not disturb the page.
    if (!web_->hasViewPort() || !(current == wanted)) web_->setViewPort(wanted);
}

void Main::onInvoke() {
    // Further invocations must not start a second update check or a second login.
    if (started_) return;
    started_ = true;
    const PlatformFacts& facts = PlatformFacts::current();
    update_ = std::make_unique<UpdateCheck>(
        BASE, facts.platformName(), facts.appVersion(), log_.function(),
        [this](const std::string& v, const std::string& own, const std::string& address,
               UpdateCheck::Continuation next) { showUpdate(v, own, address, std::move(next)); });
    // The rest of the start hangs on this continuation: the module check and the login page come
    // only when it is called.
    update_->checkUpdate([this] { afterUpdateCheck(); });
}

void Main::showUpdate(const std::string& newVersion, const std::string& own, const std::string& address,
                      UpdateCheck::Continuation next) {
    // Needs this object to be on the stage, since the prompt is sized from it.
    rt::Stage* st = stage();
    const PlatformFacts& facts = PlatformFacts::current();
    double w = st->stageWidth(), h = st->stageHeight();
    if (facts.isMobile()) {
        w = facts.fullScreenWidth(*st);
        h = facts.fullScreenHeight(*st);
    }
    auto prompt = std::make_shared<UpdatePrompt>(
        w, h, UpdatePrompt::Texts{newVersion, own, address},
        [](const std::string& url) {
            // Only web addresses go to the system browser, and never through a shell.
            if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0)
                rt::Platform::instance().browser()->open(url);
        },
        std::move(next));
    prompt->build();
    addChild(prompt);
    prompt_ = prompt;
    log("update prompt shown: " + newVersion);
}

void Main::afterUpdateCheck() {
    // Every installed code module must pass the check the runtime makes before running one.
    InstalledCheck check = checkInstalledModules();
    // Only the map is moved out; the findings are still read from check below.
    verifiedModules_ = std::move(check.verified);
    const auto& findings = check.findings;
    if (!findings.empty()) {
        for (auto& f : findings)
            log("installed file check failed: " + f.file + ": " + f.reason);
        showTamperMessage(TAMPER_TEXT);
        // A single refused module ends the start here, before a web view is made, so no sign-in
        // can take place.
        return;
    }
    showLogin();
}

// Shown both when the installed module check fails and when the loader module is refused at
// loading. There is no button on it, and nothing here removes it again.
void Main::showTamperMessage(const std::string& text) {
    auto message = rt::TextField::create();
    auto f = rt::TextFormat::create();
    f->font = "_sans";
    f->size = 16;
    f->color = 0xF0D9A0;
    f->align = rt::TextAlign::Center;
    message->setDefaultTextFormat(f);
    message->setMultiline(true);
    message->setWordWrap(true);
    message->setSelectable(false);
    rt::Stage* st = stage();
    // Stands in for the stage's size when the object is not on one, so the text still gets a width
    // to wrap at.
    double w = st ? st->stageWidth() : 1000, h = st ? st->stageHeight() : 600;
    message->setWidth(w * 0.8);
    // A tenth of the width on the left and eight tenths for the text leave a tenth on the right,
    // so the block is centred: on 1000 it runs from 100 to 900.
    message->setX(w * 0.1);
    message->setY(h * 0.45);
    message->setText(text);
    // The height of wrapped text depends on its width and content, so both must be set before it
    // is measured.
    message->setHeight(message->textHeight() + 10);
    addChild(message);
}

// Makes the web view and loads the login page. The listeners and the area are set before the
// address is loaded, so that the first address change or error is already heard.
void Main::showLogin() {
    log("opening login page");
    web_ = rt::Platform::instance().createWebView();
    web_->setAttached(true);
    webListeners_ +=
        web_->addEventListener(rt::Event::LOCATION_CHANGING, [this](rt::Event& e) { onLocation(e); });
    webListeners_ +=
        web_->addEventListener(rt::Event::LOCATION_CHANGE, [this](rt::Event& e) { onLocation(e); });
    webListeners_ += web_->addEventListener(rt::ErrorEvent::ERROR, [this](rt::Event& e) {
        auto* err = dynamic_cast<rt::ErrorEvent*>(&e);
        std::string text = err ? err->text : std::string();
        log("webview error: " + text);
        showLoginDeadEnd(loginDeadEndText(text));
    });
    layout();
    const PlatformFacts& facts = PlatformFacts::current();
    web_->loadURL(loginPageAddress(BASE, testKanal, facts.appVersion(), facts.platformName()));
    watchLoginPage();
}

void Main::watchLoginPage() {
    // Ends a wait left from an earlier try, so that at most one is running and each try gets its
    // full time.
    stopLoginWatch();
    // The page keeps its own time; when it does not come at all, the player is told.
    loginWatch_ = rt::EventLoop::instance().callLater(LOGIN_ANSWER_MS, [this] {
        // This timer has fired, so its id is forgotten first; stopLoginWatch() would otherwise
        // cancel an id that is spent.
        loginWatch_ = 0;
        log("login page: no answer after " + std::to_string(int(LOGIN_ANSWER_MS / 1000)) + " s");
        showLoginDeadEnd(loginDeadEndText("no answer"));
    });
}

void Main::showLoginDeadEnd(const std::string& text) {
    // After the hand-off there is no web view and a late error says nothing to the player. While a
    // notice is up, the first cause stays and later ones are only logged by their callers.
    if (!web_ || notice_) return;
    stopLoginWatch();
    // The view is detached but kept with its listeners, so that retryLogin() can attach it again.
    web_->setAttached(false);
    notice_ = rt::StageNotice::create(text, RETRY_LABEL, [this] { retryLogin(); });
    addChild(notice_);
    layout();
    std::string line = text;
    std::replace(line.begin(), line.end(), '\n', ' ');
    log("login page dead end shown: " + line);
}

void Main::retryLogin() {
    // Removing the notice first also lets showLoginDeadEnd() show a new one if this try fails too.
    if (notice_) notice_->close();
    notice_.reset();
    if (!web_) return;
    log("login page: trying again");
    web_->setAttached(true);
    layout();
    const PlatformFacts& facts = PlatformFacts::current();
    // The address is built again instead of reloaded, as the view may have been left on some other
    // page.
    web_->loadURL(loginPageAddress(BASE, testKanal, facts.appVersion(), facts.platformName()));
    watchLoginPage();
}

// Serves both the announced and the completed address change. An address that is not the game page
// is left alone; the game page of this site ends the login, provided its query names a user and a
// key.
void Main::onLocation(rt::Event& event) {
    auto* change = dynamic_cast<rt::LocationChangeEvent*>(&event);
    if (!change || !web_) return;
    // Only the completed change shows that a page came; an announced one keeps the wait running.
    if (event.type() == rt::Event::LOCATION_CHANGE) stopLoginWatch();
    const std::string location = change->location;
    // The query can carry the sign-in key, which is not yet known to the log as a secret at this
    // point, so it is cut off.
    log("web " + event.type() + ": " + withoutQuery(location));
    Navigation kind = classifyNavigation(location, BASE);
    if (kind == Navigation::Other) return;
    if (kind == Navigation::Foreign) {
        log("game page on a foreign address ignored");
        return;
    }
    // The game page is only a signal with parameters, so where the event allows it the web view is
    // kept from opening it.
    if (event.cancelable()) event.preventDefault();
    QueryRecord record = parseQuery(gamePageQuery(location));
    auto user = record.find("user"), key = record.find("key");
    // An empty value counts as missing. The view stays open in that case and the player remains at
    // the login.
    if (user == record.end() || key == record.end() || user->second.empty() || key->second.empty()) {
        log("game page without user or key: not started");
        return;
    }
    stopLoginWatch();
    // Must come before startGame(), so that the log knows the key before any line or report from
    // the hand-off is written.
    log_.addSecret(key->second);

    if (notice_) notice_->close();
    notice_.reset();
    // The listeners go first, so that detaching and disposing of the view cannot call back into
    // this class. Moving web_ out leaves it null, which makes layout(), onLocation() and
    // showLoginDeadEnd() pass over the view from now on.
    webListeners_.clear();
    auto web = std::move(web_);
    web->setAttached(false);
    web->dispose();

    startGame(record);
    if (PlatformFacts::current().isAndroid()) loadPerformanceModule();
}

void Main::startGame(const QueryRecord& record) {
    // A parameter that the query lacks reads as an empty string.
    auto value = [&](const char* name) {
        auto it = record.find(name);
        return it == record.end() ? std::string() : it->second;
    };
    const PlatformFacts& facts = PlatformFacts::current();
    // 1, 2.
    log("login ok, user=" + value("user") + " site=" + value("site"));
    // Set before the modules load, so that a report about their failure already names the user.
    reporter_->setUser(value("user"));
    hesapAdi = value("user");
    // 3. The device cache in full.
    devicecache::VuskPack::init(BASE, log_.function(), cacheReportBody);
    // 4. Screen mode and plain connection on phones.
    if (facts.isMobile()) {
        log(VuskAyar::olcekle(*stage()));
        VuskAyar::duzBaglanti(log_.function());
    }
    // The clock watch runs from the hand-off on.
    clockWatch_ = std::make_unique<ClockWatch>(log_.function(), [this](const std::string& t) { report(t); });
    // Samples of the clock can lead to a report, so the user name has to be set by now.
    clockWatch_->start();
    // 5, 6. The loader module; a missing file raises here and reaches onUncaught.
    const std::string file = std::string(contracts::files::LOADER_MODULE) + kModuleExt;
    // The map is keyed by the path relative to the installation directory, so a bare file name
    // finds only a module lying directly in it.
    std::optional<rt::VerifiedContainer> verified = takeVerified(file);
    rt::ByteArray bytes;
    if (!verified) bytes = rt::FileRef::install(file).readAll();
    // Taken now because the container is moved away when it is loaded below.
    const size_t length = verified ? verified->bytes().size() : bytes.length();
    log(file + " " + std::to_string(length) + " bytes, starting");
    // 7. The start parameters.
    StartParameters params = startParameters(record, configAddress(BASE, testKanal));
    // 8. Mirrored into the root's parameters.
    try {
        rt::MapPtr rootParams = rt::applicationLoaderInfo()->parameters();
        for (auto& [k, v] : params)
            rootParams->set(k, rt::Value(v));
        // Reads one value back to see whether the runtime really kept what was set. The outcome is
        // only logged, since the module also gets the parameters through its load context.
        bool mirrored = rootParams->get("user").toString() == value("user");
        log(std::string("stage parameters mirrored: ") + (mirrored ? "true" : "false"));
    } catch (const std::exception& e) {
        log("stage parameters not writable: " + errorText(e));
    }
    // 9. Into the shell's own space, code import allowed, with the start parameters.
    rt::LoadContext context;
    context.space = nullptr;
    context.allowCodeImport = true;
    context.moduleName = contracts::files::LOADER_MODULE;
    for (auto& [k, v] : params)
        context.parameters.set(k, rt::Value(v));
    // 10. The module host.
    gameLoader_ = std::make_shared<rt::CodeLoader>(contracts::files::LOADER_MODULE);
    // The listeners are attached before loading begins, so that neither the end of the
    // initialisation nor an early failure goes unheard.
    gameLoader_->contentLoaderInfo()->addEventListener(rt::Event::INIT, [this](rt::Event&) {
        // The byte loader is defined now: the device cache's hook must be in place before
        // its first request, which a fast link sends well within the cache's poll.
        devicecache::VuskPack::loaderLoaded();
        log("Loading" + kModuleExt + " initialised");
    });
    gameLoader_->contentLoaderInfo()->addEventListener(rt::ErrorEvent::IO_ERROR, [this](rt::Event& e) {
        auto* err = dynamic_cast<rt::ErrorEvent*>(&e);
        std::string text = err ? err->text : std::string();
        log("loader io error: " + text);
        // A loader module that passed the installed-file check and is refused now is
        // damaged all the same: the player is told so, and the operator hears of it.
        showTamperMessage(TAMPER_TEXT);
        report("loader module refused: " + text);
    });
    // Errors raised inside the module arrive at the loader's own scope, not only at the root one,
    // and are led to the same handler. The handle is kept for the destructor.
    loaderUncaught_ = gameLoader_->uncaughtErrorScope()->addListener(
        [this](rt::UncaughtErrorEvent& e) { onUncaught(e); }, this);
    // 11. Lowest child, beneath the status text.
    addChildAt(gameLoader_, 0);
    // 12. The container checked before the login page is not checked again.
    if (verified) {
        // Runs the very bytes that were checked before the login, so a file changed on disk in the
        // meantime has no effect. The other branch hands over bytes read just now.
        gameLoader_->loadVerified(std::move(*verified), std::move(context));
    } else {
        gameLoader_->loadBytes(bytes.bytes(), std::move(context));
    }
}

// Loads the second module after the loader module has been started. It is optional: a missing file
// ends the method quietly, where startGame() would raise.
void Main::loadPerformanceModule() {
    const std::string file = std::string(contracts::files::PERFORMANCE_MODULE) + kModuleExt;
    std::optional<rt::VerifiedContainer> verified = takeVerified(file);
    rt::ByteArray bytes;
    if (!verified) {
        rt::FileRef ref = rt::FileRef::install(file);
        if (!ref.exists()) return;
        bytes = ref.readAll();
    }
    performanceLoader_ = std::make_shared<rt::CodeLoader>(contracts::files::PERFORMANCE_MODULE);
    performanceUncaught_ = performanceLoader_->uncaughtErrorScope()->addListener(
        [this](rt::UncaughtErrorEvent& e) { onUncaught(e); }, this);
    // Added to the stage itself, above this object, and not as a child of it like the game loader.
    // Without a stage the module is still loaded.
    if (rt::Stage* st = stage()) st->addChild(performanceLoader_);
    rt::LoadContext context;
    context.allowCodeImport = true;
    context.moduleName = contracts::files::PERFORMANCE_MODULE;
    if (verified) {
        performanceLoader_->loadVerified(std::move(*verified), std::move(context));
    } else {
        performanceLoader_->loadBytes(bytes.bytes(), std::move(context));
    }
}

// Hands a verified container over once. It is moved out and its entry erased, so a second call for
// the same file returns nothing and the caller has to read the file itself.
std::optional<rt::VerifiedContainer> Main::takeVerified(const std::string& file) {
    auto it = verifiedModules_.find(file);
    if (it == verifiedModules_.end()) return std::nullopt;
    std::optional<rt::VerifiedContainer> out = std::move(it->second);
    verifiedModules_.erase(it);
    return out;
}

// The one handler for the root scope and both loaders: the error goes to the log in full form and
// to the reporter, which applies its own limits on number and length.
void Main::onUncaught(rt::UncaughtErrorEvent& event) {
    std::string text = event.uncaughtText();
    log("UNCAUGHT: " + text);
    report(text);
}

void Main::report(const std::string& text) {
    // The text is redacted before the reporter sees it, so the key registered in onLocation() is
    // taken out before the report is cut or sent.
    reporter_->report(log_.redact(text));
}

// Returns a reference to one function object, built at the first call, so that other code can
// assign the way home without this class knowing what it does.
std::function<void()>& Main::returnHomeWay() {
    static rt::NoDestroy<std::function<void()>> way;
    return *way;
}

void Main::returnHome() {
    // Does nothing as long as no way has been set.
    if (auto& way = returnHomeWay()) way();
}

VORNA_DEFINE_CLASS(Main, "Main") {
    // The variables are handed over by address and under names written out here, so renaming a C++
    // member does not change the name that the runtime's code uses.
    cls.staticVariable("BASE", &Main::BASE)
        .staticVariable("hesapAdi", &Main::hesapAdi)
        .staticVariable("testKanal", &Main::testKanal)
        .staticMethod("returnHome", &Main::returnHome);
}

} // namespace shell
