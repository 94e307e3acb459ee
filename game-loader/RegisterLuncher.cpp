/*
 * Prepares character creation for a new player, then hands over to the main launch. `lunch` queues
 * five loads; each completion stores its text and counts up, and the fifth runs `parse`, which
 * fills those shared text managers not yet set up and closes the loading view. The end of that
 * exit shows the creation screen, and its report starts a NormalLuncher whose callback unloads
 * this object. parsed_ and unloaded_ shut out late events. Deferred callbacks hold weak pointers,
 * so the owner must keep the object until onUnload runs.
 */
#include "game-loader/RegisterLuncher.h"

#include "game-loader/LoginPreload.h"
#include "game-loader/NormalLuncher.h"
#include "game-loader/newbie/NewbieSPHelper.h"
#include "instance/LayerManager.h"
#include "loader/DisplayLoader.h"
#include "loader/FilterWordAnalyzer.h"
#include "loader/LanguageAnalyzer.h"
#include "loader/LoaderManagerII.h"
#include "loader/NamesLibAnalyzer.h"
#include "loader/data/LoaderInfo.h"
#include "loading/MaxLoadingII.h"
#include "loading/RegisterLoading.h"
#include "loading/SmallLoading.h"
#include "manager/AgentFilterManager.h"
#include "manager/FilterWordManager.h"
#include "manager/LanguageMgr.h"
#include "manager/NamesLibManager.h"
#include "register/MainFigureView.h"
#include "register/RegisterUIConfig.h"
#include "runtime/util/text.h"
#include "ui/ComponentFactory.h"
#include "ui/ComponentSetting.h"

#include <cmath>

