/*
 * Brings up the stage and signs the player in. Being added to the stage starts a chain in which
 * each step begins from the success of the one before: start parameters, site configuration,
 * select list, login, version tables and then `checkLunch`. A failed request for the
 * configuration, select list or login puts up a notice whose button repeats that step alone.
 * account_ gathers what each answer adds, and the site key read from the configuration must exist
 * before a login is sent.
 */
#include "game-loader/loading.h"

#include "game-loader/StartParameters.h"
#include "manager/DesktopManager.h"
#include "manager/ExternalInterfaceManager.h"
#include "manager/PageBridge.h"
#include "game-loader/queue/LoginResultValue.h"
#include "game-loader/queue/QueueTexts.h"
#include "game-loader/utils/LoginCredentials.h"
#include "game-loader/utils/RSAKey.h"
#include "game-loader/utils/SiteConfig.h"
#include "loader/Md5Versions.h"
#include "loader/data/LoaderInfo.h"
#include "loading/SmallLoading.h"
#include "instance/LayerManager.h"
#include "loader/DisplayLoader.h"
#include "loader/LoaderManagerII.h"
#include "loader/LoaderSavingManager.h"
#include "loader/data/LoaderPriority.h"
#include "loading/MaxLoading.h"
#include "runtime/core/definition_space.h"
#include "runtime/display/stage.h"
#include "runtime/loop/event_loop.h"
#include "runtime/modules/code_loader.h"
#include "runtime/platform/runtime_facts.h"
#include "runtime/util/random.h"
#include "runtime/util/text.h"
#include "runtime/util/trace.h"
#include "toplevel/StageReferance.h"
#include "ui/ComponentSetting.h"
#include "ui/tip/ShowTipManager.h"
#include "utils/ClassUtils.h"

#include <algorithm>

