/*
 * Runs a chain of static steps, each started by the one before: the version tables are read, the
 * interface package and the core module load, the host's startup loader is started, and its
 * completion event ends the chain. The resource lists share one set of counters and one
 * completion, so a new list takes over from the one before. A serial number tells completions of
 * the current list from late ones. setup() has to come before load(), since the later steps pass
 * the configuration and account on to the host.
 */
#include "game-loader/LoginPreload.h"

#include "loader/LoaderManagerII.h"
#include "loader/Md5Versions.h"
#include "loader/data/LoaderInfo.h"
#include "runtime/core/definition_space.h"
#include "runtime/events/event_dispatcher.h"
#include "runtime/modules/application_info.h"
#include "runtime/net/http.h"
#include "ui/ComponentSetting.h"

namespace gameloader {

using loader::LoaderInfo;
using ui::ComponentSetting;

namespace {

// Kept outside the header's state so that both onCoreUiLoaded() and releaseState() can detach the
// listener.
rt::ListenerHandle& coreUiListener() {
    static rt::ListenerHandle handle;
    return handle;
}

} // namespace

// Both are held until the core interface has loaded or releaseState() runs. One that was not given
// reaches the host as null.
void LoginPreload::setup(rt::XmlPtr config, rt::MapPtr account) {
    config_ = std::move(config);
    account_ = std::move(account);
}

void LoginPreload::load(bool flag) {
    ++versionReads_;
    // With flag true only the version tables are read. The preload waits for this callback, so its
    // addresses are built after the read.
    Md5Versions::create(rt::Value::function("preloadVersions", [flag](rt::Args) {
        if (!flag) runMainPreload();
        return rt::Value();
    }));
}

void LoginPreload::runMainPreload() {
    // Stays set until releaseState(), so a second load(false) reads the tables again but starts no
    // second preload.
    if (mainStarted_) return;
    mainStarted_ = true;
    loadResources({{ComponentSetting::getUIConfigZIPPath(), LoaderInfo::BYTE_LOADER},
                   {ComponentSetting::getProjectSourcePath(CORE_CODE), LoaderInfo::MODULE_LOADER}},
                  onMainPreloaded, 8);
}

void LoginPreload::onMainPreloaded() {
    mainDone_ = true;
    // A missing host definition raises here and reaches the uncaught-error path; the main
    // launch loads what it needs itself.
    auto& space = rt::DefinitionSpace::shared();
    rt::ClassInfo& parser = space.getClass(CONFIG_PARSER_CLASS);
    // The host's parser is static and may already have been filled; it is fed only while isInit is
    // false.
    if (!parser.getStatic("isInit").toBool()) {
        auto root = rt::applicationLoaderInfo();
        const rt::Value args[] = {config_ ? rt::Value(config_) : rt::Value(nullptr),
                                  root ? rt::Value(root) : rt::Value(nullptr)};
        parser.callStatic("paras", args);
    }
    auto startup = space.getClass(STARTUP_LOADER_CLASS).getStatic("instance").object();
    auto dispatcher = std::dynamic_pointer_cast<rt::EventDispatcher>(startup);
    if (!dispatcher) throw rt::TypeError(std::string(STARTUP_LOADER_CLASS) + ".instance is no event dispatcher");
    // Attached before "start" is called, so that an event sent during that call is heard too.
    coreUiListener() = dispatcher->addEventListener(CORE_UI_LOAD_COMPLETE, [](rt::Event&) { onCoreUiLoaded(); });
    const rt::Value args[] = {account_ ? rt::Value(account_) : rt::Value(nullptr),
                              config_ ? rt::Value(config_) : rt::Value(nullptr), rt::Value(true)};
    dispatcher->call("start", args);
}

void LoginPreload::onCoreUiLoaded() {
    coreUiListener().remove();
    coreUiDone_ = true;
    rt::DefinitionSpace::shared().getDefinition(UIMODULE_TYPES_CLASS);
    // The empty list completes within this call. It also raises the serial, so completions still
    // due from an earlier list are ignored.
    loadResources({}, [] {
        config_.reset();
        account_.reset();
        complete_ = nullptr;
    });
}

void LoginPreload::loadResources(const ResourceMap& resources, std::function<void()> complete, int priority) {
    // The counters are set before the first load is queued, so a completion that came at once
    // would count correctly. With two resources, the first completion gives 1 < 2 and returns; the
    // second gives 2 and runs the completion.
    const unsigned serial = ++listSerial_;
    loaded_ = 0;
    needed_ = int(resources.size());
    complete_ = std::move(complete);
    if (resources.empty()) {
        // Called through a copy, because the completion may clear or replace complete_ while it
        // runs, as the one in onCoreUiLoaded() does.
        if (auto done = complete_) done();
        return;
    }
    for (const auto& [address, type] : resources) {
        rt::HttpVariablesPtr vars;
        // The three text types carry the login's "rnd" value with the request; other types go
        // without variables.
        if (type == LoaderInfo::COMPRESS_TEXT_LOADER || type == LoaderInfo::UN_COMPRESS_TEXT_LOADER ||
            type == LoaderInfo::TEXT_LOADER) {
            vars = std::make_shared<rt::HttpVariables>();
            vars->setVariable("rnd", rt::Value(ComponentSetting::LOGIN_RND));
        }
        loader::LoaderManagerII::instance().load(
            address, type, priority, loader::LoaderManagerII::completeCall([serial](const loader::LoaderInfoPtr&, const rt::Value&) {
                // A list that was replaced no longer counts.
                if (serial != listSerial_) return;
                if (++loaded_ < needed_) return;
                if (auto done = complete_) done();
            }),
            {}, {}, {}, vars);
    }
}

void LoginPreload::releaseState() {
    coreUiListener().remove();
    config_.reset();
    account_.reset();
    mainStarted_ = mainDone_ = coreUiDone_ = false;
    versionReads_ = 0;
    complete_ = nullptr;
    loaded_ = needed_ = 0;
    // Raised and not zeroed: a completion still in flight holds an older serial and must not match
    // a list started later.
    ++listSerial_;
}

VORNA_DEFINE_CLASS(LoginPreload, "LoginPreload") {
    cls.staticMember("CORE_CODE", CORE_CODE)
        .staticMember("CORE_UI_LOAD_COMPLETE", CORE_UI_LOAD_COMPLETE)
        .staticMethod("setup", &LoginPreload::setup)
        .staticMethod("load", +[](rt::Value flag) { load(flag.toBool()); })
        .staticMethod("loadResources", +[](rt::MapPtr resources, rt::Value complete, rt::Value priority) {
            // A null map gives an empty list, which completes at once. A completion that is no
            // function is ignored, and a priority left out becomes 1.
            ResourceMap list;
            if (resources)
                for (const auto& [address, type] : resources->entries())
                    list[address] = type.toInt();
            loadResources(
                list, [complete] { if (complete.isFunction()) complete.call(); },
                priority.isUndefined() ? 1 : priority.toInt());
        });
}

} // namespace gameloader