namespace gameloader {

using loader::LoaderInfo;
using ui::ComponentSetting;

namespace {

std::string lower(std::string s) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes of UTF-8 text become where char is signed.
    for (auto& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "a.txt?rnd=7" gives "a.txt"; without a question mark find returns npos and substr keeps the
// whole address.
std::string withoutQuery(const std::string& url) { return url.substr(0, url.find('?')); }

// Null or undefined content becomes an empty text, so the analyzers are never handed the word
// "null".
std::string contentText(const rt::Value& content) {
    if (auto bytes = content.bytes()) return bytes->toString();
    return content.isNullish() ? std::string() : content.toString();
}

// The completion takes a copy of `setup`, so it stays valid if the analyzer reports after this
// function has returned. It does not capture the analyzer, which would make the two keep each
// other alive. A report without an argument, or with one of another type, is dropped.
template <typename Analyzer, typename Setup> void analyze(const std::string& text, Setup setup) {
    auto analyzer = std::make_shared<Analyzer>(rt::Value::function("analyzed", [setup](rt::Args a) {
        if (auto done = a.empty() ? nullptr : a[0].as<Analyzer>()) setup(done);
        return rt::Value();
    }));
    analyzer->analyze(rt::Value(text));
}

} // namespace

std::shared_ptr<RegisterLuncher> RegisterLuncher::create() { return std::make_shared<RegisterLuncher>(); }

int RegisterLuncher::progressFor(double fraction, int finished, int count) {
    // Guards the division while no loads are counted. With 2 of 5 loads finished and the current
    // one half done, the result is 50 + 50 * (0.5 * 2 / 5) = 60; until the first load finishes it
    // stays at 50.
    if (count <= 0) return 50;
    return int(std::floor(50 + 50 * (fraction * finished / count)));
}

std::vector<RegisterLuncher::Load> RegisterLuncher::resourceList() const {
    // The language and names texts follow the debug switch, while the other two texts have a fixed
    // form. Loading sets the switch to false when it reads the configuration.
    const int textType = loader::DisplayLoader::isDebug ? LoaderInfo::TEXT_LOADER : LoaderInfo::COMPRESS_TEXT_LOADER;
    return {
        {ComponentSetting::getUISourcePath(UIMODULE_NAME), LoaderInfo::MODULE_LOADER},
        {ComponentSetting::ZhanPath(), LoaderInfo::COMPRESS_TEXT_LOADER},
        {ComponentSetting::AgentZhanPath(), LoaderInfo::TEXT_LOADER},
        {ComponentSetting::LanguagePath(), textType},
        {ComponentSetting::NamesLibPath(), textType},
    };
}

void RegisterLuncher::lunch(rt::XmlPtr config, rt::MapPtr account, std::shared_ptr<rt::Stage> stage,
                            bool registerLoading, std::function<void()> onUnload) {
    config_ = std::move(config);
    // One map is shared by the creation screen and the main launch, so what the first writes into
    // it the second sees.
    account_ = account ? std::move(account) : std::make_shared<rt::ValueMap>();
    stage_ = std::move(stage);
    registerLoading_ = registerLoading;
    onUnload_ = std::move(onUnload);
    // shared_from_this needs an object already owned by a shared_ptr, so build it through `create`
    // or make_shared, not on the stack.
    std::weak_ptr<RegisterLuncher> weak = std::static_pointer_cast<RegisterLuncher>(shared_from_this());
    if (registerLoading_) {
        // The register loading screen appears only when the loads outlast the delay. Faster loads
        // finish first, the timer is cancelled, and progress goes to the small loading view
        // throughout.
        registerLoadingTimer_ = rt::EventLoop::instance().callLater(REGISTER_LOADING_DELAY_MS, [weak] {
            auto self = weak.lock();
            if (!self || self->parsed_) return;
            self->registerLoadingTimer_ = 0;
            self->registerLoadingShown_ = true;
            loading::RegisterLoading::instance()->show();
        });
    }
    auto list = resourceList();
    // Must be set before the first load is queued: against a count of 0 the first completion would
    // already run `parse`.
    count_ = int(list.size());
    for (const Load& load : list) {
        // Registers the address as a key. onLoadComplete fills existing keys only, so the module's
        // content is not kept here, though its completion still counts.
        if (load.type != LoaderInfo::MODULE_LOADER) texts_[load.address] = "";
        rt::HttpVariablesPtr vars;
        if (load.type != LoaderInfo::MODULE_LOADER) {
            vars = std::make_shared<rt::HttpVariables>();
            vars->setVariable("rnd", rt::Value(ComponentSetting::LOGIN_RND));
        }
        loader::LoaderManagerII::instance().load(
            load.address, load.type, 8,
            loader::LoaderManagerII::completeCall([weak](const loader::LoaderInfoPtr& info, const rt::Value& content) {
                if (auto self = weak.lock()) self->onLoadComplete(info ? info->url : std::string(), content);
            }),
            loader::LoaderManagerII::progressCall([weak](const loader::LoaderInfoPtr& info) {
                auto self = weak.lock();
                // An unknown size is skipped, which also avoids dividing by zero.
                if (!self || !info || info->bytesTotal <= 0) return;
                self->onLoadProgress(info->bytesLoaded / info->bytesTotal);
            }),
            {}, {}, vars);
    }
}

void RegisterLuncher::setViewProgress(int percent) {
    lastProgress_ = percent;
    if (registerLoadingShown_) {
        loading::RegisterLoading::instance()->setProgress(percent);
        return;
    }
    loading::SmallLoading::Instance()->setProgress(percent);
}

void RegisterLuncher::onLoadProgress(double fraction) {
    if (parsed_ || unloaded_) return;
    setViewProgress(progressFor(fraction, finished_, count_));
}

void RegisterLuncher::onLoadComplete(const std::string& url, const rt::Value& content) {
    if (parsed_ || unloaded_) return;
    // The reported address may differ from the requested one in query and letter case, and may
    // have more text in front, so both sides are lowered and the key needs only to be contained in
    // it.
    const std::string completed = lower(withoutQuery(url));
    for (auto& [address, text] : texts_)
        if (completed.find(lower(address)) != std::string::npos) text = contentText(content);
    if (++finished_ < count_) return;
    // Clearing the id in the same step keeps `unload` from cancelling the timer a second time.
    if (registerLoadingTimer_) rt::EventLoop::instance().cancel(std::exchange(registerLoadingTimer_, 0));
    parse();
}

void RegisterLuncher::parse() {
    // Set first, so that progress or completions arriving from here on cannot touch the texts or
    // run this again.
    parsed_ = true;
    if (config_) {
        for (const auto& found : config_->node().select_nodes(".//NODE")) {
            pugi::xml_node node = found.node();
            // A NODE without a site attribute reads as "" in pugixml. If several nodes carry the
            // site, the last one decides.
            if (ComponentSetting::SITE != node.attribute("site").value()) continue;
            // Anything but the exact text "true", a missing SWITCHS element included, turns
            // trimming off.
            manager::FilterWordManager::filterTrim =
                std::string_view(node.child("SWITCHS").attribute("FILTER_TRIM").value()) == "true";
        }
    }
    auto text = [&](const std::string& address) -> const std::string& { return texts_[address]; };
    // The managers are shared by the program, so each is filled only if nothing has set it up
    // before.
    if (!manager::FilterWordManager::hasSetup())
        analyze<loader::FilterWordAnalyzer>(text(ComponentSetting::ZhanPath()),
                                            [](const loader::FilterWordAnalyzerPtr& a) { manager::FilterWordManager::setup(a); });
    if (!manager::LanguageMgr::hasSetup())
        analyze<loader::LanguageAnalyzer>(text(ComponentSetting::LanguagePath()),
                                          [](const loader::LanguageAnalyzerPtr& a) { manager::LanguageMgr::setup(a); });
    if (!manager::AgentFilterManager::hasSetup())
        manager::AgentFilterManager::Instance().setup(rt::Value(text(ComponentSetting::AgentZhanPath())));
    if (!manager::NamesLibManager::hasSetup())
        analyze<loader::NamesLibAnalyzer>(text(ComponentSetting::NamesLibPath()),
                                          [](const loader::NamesLibAnalyzerPtr& a) { manager::NamesLibManager::setup(a); });
    instance::ComponentFactory::Instance().setup(creation::RegisterUIConfig::componentSet());

    std::weak_ptr<RegisterLuncher> weak = std::static_pointer_cast<RegisterLuncher>(shared_from_this());
    // The exit of either loading view may end after `unload`, hence the second look at unloaded_.
    auto show = [weak] {
        if (auto self = weak.lock(); self && !self->unloaded_) self->showFigureView();
    };
    if (registerLoadingShown_) {
        loading::RegisterLoading::instance()->exit(show);
        return;
    }
    loading::SmallLoading::Instance()->exit([show](rt::Value) { show(); });
}

void RegisterLuncher::showFigureView() {
    auto& layers = instance::LayerManager::Instance();
    // Goes into the layer before the creation view so that it lies beneath it.
    backdrop_ = std::make_shared<rt::Shape>();
    backdrop_->graphics().beginFill(0x000000, 1);
    backdrop_->graphics().drawRect(0, 0, BACKDROP_WIDTH, BACKDROP_HEIGHT);
    backdrop_->graphics().endFill();
    layers.addToLayer(backdrop_, instance::LayerManager::STAGE_TOP_LAYER, true, true,
                      instance::LayerManager::ALPHA_BLOCKGOUND);
    std::weak_ptr<RegisterLuncher> weak = std::static_pointer_cast<RegisterLuncher>(shared_from_this());
    view_ = creation::MainFigureView::create(
        account_,
        [weak] {
            if (auto self = weak.lock()) self->continueToMainLaunch();
        },
        NewbieSPHelper::storeNameChosen);
    layers.addToLayer(view_, instance::LayerManager::STAGE_TOP_LAYER, true, true,
                      instance::LayerManager::ALPHA_BLOCKGOUND, 0, true);
    LoginPreload::load(false);
}

void RegisterLuncher::continueToMainLaunch() {
    // After `unload` the configuration, account and stage are released and could not be passed on.
    if (unloaded_) return;
    auto loadingView = loading::MaxLoadingII::Instance();
    loadingView->show(instance::LayerManager::Instance().getLayerByType(instance::LayerManager::STAGE_TOP_LAYER));
    std::weak_ptr<RegisterLuncher> weak = std::static_pointer_cast<RegisterLuncher>(shared_from_this());
    // The launch keeps itself alive until it is done.
    auto luncher = std::make_shared<NormalLuncher>();
    // The message is dropped quietly if this object is gone or nobody set showMessage.
    luncher->showMessage = [weak](const std::string& text) {
        if (auto self = weak.lock(); self && self->showMessage) self->showMessage(text);
    };
    // The backdrop and creation view stay up until this callback, when the host's core is set up.
    luncher->lunch(config_, account_, stage_, loadingView, [weak] {
        if (auto self = weak.lock()) self->unload();
    });
}

void RegisterLuncher::unload() {
    if (unloaded_) return;
    // Set before the teardown, so a nested call made by dispose or by the callback returns at
    // once.
    unloaded_ = true;
    if (registerLoadingTimer_) rt::EventLoop::instance().cancel(std::exchange(registerLoadingTimer_, 0));
    if (backdrop_ && backdrop_->parent()) backdrop_->parent()->removeChild(backdrop_);
    if (view_) view_->dispose();
    backdrop_.reset();
    view_.reset();
    config_.reset();
    account_.reset();
    stage_.reset();
    texts_.clear();
    // Runs last because the callback may release the final reference to this object; it is moved
    // into a local first, and no member is touched afterwards.
    if (auto done = std::exchange(onUnload_, nullptr)) done();
}

VORNA_DEFINE_CLASS(RegisterLuncher, "lunch.RegisterLuncher") {
    cls.constructor<>().method("unload", &RegisterLuncher::unload);
}

} // namespace gameloader