namespace gameloader {

using ui::ComponentSetting;

namespace {
// Put into request addresses and variables so that a repeated request differs from the last and is
// not answered from a cache.
std::string randomText() { return rt::Value(rt::randomDouble()).toString(); }
} // namespace

Loading::Loading() {
    // While the document class is built, its loading information is the current one.
    if (auto info = rt::LoaderInfo::current()) parameters_ = info->parameters();
    // `init` dereferences the parameters, so a start without loading information gets an empty
    // map.
    if (!parameters_) parameters_ = std::make_shared<rt::ValueMap>();
    account_ = std::make_shared<rt::ValueMap>();
    // Set-up waits for this event because `init` needs the stage, which does not exist for the
    // object during construction.
    listeners_ += addEventListener(rt::Event::ADDED_TO_STAGE, [this](rt::Event&) { init(); });
}

// This listener sits on the shared stage reference and captures a bare `this`, so it must go
// before the object does.
Loading::~Loading() { resizeListener_.remove(); }

void Loading::init() {
    // The event comes again whenever the object is taken off the stage and put back; started_
    // keeps the set-up to a single run.
    if (started_ || !stage()) return;
    started_ = true;
    auto& bridge = manager::ExternalInterfaceManager::instance();
    bridge.isSafeFlash();
    auto stagePtr = std::static_pointer_cast<rt::Stage>(stage()->shared_from_this());
    if (rt::RuntimeFacts::instance().platformCode() != "AND") {
        stagePtr->setAlign("TL");
        stagePtr->setScaleMode("noScale");
    }
    // Comes before the resize listener and the first centring, since both go through
    // StageReferance.
    toplevel::StageReferance::setup(stagePtr);
    instance::LayerManager::Instance().setup(*stagePtr);
    // A tip whose class is not loaded yet asks for the tip modules; they come through the queue.
    ui::ShowTipManager::Instance().setTipModuleLoader([] {
        auto& queue = loader::LoaderManagerII::instance();
        // The completion has nothing to do: the modules are loaded for the classes they define.
        auto counted = loader::LoaderManagerII::completeCall([](const loader::LoaderInfoPtr&, const rt::Value&) {});
        queue.load(ui::ComponentSetting::getProjectSourcePath("16.png"), loader::LoaderInfo::MODULE_LOADER,
                   loader::LoaderPriority::Priority_8, counted);
        queue.load(ui::ComponentSetting::getUISourcePath("tips"), loader::LoaderInfo::MODULE_LOADER,
                   loader::LoaderPriority::Priority_8, counted);
    });
    resizeListener_ = toplevel::StageReferance::addEventListener(rt::Event::RESIZE, [this](rt::Event&) {
        centreTip();
        layoutNotice();
    });
    bridge.setup();
    bridge.setSelfAdapting();
    manager::DesktopManager::Instance().checkIsDesktop();

    tip_ = std::make_shared<rt::TextField>();
    // `showDeadEnd` reads this format back to letter its notices, so a change here alters those
    // too.
    auto format = std::make_shared<rt::TextFormat>();
    auto& f = *format;
    f.font = "Arial";
    f.size = 18;
    f.color = 0xFFE186;
    f.bold = true;
    f.align = rt::TextAlign::Center;
    tip_->setDefaultTextFormat(format);
    tip_->setAutoSize("center");
    tip_->setMouseEnabled(false);
    tip_->setSelectable(false);
    tip_->setWidth(1000);
    // Long refusals wrap inside the width instead of running off both sides of the stage.
    tip_->setWordWrap(true);

    auto start = readStartParameters(*parameters_, rt::systemRandom());
    account_ = start.account;
    loginType_ = start.loginType;
    if (loginType_ == "2") manager::DesktopManager::Instance().loginOld();
    if (loginType_ == "4") manager::DesktopManager::Instance().loginNew();
    configAddress_ = start.configAddress;
    // Without the "http" parameter the switch keeps the value it already had.
    if (start.fromHttps) ComponentSetting::ISFROMHTTPS = *start.fromHttps;
    loadConfig();
}

void Loading::loadConfig() {
    auto& context = loader::DisplayLoader::Context();
    // Loaded modules define their classes in the shared space, the same one `returnHome` searches
    // for the shell class. This has to be in place before a module is loaded.
    context.space = rt::DefinitionSpace::sharedPtr();
    context.allowCodeImport = true;
    utils::ClassUtils::setUiSourceDomain(context.space);
    loader::LoaderSavingManager::checkOpen_shared(rt::RuntimeFacts::instance().versionString());
    loader::LoaderSavingManager::setup();

    requestConfig();
}

void Loading::requestConfig() {
    // A retry comes back through here and gets a fresh loader and reader, with nothing left over
    // from the failed attempt.
    configLoader_ = std::make_shared<rt::HttpLoader>();
    // The request is built inside the function, so each call to it draws a new random number.
    configRead_ = SiteRead::start(
        configLoader_, [this] { return std::make_shared<rt::HttpRequest>(configAddress_ + "?rnd=" + randomText()); },
        [this] { onConfig(); },
        [this](const SiteRead::Failure& f) { showDeadEnd(CONFIG_DEAD_END, f.status, f.detail, [this] { requestConfig(); }); });
}

void Loading::showDeadEnd(const std::string& what, int status, const std::string& detail,
                          std::function<void()> retry) {
    if (!stage()) return;
    // One notice at a time: an older one is closed before its replacement is made.
    if (notice_) notice_->close();
    rt::StageNotice::Lettering lettering;
    if (tip_ && tip_->defaultTextFormat()) {
        const auto& f = *tip_->defaultTextFormat();
        // Each field the tip's format leaves unset falls back to the notice's own default.
        lettering = {f.font.value_or(lettering.font), f.size.value_or(lettering.size), f.color.value_or(lettering.color),
                     f.bold.value_or(lettering.bold)};
    }
    notice_ = rt::StageNotice::create(what + "\n" + failureInWords(status, detail), RETRY_LABEL,
                                      [weak = weak_from_this(), retry = std::move(retry)] {
                                          auto self = weak.lock();
                                          if (!self) return;
                                          // Cleared before the retry runs. A retry that fails at
                                          // once stores a new notice here, and clearing afterwards
                                          // would drop that one.
                                          std::static_pointer_cast<Loading>(self)->notice_.reset();
                                          if (retry) retry();
                                      },
                                      lettering);
    // Above whatever loading screen is up.
    stage()->addChild(notice_);
    layoutNotice();
}

void Loading::layoutNotice() {
    if (notice_ && stage()) notice_->layout(stage()->stageWidth(), stage()->stageHeight());
}

void Loading::onConfig() {
    addChild(tip_);
    centreTip();
    configDoc_ = rt::XmlValue::parse(configLoader_->data.toString());
    auto& doc = *configDoc_->document();
    // Must come before the addresses below are read, or they would be taken over unconverted.
    if (ComponentSetting::ISFROMHTTPS) convertToHttps(doc);
    auto config = findConfig(doc);
    // The server answered but the document is of no use, so status 0 goes with a worded detail;
    // the button requests the configuration again.
    if (!config) {
        showDeadEnd(CONFIG_DEAD_END, 0, "the configuration has no config element", [this] { requestConfig(); });
        return raiseLoadError(CONFIG_FAIL_TEXT);
    }
    // A pugixml node is only a handle into its document, so the value shares ownership of the
    // document along with the node.
    config_ = std::make_shared<rt::XmlValue>(configDoc_->document(), config);

    std::string site = account_->get("site").toString();
    auto node = findSiteNode(config, site);
    manager::ExternalInterfaceManager::instance().setExternalInfo(childValue(node, "CLIENT_LOGIN_NAME"),
                                                         childValue(config, "VERSION"));
    _requestPath = childValue(config, "REQUEST_PATH");
    _flashSite = childValue(node, "SITE");

    // These settings are static and read across the program. Paths are joined without a separator:
    // a template path of "t/" gives "t/version.xml", so the configured values must end in their
    // own slash.
    ComponentSetting::REQUEST_PATH = _requestPath;
    ComponentSetting::TEMPLATE_PATH = childValue(config, "TEMPLATE_PATH");
    ComponentSetting::VERTION_PATH = ComponentSetting::TEMPLATE_PATH + "version.xml";
    ComponentSetting::RESOURCE_PATH = childValue(config, "ResourcePath");
    ComponentSetting::BACKUP_RESOURCE_PATH = childValue(config, "Backup_ResourcePath");
    ComponentSetting::LANGUAGE = childValue(config, "LANGUAGE");
    ComponentSetting::SITE = site;
    // Drawn once per configuration read. RegisterLuncher puts the same number on its text
    // requests, so those of one login agree.
    ComponentSetting::LOGIN_RND = double(rt::randomInt(0, 10000));
    ComponentSetting::initWorkedResourcePath();
    loader::DisplayLoader::isDebug = false;
    loader::DisplayLoader::isOldres = false;
    loading::MaxLoading::showNetTips = false;

    // An unknown site ends the chain here: there is no key to read, so neither the select list nor
    // the login is requested.
    if (!node) {
        showTip("Hedef bulunamadı：" + rt::cutWithEllipsis(site, MAX_TIP_TEXT) + RETURN_HOME_SUFFIX);
        scheduleReturnHome();
        return;
    }
    // A key that is not Base64, is zero or too short raises here: no login goes out without it.
    auto siteKey = readSiteKey(node);
    rsaKey_ = siteKey->key();
    // The account record carries the key as well, for code that receives the account but not this
    // object.
    account_->set("RSAkey", rt::Value(rt::ObjectPtr(siteKey)));
    loadSelectList();
}

void Loading::loadSelectList() {
    auto vars = std::make_shared<rt::HttpVariables>();
    vars->setVariable("username", account_->get("user"));
    vars->setVariable("site", account_->get("site"));
    vars->setVariable("rnd", rt::Value(rt::randomDouble()));
    selectListLoader_ = std::make_shared<rt::HttpLoader>();
    selectListRead_ = SiteRead::start(
        selectListLoader_,
        [this, vars] {
            // The variables are shared between attempts, and only the random number is renewed for
            // each request.
            vars->setVariable("rnd", rt::Value(rt::randomDouble()));
            auto request = std::make_shared<rt::HttpRequest>(_requestPath + "loginselectlist");
            request->data = rt::Value(vars);
            return request;
        },
        [this] { onSelectList(); },
        [this](const SiteRead::Failure& f) {
            // A failure is told twice on purpose of each channel: the notice lets the player
            // retry, the error event reaches the shell.
            showDeadEnd(SELECTLIST_DEAD_END, f.status, f.detail, [this] { loadSelectList(); });
            raiseLoadError(SELECTLIST_FAIL_TEXT);
        });
}

void Loading::onSelectList() {
    auto entry = readSelectList(selectListLoader_->data.toString());
    // An answer without an item is no failure: the account keeps what it had and the login still
    // goes out.
    if (entry.hasItem) {
        if (entry.active) account_->set("isActive", rt::Value(true));
        account_->set("userId", rt::Value(entry.userId));
    }
    account_->set("canJumpNovie", rt::Value(true));
    loadLogin();
}

void Loading::loadLogin() {
    // Without the site key nothing is sent: the credentials never travel in clear.
    if (!rsaKey_) return;
    auto& account = *account_;
    std::string credentials = credentialsText(account.get("user").toString(), account.get("password").toString(),
                                              account.get("tempPassword").toString(),
                                              account.get("userId").toString());
    bool desktop = manager::DesktopManager::Instance().isDesktop();
    // The desktop client overrides the start parameter: a loginType of "1" is sent as "2", and
    // stays so for later attempts.
    if (desktop) loginType_ = "2";
    std::string p2 = account.get("p2").toString();
    auto vars = std::make_shared<rt::HttpVariables>();
    vars->setVariable("p", rt::Value(encryptCredentials(*rsaKey_, credentials)));
    vars->setVariable("site", account.get("site"));
    vars->setVariable("p2", rt::Value(p2));
    vars->setVariable("custom", account.get("custom"));
    vars->setVariable("loginType", rt::Value(loginType_));
    vars->setVariable("client", rt::Value(desktop ? "true" : "false"));
    // A missing p2 turns into the text "undefined" through toString, so that counts as empty too.
    // With a request path of "r/", no p2 gives "r/login" and any other value "r/login2".
    std::string address = _requestPath + (p2.empty() || p2 == "undefined" ? "login" : "login2");
    loginQueue_ = std::make_shared<queue::LoginQueue>(
        address, vars, [this](rt::XmlPtr answer) { onLoginSuccess(answer); },
        [this](std::string text, int kind, double wait, double place, std::string count) {
            showError(std::move(text), kind, wait, place, std::move(count));
        });
    // A login is not sent again by itself; the player may.
    loginQueue_->onFailed = [this](int status, const std::string& detail) {
        // The queue display goes first, so no stale place in the queue stays up next to the
        // notice.
        if (queueView_) {
            queueView_->dispose();
            queueView_.reset();
        }
        showDeadEnd(LOGIN_DEAD_END, status, detail, [this] { loadLogin(); });
    };
    loginQueue_->load();
}

void Loading::showError(std::string text, int kind, double wait, double place, std::string count) {
    // Kind 0 is a refusal and ends the attempt; other kinds mean the player is waiting and carry
    // the queue figures.
    if (kind == 0) {
        // A refusal the site words itself is shown as sent, cut to the lines the tip holds.
        showTip(rt::cutWithEllipsis(queue::LoginResultValue::getTipMessageByType(text), MAX_TIP_TEXT) +
                RETURN_HOME_SUFFIX);
        scheduleReturnHome();
        return;
    }
    // Created at the first waiting answer and reused for later ones. The language table arrives on
    // its own time, so the view's texts are refreshed then, provided both this object and the view
    // still exist.
    if (!queueView_ && stage()) {
        queueView_ = queue::LoginQueueView::create(*stage());
        queue::fetchLanguageTable([weak = weak_from_this()] {
            if (auto self = std::static_pointer_cast<Loading>(weak.lock()); self && self->queueView_)
                self->queueView_->refreshTexts();
        });
    }
    if (queueView_) queueView_->update(wait, place, count);
}

void Loading::scheduleReturnHome() {
    // The delay leaves the message readable; the weak pointer covers the object going away
    // meanwhile.
    rt::EventLoop::instance().callLater(RETURN_HOME_DELAY_MS, [weak = weak_from_this()] {
        if (auto self = weak.lock()) std::static_pointer_cast<Loading>(self)->returnHome();
    });
}

void Loading::onLoginSuccess(const rt::XmlPtr& answer) {
    if (queueView_) {
        queueView_->dispose();
        queueView_.reset();
    }
    // Replaces the userId the select list may have supplied; the login's answer is the one that
    // counts from here.
    account_->set("userId", rt::Value(answer->attribute("userId")));
    account_->set("serverName", rt::Value(answer->attribute("CurrentServerName")));
    if (config_) {
        // Writes the game server's address and port into the configuration itself, so code given
        // config_ later finds the server of this login. The first SocktPath at any depth is used.
        auto socket = config_->node().select_node(".//SocktPath").node();
        if (socket) {
            auto set = [&](const char* name, const std::string& value) {
                auto attr = socket.attribute(name);
                // Setting a value on a missing pugixml attribute does nothing, so the attribute is
                // appended first.
                if (!attr) attr = socket.append_attribute(name);
                attr.set_value(value.c_str());
            };
            set("value", answer->attribute("Address"));
            set("SocketPort", answer->attribute("Port"));
        }
    }
    // This runtime's sockets need no permission file from the game server; worth a line
    // only to someone debugging the connection.
    if (rt::RuntimeFacts::instance().isDebugger())
        rt::trace("Loading", "socket permission of " + answer->attribute("Address") + " not needed, skipped");
    auto small = loading::SmallLoading::Instance();
    small->show(true);
    // The tables fill the lower half of the loading scale, 0 to 50. For a new player
    // RegisterLuncher::progressFor carries on from 50.
    versionTables_ = Md5Versions::create(rt::Value::function("versionTablesDone", [weak = weak_from_this()](rt::Args) {
        if (auto self = weak.lock()) {
            loading::SmallLoading::Instance()->setProgress(50);
            std::static_pointer_cast<Loading>(self)->checkLunch();
        }
        return rt::Value();
    }), rt::Value::function("versionTablesProgress", [weak = weak_from_this()](rt::Args a) {
        auto info = a.empty() ? nullptr : a[0].as<loader::LoaderInfo>();
        if (weak.lock() && info)
            loading::SmallLoading::Instance()->setProgress(versionTablesPercent(info->bytesLoaded, info->bytesTotal));
        return rt::Value();
    }));
    // A returning player's tutorial progress depends on the login alone: it goes out with
    // the tables instead of after them.
    if (account_->get("isActive") == rt::Value(true)) readNoviceProcess();
}

int Loading::versionTablesPercent(double loaded, double total) {
    // Written as negated comparisons so that NaN is caught along with zero and negative sizes.
    if (!(total > 0) || !(loaded > 0)) return 0;
    // 300 of 400 bytes give 50 * 0.75 = 37.5, cut to 37. More bytes than announced are held at 50.
    return int(50 * std::min(1.0, loaded / total));
}

void Loading::raiseLoadError(const std::string& text) {
    // Nobody listens for this kind: it reaches the shell as an uncaught error.
    dispatchEvent(std::make_shared<rt::ErrorEvent>(LOAD_ERROR, false, false, text));
}

void Loading::showTip(const std::string& text) {
    if (!tip_) return;
    tip_->setText(text);
    centreTip();
}

void Loading::centreTip() {
    // A resize can arrive before `init` has made the tip.
    if (!tip_) return;
    // The cast drops the fraction, so the tip sits on whole pixels: a stage 1205 wide and a tip
    // 1000 wide give 102.5, cut to 102.
    tip_->setX(int((toplevel::StageReferance::stageWidth() - tip_->width()) / 2));
    tip_->setY(int((toplevel::StageReferance::stageHeight() - tip_->height()) / 2));
}

void Loading::returnHome() {
    std::string site = account_->get("site").toString();
    auto& page = manager::PageBridge::current();
    // The site name is matched by substring. Matching sites try the shell first and the page
    // second, and with neither the message simply stays; other sites have their own address opened
    // in the current window.
    if (site.find("turkey") != std::string::npos || site.find("vorna") != std::string::npos) {
        // The installable client starts over at its login page; elsewhere the message stays.
        rt::ClassInfo* shell = rt::DefinitionSpace::shared().findClass(SHELL_CLASS);
        // Both the class and its static must be present; a shell without the method falls through
        // to the page.
        if (shell && shell->hasStatic(SHELL_RETURN_HOME)) {
            shell->callStatic(SHELL_RETURN_HOME, {});
            return;
        }
        if (page.available())
            page.call("callInterruption", {account_->get("user"), rt::Value(site)});
        return;
    }
    manager::ExternalInterfaceManager::instance().returnHome();
    page.openInCurrentWindow(_flashSite);
}

// Outside code reaches these members by the quoted names, so those strings must stay even if the
// C++ members are renamed.
VORNA_DEFINE_CLASS(Loading, "Loading") {
    cls.constructor<>()
        .accessor("parameters", &Loading::parameters)
        .accessor("account", &Loading::account)
        .method("returnHome", &Loading::returnHome)
        .method("loadLogin", &Loading::loadLogin);
}

} // namespace gameloader

VORNA_MODULE_DOCUMENT("Loading")
