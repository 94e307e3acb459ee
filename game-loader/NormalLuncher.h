#pragma once
// Starts the host game client: loads its core code module and its interface package,
// feeds the package's component sets to the factory, constructs the client by its
// definition names, calls its `lunch` and follows its start-up on the loading view until
// the client reports its core set up. The main launch and the new-player path both end
// here.
#include "runtime/core/xml.h"
#include "runtime/display/stage.h"
#include "runtime/events/event_dispatcher.h"
#include "runtime/loop/event_loop.h"

#include "game-loader/launch/LaunchProgress.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gameloader {

class NormalLuncher : public rt::EventDispatcher {
    VORNA_OBJECT(NormalLuncher, rt::EventDispatcher)
public:
    static constexpr const char* UIMODULE_NAME = "mainloading";
    static constexpr const char* CORE_CODE = "2.png";
    static constexpr const char* ZELTU_CLASS_PATH = "zeltu.lunch.Zeltu";
    static constexpr const char* CONFIG_PARSER_CLASS = "zeltu.lunch.ConfigParaser";
    static constexpr const char* STARTUP_LOADER_CLASS = "zeltu.lunch.StartupResourcesLoader";
    static constexpr const char* UIMODULE_TYPES_CLASS = "zeltu.datas.UIModuleTypes";
    static constexpr const char* SOCKET_MANAGER_CLASS = "zeltu.service.managers.SocketManager";
    static constexpr const char* CORE_SETUP_LOAD_COMPLETE = "coreSetupLoadComplete";
    static constexpr const char* CORE_ERROR_LOG = "解析核心库异常，重新请求2.png";
    static constexpr const char* ITEM_PREFIX = "Yükleniyor    ";
    static constexpr int LOAD_PRIORITY = 8;
    // A core module that cannot be set up is fetched again this many times, after a
    // pause that grows by RELOAD_PAUSE_MS each time; then the player is told.
    static constexpr int MAX_CORE_RELOADS = 5;
    static constexpr double RELOAD_PAUSE_MS = 1000;
    static constexpr const char* GIVE_UP_TEXT = "Oyun yüklenemedi, lütfen daha sonra tekrar deneyin";
    // Runtime major versions whose local file store misbehaves.
    static inline const std::vector<int> CLOSE_LIST = {21};

    // What the launch reaches outside the loader; tests put recorders in their place.
    struct Services {
        std::function<void(const rt::Value& userId, const std::string& message, const rt::XmlPtr& config)> sendLog;
        std::function<void()> refreshWebSite;
        // "startup:" lines; by default on stderr on a debugging runtime only.
        std::function<void(const std::string& line)> debugTrace;
    };
    static Services& services();
    static Services defaultServices();

    using Callback = std::function<void()>;

    NormalLuncher();
    ~NormalLuncher() override;

    // `view` offers setProgress, setItemLoaderInfo and hide (called by name). The callback
    // runs once, when the host's core is set up.
    void lunch(rt::XmlPtr config, rt::MapPtr account, std::shared_ptr<rt::Stage> stage, rt::ObjectPtr view,
               Callback callback = nullptr);
    // Where the message goes when the launch gives up.
    std::function<void(const std::string&)> showMessage;

    // The runtime's major version (second word of the version string, first field before
    // a comma); nothing when the string has no such field.
    static std::optional<int> runtimeMajor(std::string_view versionString);
    // Whether the local file store stays open on a runtime with this version string.
    static bool storeOpenFor(std::string_view versionString);

    // A load of the run moved: the view's progress and item line, and the stall watch.
    void showLoadProgress(double fraction, int (*scale)(double), const std::string& url);

    int coreReloads() const { return coreReloads_; }
    bool finished() const { return finished_; }
    bool gaveUp() const { return gaveUp_; }
    const StallWatch& stallWatch() const { return stall_; }

private:
    void switchLocalStore();
    void loadCore();
    void loadPackage();
    void onPackage(const rt::Value& content);
    void unpack(std::span<const uint8_t> package);
    void startHost();
    void coreFailed(const std::exception& error);
    void giveUp();
    // Ends the run: nothing more is followed and the run lets go of itself.
    void stop();
    void followProgress();
    void onCoreSetUp();
    void endFollowing();
    void setViewProgress(int value);
    void setViewItem(double fraction, const std::string& text);
    void debug(const std::string& text) const;
    std::string coreAddress() const;
    std::string packageAddress() const;

    rt::XmlPtr config_;
    rt::MapPtr account_;
    std::shared_ptr<rt::Stage> stage_;
    rt::ObjectPtr view_;
    Callback callback_;
    std::shared_ptr<NormalLuncher> keepAlive_;
    rt::ClassInfo* startupClass_ = nullptr;
    rt::ObjectPtr host_;
    rt::ListenerGroup hostListeners_;
    rt::ListenerHandle frameListener_;
    double lastTotal_ = 0;
    bool totalSeen_ = false;
    double lastSubPro_ = 0;
    std::string lastSubName_;
    bool subSeen_ = false;
    StallWatch stall_;
    int coreReloads_ = 0;
    rt::EventLoop::TimerId reloadTimer_ = 0;
    bool finished_ = false;
    bool gaveUp_ = false;
};

} // namespace gameloader
