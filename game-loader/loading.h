#pragma once
// The loader module's document class: reads the start parameters, prepares the
// framework, loads the site configuration and the select list, then logs in.
#include "game-loader/NormalLuncher.h"
#include "game-loader/RegisterLuncher.h"
#include "game-loader/queue/LoginQueue.h"
#include "game-loader/queue/LoginQueueView.h"
#include "game-loader/utils/SiteRead.h"
#include "runtime/core/xml.h"
#include "runtime/display/bitmap_data.h"
#include "runtime/display/sprite.h"
#include "runtime/net/http.h"
#include "runtime/text/stage_notice.h"
#include "runtime/text/text_field.h"
#include "runtime/util/rsa.h"

#include <optional>

namespace gameloader {

class Loading : public rt::Sprite {
    VORNA_OBJECT(Loading, rt::Sprite)
public:
    static constexpr const char* LOAD_ERROR = "SELECTLIST_LOAD_ERROR";
    static constexpr const char* CONFIG_FAIL_TEXT = "Load config file fail! Please try again later!";
    static constexpr const char* SELECTLIST_FAIL_TEXT = "Load selectList fail! Please try again later!";
    // Code points of a site's text in the centred tip: three lines across the stage.
    static constexpr size_t MAX_TIP_TEXT = 240;
    static constexpr const char* RETURN_HOME_SUFFIX = "，3 sn sonra giriş sayfasına yönlendirileceksiniz";
    static constexpr double RETURN_HOME_DELAY_MS = 3000;
    // The installable client's shell and its way back to the login page, by name.
    static constexpr const char* SHELL_CLASS = "Main";
    static constexpr const char* SHELL_RETURN_HOME = "returnHome";

    Loading();
    ~Loading() override;
    // The start parameters it was given ("user", "key", "site", "logintype", "config", ...).
    rt::MapPtr parameters() const { return parameters_; }
    // The account record handed on through the launch.
    rt::MapPtr account() const { return account_; }
    std::string loginType() const { return loginType_; }
    std::string configAddress() const { return configAddress_; }
    std::string requestPath() const { return _requestPath; }
    rt::XmlPtr config() const { return config_; }
    std::shared_ptr<rt::TextField> tipText() const { return tip_; }
    const std::optional<rt::RsaPublicKey>& rsaKey() const { return rsaKey_; }

    void showTip(const std::string& text);
    void returnHome();
    // Continues with the login; the select list step calls it.
    void loadLogin();
    // A login result: kind 0 ends with a message and the way home, kind 1 is a queue place.
    void showError(std::string text, int kind, double wait, double place, std::string count);
    // The small loading screen's share of the version tables' bytes: 0 to 50.
    static int versionTablesPercent(double loaded, double total);
    std::shared_ptr<queue::LoginQueue> loginQueue() const { return loginQueue_; }
    std::shared_ptr<queue::LoginQueueView> queueView() const { return queueView_; }

    // The version tables are in: the new-player path, or the main launch.
    void checkLunch();
    // The tutorial progress read and the "updateplayernovice" request it sends.
    static rt::HttpRequestPtr noviceRequest(const std::string& requestPath, const rt::ValueMap& account, int op,
                                            int noviceProcess);
    std::shared_ptr<RegisterLuncher> registerLuncher() const { return registerLuncher_; }
    // A dead end of the road on the stage, while it is shown.
    std::shared_ptr<rt::StageNotice> notice() const { return notice_; }
    // Texts of the dead ends: what could not be done, before the cause in words.
    static constexpr const char* CONFIG_DEAD_END = "Oyun ayarları yüklenemedi.";
    static constexpr const char* SELECTLIST_DEAD_END = "Karakter listesi yüklenemedi.";
    static constexpr const char* LOGIN_DEAD_END = "Giriş sunucusuna ulaşılamadı.";
    static constexpr const char* NOVICE_DEAD_END = "Oyun ilerlemeniz okunamadı.";
    static constexpr const char* RETRY_LABEL = "Tekrar dene";

private:
    void init();
    void loadConfig();
    void requestConfig();
    // Shows the notice, drawn in the tip's lettering; its button runs `retry`.
    void showDeadEnd(const std::string& what, int status, const std::string& detail, std::function<void()> retry);
    void layoutNotice();
    void onConfig();
    void loadSelectList();
    void onSelectList();
    void centreTip();
    void raiseLoadError(const std::string& text);
    void onLoginSuccess(const rt::XmlPtr& answer);
    void scheduleReturnHome();
    // The tutorial progress read, sent beside the version tables; its answer is used
    // once they are in.
    void readNoviceProcess();
    // Main launch, after the tutorial progress is known.
    void onNoviceProcess();
    void loadMainLoadingModule();
    void loadLoadingBackground();
    void switchToMainLoading(rt::BitmapDataPtr background);
    // The new-player path starts here (character creation, then the launch).
    void startNewPlayerPath();
    void showLaunchFailure(const std::string& text);

    rt::MapPtr parameters_;
    rt::MapPtr account_;
    std::string loginType_ = "1";
    std::string configAddress_ = "config.xml";
    std::string _requestPath;
    std::string _flashSite;
    rt::XmlPtr configDoc_;
    rt::XmlPtr config_;
    std::optional<rt::RsaPublicKey> rsaKey_;
    std::shared_ptr<rt::TextField> tip_;
    rt::HttpLoaderPtr configLoader_;
    rt::HttpLoaderPtr selectListLoader_;
    std::shared_ptr<queue::LoginQueue> loginQueue_;
    std::shared_ptr<queue::LoginQueueView> queueView_;
    std::shared_ptr<rt::Object> versionTables_;
    rt::HttpLoaderPtr noviceLoader_;
    std::shared_ptr<SiteRead> configRead_;
    std::shared_ptr<SiteRead> selectListRead_;
    std::shared_ptr<SiteRead> noviceRead_;
    std::shared_ptr<rt::StageNotice> notice_;
    bool noviceArrived_ = false;
    bool tablesDone_ = false;
    std::shared_ptr<RegisterLuncher> registerLuncher_;
    rt::ListenerGroup listeners_;
    rt::ListenerHandle resizeListener_;
    bool started_ = false;
};

} // namespace gameloader
