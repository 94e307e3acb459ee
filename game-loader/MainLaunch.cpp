// The main launch of a returning player: tutorial progress, the main loading screen's
// module and background on the small loading screen, the switch to the main loading
// screen, then the host game client.
#include "game-loader/loading.h"

#include "game-loader/launch/LaunchProgress.h"
#include "game-loader/newbie/NewbieSPHelper.h"
#include "loader/LoaderManagerII.h"
#include "loading/MaxLoading.h"
#include "loading/SmallLoading.h"
#include "runtime/display/bitmap.h"
#include "runtime/display/stage.h"
#include "runtime/util/random.h"
#include "runtime/util/text.h"
#include "toplevel/StageReferance.h"
#include "ui/ComponentSetting.h"

#include <algorithm>
#include <cmath>

namespace gameloader {

using loader::LoaderInfo;
using loader::LoaderInfoPtr;
using loader::LoaderManagerII;
using ui::ComponentSetting;

namespace {
constexpr int LAUNCH_PRIORITY = 8;
constexpr const char* UPDATE_NOVICE = "updateplayernovice";
constexpr const char* MAIN_LOADING_BG = "asset.loading.MainLoadingBg";
constexpr const char* BACKGROUND_FILE = "background.jpg";

// The small loading screen from `base` to `base + share` as the load goes.
rt::Value smallProgress(double base, double share) {
    // Maps the loaded fraction onto a slice of the bar. With base 50 and share 30, a half-loaded
    // file shows 50 + 30 * 0.5 = 65. The module load uses 50 to 80 and the background load 80 to
    // 100, so the bar runs on from one to the other.
    return LoaderManagerII::progressCall([base, share](const LoaderInfoPtr& info) {
        if (!info) return;
        const double f = progress::fractionOf(info->bytesLoaded, info->bytesTotal);
        loading::SmallLoading::Instance()->setProgress(int(base + share * f));
    });
}
} // namespace

// Builds a new request at each call, with its own random "rnd", from the account's userId and key.
// The read below passes 0 for both op and noviceProcess.
rt::HttpRequestPtr Loading::noviceRequest(const std::string& requestPath, const rt::ValueMap& account, int op,
                                          int noviceProcess) {
    auto vars = std::make_shared<rt::HttpVariables>();
    vars->setVariable("op", rt::Value(op));
    vars->setVariable("userid", account.get("userId"));
    vars->setVariable("noviceprocess", rt::Value(noviceProcess));
    vars->setVariable("key", account.get("key"));
    vars->setVariable("rnd", rt::Value(rt::randomDouble()));
    auto request = std::make_shared<rt::HttpRequest>(requestPath + UPDATE_NOVICE);
    request->method = "POST";
    request->data = rt::Value(vars);
    return request;
}

// Going on needs two things that may come in either order: this call, noted in tablesDone_, and
// the tutorial progress, noted in noviceArrived_. Whichever comes last calls onNoviceProcess(). An
// account whose isActive is not true leaves for the new player's path with its progress set to 0.
void Loading::checkLunch() {
    if (!(account_->get("isActive") == rt::Value(true))) {
        account_->set("noviceProcess", rt::Value(0));
        startNewPlayerPath();
        return;
    }
    tablesDone_ = true;
    if (noviceArrived_) return onNoviceProcess();
    // A read already under way is left alone; its completion finds tablesDone_ set and goes on
    // from there.
    if (!noviceLoader_) readNoviceProcess();
}

void Loading::readNoviceProcess() {
    // At most one read at a time, and none after one has arrived. noviceLoader_ doubles as the
    // mark of a running read.
    if (noviceLoader_ || noviceArrived_) return;
    noviceLoader_ = std::make_shared<rt::HttpLoader>();
    noviceRead_ = SiteRead::start(
        noviceLoader_, [this] { return noviceRequest(_requestPath, *account_, 0, 0); },
        [this] {
            noviceArrived_ = true;
            if (tablesDone_) onNoviceProcess();
        },
        [this](const SiteRead::Failure& f) {
            showDeadEnd(NOVICE_DEAD_END, f.status, f.detail, [this] {
                // The old loader has to go first, or readNoviceProcess() would take the read for
                // still running and return at once.
                noviceLoader_.reset();
                readNoviceProcess();
            });
        });
}

// Needs the loader that holds the answer, so it is released only after the text has been read into
// the account.
void Loading::onNoviceProcess() {
    account_->set("noviceProcess", rt::Value(NewbieSPHelper::readNoviceProcess(noviceLoader_->data.toString())));
    noviceLoader_.reset();
    loadMainLoadingModule();
}

void Loading::loadMainLoadingModule() {
    // The queue holds only a weak reference, so a pending load does not keep this screen alive; if
    // it has gone by then, the chain ends quietly.
    std::weak_ptr<Loading> weak = self<Loading>();
    LoaderManagerII::instance().load(
        ComponentSetting::getUISourcePath(NormalLuncher::UIMODULE_NAME), LoaderInfo::MODULE_LOADER, LAUNCH_PRIORITY,
        LoaderManagerII::completeCall([weak](const LoaderInfoPtr&, const rt::Value&) {
            if (auto self = weak.lock()) self->loadLoadingBackground();
        }),
        smallProgress(50, 30));
}

void Loading::loadLoadingBackground() {
    std::weak_ptr<Loading> weak = self<Loading>();
    auto vars = std::make_shared<rt::HttpVariables>();
    vars->setVariable("rnd", rt::Value(ComponentSetting::LOGIN_RND));
    LoaderManagerII::instance().load(
        ComponentSetting::getProjectSourcePath(BACKGROUND_FILE), LoaderInfo::DISPLAY_LOADER, LAUNCH_PRIORITY,
        LoaderManagerII::completeCall([weak](const LoaderInfoPtr&, const rt::Value& content) {
            auto self = weak.lock();
            if (!self) return;
            rt::BitmapDataPtr picture;
            // The content may be a bitmap or bare bitmap data. Anything else leaves the picture
            // null, and the launch goes on without a background.
            if (auto bitmap = content.as<rt::Bitmap>()) picture = bitmap->bitmapData();
            else if (auto data = content.as<rt::BitmapData>()) picture = data;
            self->switchToMainLoading(picture);
        }),
        smallProgress(80, 20),
        {}, {}, vars);
}

// The record goes to exit() as its second argument and comes back as the callback's argument, so
// the callback captures nothing but the weak reference. The main screen gets its background before
// it is shown, and the launcher starts only after that.
void Loading::switchToMainLoading(rt::BitmapDataPtr background) {
    auto record = std::make_shared<rt::ValueMap>();
    record->set("url", rt::Value(MAIN_LOADING_BG));
    record->set("bg", background ? rt::Value(background) : rt::Value(nullptr));
    std::weak_ptr<Loading> weak = self<Loading>();
    loading::SmallLoading::Instance()->exit(
        [weak](rt::Value argument) {
            auto self = weak.lock();
            if (!self) return;
            auto bgRecord = argument.mapValue();
            auto screen = loading::MaxLoading::Instance();
            screen->addBgToMc(bgRecord->get("url").toString(), bgRecord->get("bg").as<rt::BitmapData>());
            auto stage = toplevel::StageReferance::stage();
            // The reference gives a raw pointer, while the screen and the launcher take a shared
            // one. Without a stage both receive null.
            auto stagePtr = stage ? std::static_pointer_cast<rt::Stage>(stage->shared_from_this()) : nullptr;
            screen->show(stagePtr);
            // The launcher keeps itself for its run.
            auto luncher = std::make_shared<NormalLuncher>();
            // Set before lunch() so that a launch that gives up has somewhere to report. The weak
            // reference keeps the launcher from owning this object.
            luncher->showMessage = [weak](const std::string& text) {
                if (auto owner = weak.lock()) owner->showLaunchFailure(text);
            };
            luncher->lunch(self->config_, self->account_, stagePtr, screen);
        },
        rt::Value(record));
}

// Reached through the launcher's showMessage when it gives up. The tip is added to the stage only
// when both exist; centring runs in either case.
void Loading::showLaunchFailure(const std::string& text) {
    showTip(text);
    // Above whatever loading screen is up.
    if (auto* stage = toplevel::StageReferance::stage(); stage && tip_) stage->addChild(tip_);
    centreTip();
}

} // namespace gameloader
