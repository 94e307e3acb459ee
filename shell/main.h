#pragma once
// The shell's document class: the root display object of the application. It
// prepares the window, keeps the log, reports uncaught errors, runs the update check
// and the login page, and hands the signed-in player to the loader module.
#include "shell/clock_watch.h"
#include "shell/error_reporter.h"
#include "shell/handoff.h"
#include "shell/shell_log.h"
#include "shell/status_text.h"
#include "shell/storage_notice.h"
#include "shell/title_diag.h"
#include "shell/update_check.h"
#include "shell/wide_diag.h"
#include "shell/window_slot.h"

#include "runtime/display/sprite.h"
#include "runtime/events/error_scope.h"
#include "runtime/modules/container.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace rt {
class TextField;
class WebView;
class CodeLoader;
class UncaughtErrorEvent;
class LocationChangeEvent;
class StageNotice;
} // namespace rt

namespace shell {

class UpdatePrompt;

class Main : public rt::Sprite {
    VORNA_OBJECT(Main, rt::Sprite)
public:
    // The game site's base address: scheme and host, no trailing "/".
    explicit Main(std::string baseAddress = {});
    ~Main() override;
    // Runs init now when already on the stage, else when added to it.
    void start();

    // Without any page of the login site by then, the log says so.
    static constexpr double LOGIN_ANSWER_MS = 10000;
    static constexpr const char* TAMPER_TEXT =
        "Oyun dosyaları bozuk ya da değiştirilmiş. Lütfen oyunu yeniden kurun.";

    // Public statics read by name through the definition "Main".
    static std::string BASE;
    static std::string hesapAdi;
    static bool testKanal;

    // The loader's way back to the login page (read by name, like the statics above): the
    // run ends in order and the program starts over. Without a way set (a test), a no-op.
    static void returnHome();
    static std::function<void()>& returnHomeWay();

    // The runtime's notification that the application was invoked; the first one counts.
    void onInvoke();

    void log(std::string_view message);
    std::function<void(const std::string&)> logFunction() { return log_.function(); }
    const ShellLog& shellLog() const { return log_; }
    WideDiag* wideDiag() const { return wideDiag_.get(); }
    ErrorReporter& reporter() { return *reporter_; }

    // The steps of the start-up and the hand-off (public for tests).
    void pencereHazirla();
    void showLogin();
    void layout();
    void onLocation(rt::Event& event);
    void startGame(const QueryRecord& record);
    void onUncaught(rt::UncaughtErrorEvent& event);
    void report(const std::string& text);

    bool started() const { return started_; }
    std::shared_ptr<rt::TextField> status() const { return status_; }
    const StatusText* statusText() const { return statusText_.get(); }
    std::shared_ptr<rt::WebView> web() const { return web_; }
    std::shared_ptr<rt::CodeLoader> gameLoader() const { return gameLoader_; }
    std::shared_ptr<UpdatePrompt> prompt() const { return prompt_.lock(); }
    // The login page's dead end on the stage, while it is shown.
    std::shared_ptr<rt::StageNotice> notice() const { return notice_; }
    // "/test" when the test channel is on.
    std::string chan() const { return channel(testKanal); }

private:
    void init();
    void createStatusText();
    void afterUpdateCheck();
    void showUpdate(const std::string& newVersion, const std::string& own, const std::string& address,
                    UpdateCheck::Continuation next);
    void showTamperMessage(const std::string& text);
    void loadPerformanceModule();
    void stopLoginWatch();
    void watchLoginPage();
    // The login page did not come: the web view steps aside for the notice, whose button
    // asks for the page again.
    void showLoginDeadEnd(const std::string& text);
    void retryLogin();
    // The container the installed-file check verified for a file, handed out once.
    std::optional<rt::VerifiedContainer> takeVerified(const std::string& file);

    bool initDone_ = false;
    bool started_ = false;
    ShellLog log_;
    std::unique_ptr<ErrorReporter> reporter_;
    std::unique_ptr<UpdateCheck> update_;
    std::unique_ptr<ClockWatch> clockWatch_;
    std::unique_ptr<WideDiag> wideDiag_;
    std::unique_ptr<TitleDiag> titleDiag_;
    std::shared_ptr<rt::TextField> status_;
    std::unique_ptr<StatusText> statusText_;
    std::unique_ptr<StorageNotice> storageNotice_;
    std::shared_ptr<rt::WebView> web_;
    rt::ListenerGroup webListeners_;
    std::shared_ptr<rt::CodeLoader> gameLoader_;
    std::shared_ptr<rt::CodeLoader> performanceLoader_;
    // What the installed-file check verified, until the hand-off loads it.
    std::map<std::string, rt::VerifiedContainer> verifiedModules_;
    std::weak_ptr<UpdatePrompt> prompt_;
    std::shared_ptr<rt::StageNotice> notice_;
    rt::ListenerGroup stageListeners_;
    rt::ListenerGroup windowListeners_;
    WindowSlot windowSlot_;
    std::string windowWish_;
    uint64_t loginWatch_ = 0;
    uint64_t rootUncaught_ = 0;
    uint64_t loaderUncaught_ = 0;
    uint64_t performanceUncaught_ = 0;
};

} // namespace shell
