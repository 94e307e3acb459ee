/*
 * Runs the start-up as a chain of asynchronous phases: the interface files, the city files, the
 * template file, then the closing notice. The two file phases share loadList, which starts its
 * items together and counts their completions down, while the templates are a single load of their
 * own. Each phase raises `generation_`, and callbacks carry the number they were made under, so a
 * late answer from an earlier phase is dropped. Phase ends and notices are posted to the event
 * loop, so listeners and the next phase run outside a load's completion.
 */
#include "demo/game/lunch/StartupResourcesLoader.h"

#include "demo/game/manager/NotificationManager.h"
#include "loader/FilterWordAnalyzer.h"
#include "loader/LanguageAnalyzer.h"
#include "loader/LoaderManagerII.h"
#include "loader/NamesLibAnalyzer.h"
#include "manager/AgentFilterManager.h"
#include "manager/FilterWordManager.h"
#include "manager/LanguageMgr.h"
#include "manager/NamesLibManager.h"
#include "runtime/core/xml.h"
#include "runtime/loop/event_loop.h"
#include "runtime/util/byte_array.h"
#include "runtime/util/trace.h"
#include "ui/ComponentSetting.h"

#include <algorithm>

namespace zeltu {

using loader::LoaderInfo;
using loader::LoaderManagerII;
using ui::ComponentSetting;

namespace {

// "images/mapname/1.png" gives "1.png"; an address without a slash comes back whole, and one
// ending in a slash gives an empty name.
std::string fileName(const std::string& address) {
    size_t slash = address.find_last_of('/');
    return slash == std::string::npos ? address : address.substr(slash + 1);
}

// Builds an item's `take`. The analyzer hands its result over through the "setup" callback, not a
// return value, so the typed analyzer is taken from the callback's first argument; a call without
// arguments sets nothing up.
template <typename Analyzer, typename Setup> std::function<void(const rt::Value&)> analyzeWith(Setup setup) {
    return [setup](const rt::Value& content) {
        auto analyzer = std::make_shared<Analyzer>(rt::Value::function("setup", [setup](rt::Args a) {
            if (!a.empty()) setup(a[0].as<Analyzer>());
            return rt::Value();
        }));
        analyzer->analyze(content);
    };
}

// The template file: XML, or (as the site serves it) a 4-byte big-endian length first.
int countTemplates(const rt::Value& content) {
    rt::BytesPtr bytes = content.bytes();
    if (!bytes) return 0;
    auto data = bytes->bytes();
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    if (!text.empty() && text[0] != '<') {
        if (data.size() < 4) return 0;
        // Bytes 00 00 01 2C give 300, so the file must hold at least 304 bytes; anything after the
        // announced length is ignored. The size check above keeps `data.size() - 4` from wrapping
        // below zero.
        size_t length = (size_t(data[0]) << 24) | (size_t(data[1]) << 16) | (size_t(data[2]) << 8) | size_t(data[3]);
        if (length > data.size() - 4) return 0;
        text = text.substr(4, length);
    }
    auto doc = rt::XmlValue::parse(text);
    return int(doc->node().select_nodes("//Template").size());
}

} // namespace

// The holder is allocated once and never deleted, so the shared loader stays alive for callbacks
// that capture a bare `this`.
std::shared_ptr<StartupResourcesLoader> StartupResourcesLoader::instance() {
    static auto* one = new std::shared_ptr<StartupResourcesLoader>(std::make_shared<StartupResourcesLoader>());
    return *one;
}

// A null account or config keeps the one given earlier. `uiOnly_` is stored before the running
// check on purpose: a full start made during an interface-only load begins nothing itself, but
// runUi's completion reads the new value and goes on to the city.
void StartupResourcesLoader::start(rt::MapPtr account, rt::XmlPtr config, bool uiOnly) {
    if (account) account_ = std::move(account);
    if (config) config_ = std::move(config);
    uiOnly_ = uiOnly;
    if (running_ || setUpDone_) return;
    if (!uiDone_) return runUi();
    if (!uiOnly_) runCore();
}

// Missing arguments become a null account, a null config and a full start.
rt::Value StartupResourcesLoader::startValue(rt::Args args) {
    start(args.size() > 0 ? args[0].mapValue() : nullptr, args.size() > 1 ? args[1].xml() : nullptr,
          args.size() > 2 && args[2].toBool());
    return {};
}

// Tables that are already set up are left out, but the agent filter is listed every time, so this
// list is never empty.
std::vector<StartupResourcesLoader::Item> StartupResourcesLoader::uiItems() const {
    std::vector<Item> items;
    if (!manager::LanguageMgr::hasSetup())
        items.push_back({ComponentSetting::LanguagePath(), LoaderInfo::COMPRESS_TEXT_LOADER,
                         analyzeWith<loader::LanguageAnalyzer>([](auto a) { manager::LanguageMgr::setup(a); }), true});
    if (!manager::FilterWordManager::hasSetup())
        items.push_back({ComponentSetting::ZhanPath(), LoaderInfo::COMPRESS_TEXT_LOADER,
                         analyzeWith<loader::FilterWordAnalyzer>([](auto a) { manager::FilterWordManager::setup(a); }),
                         true});
    items.push_back({ComponentSetting::AgentZhanPath(), LoaderInfo::TEXT_LOADER,
                     [](const rt::Value& content) {
                         if (!content.isNullish()) manager::AgentFilterManager::Instance().setup(content);
                     },
                     true});
    return items;
}

std::vector<StartupResourcesLoader::Item> StartupResourcesLoader::coreItems() const {
    const std::string res = ComponentSetting::RESOURCE_PATH;
    std::vector<Item> items;
    if (!manager::NamesLibManager::hasSetup())
        items.push_back({ComponentSetting::NamesLibPath(), LoaderInfo::COMPRESS_TEXT_LOADER,
                         analyzeWith<loader::NamesLibAnalyzer>([](auto a) { manager::NamesLibManager::setup(a); }),
                         false});
    // The city's map name plate and the player's badge.
    items.push_back({res + "images/mapname/1.png", LoaderInfo::DISPLAY_LOADER, nullptr, false});
    // Without a `take` the picture's content is not used here; its load still counts towards
    // progress and the end of the list.
    items.push_back({res + "images/icon/rozet.png", LoaderInfo::DISPLAY_LOADER, nullptr, false});
    return items;
}

void StartupResourcesLoader::runUi() {
    step_ = 1;
    // `withCore` is fixed here because `uiOnly_` may change while the files load, and the
    // completion must know what this list really contained.
    std::vector<Item> items = uiItems();
    // A full start fetches the city's files beside the interface's: one round trip less.
    const bool withCore = !uiOnly_;
    if (withCore)
        for (Item& item : coreItems())
            items.push_back(std::move(item));
    // Alone, the interface files run totalPro up to 31 * 0.4 = 12.4 and leave the rest to runCore;
    // together with the city files they run it to 31.
    loadList(std::move(items), 0, withCore ? CORE_TOTAL : CORE_TOTAL * UI_SHARE, [this, withCore] {
        if (withCore) {
            step_ = 3;
            runTemplates();
        } else if (!uiOnly_) {
            runCore();
        }
    });
}

// Queues the interface notice. `uiDone_` is set before notify, so a listener that calls start from
// the notice goes on to the city instead of loading the interface again.
void StartupResourcesLoader::uiFinished() {
    const uint64_t generation = generation_;
    rt::EventLoop::instance().post([this, generation] {
        if (generation != generation_ || uiDone_) return;
        uiDone_ = true;
        if (!uiOnly_) step_ = std::max(step_, 2);
        notify(CORE_UI_LOAD_COMPLETE);
    });
}

void StartupResourcesLoader::runCore() {
    step_ = 2;
    // Starts from the progress already shown, normally 12.4 after an interface-only load, so the
    // bar continues where it stopped.
    loadList(coreItems(), pro_->totalPro, CORE_TOTAL, [this] {
        step_ = 3;
        runTemplates();
    });
}

void StartupResourcesLoader::runTemplates() {
    step_ = 4;
    // Set to 1 before any byte arrives, so templateProgress is above 0 for the whole phase.
    templates_ = 1;
    running_ = true;
    const uint64_t generation = ++generation_;
    const std::string address = ComponentSetting::templatePath();
    pro_->subPro = 0;
    pro_->subProName = fileName(address);
    auto done = [this, generation](const loader::LoaderInfoPtr&, const rt::Value& content) {
        if (generation != generation_) return;
        try {
            // If parsing throws, `templateCount_` keeps its former value and the start-up still
            // finishes.
            templateCount_ = countTemplates(content);
        } catch (...) {
            rt::traceFailure("StartupResourcesLoader templates");
        }
        finish();
    };
    auto progress = [this, generation](const loader::LoaderInfoPtr& info) {
        if (generation != generation_ || !info || info->bytesTotal <= 0) return;
        double f = std::clamp(info->bytesLoaded / info->bytesTotal, 0.0, 1.0);
        pro_->subPro = f;
        // Half the bytes give 24 * 0.5 = 12; a fraction of 0.02 would give 0.48 and is held at 1.
        // An unknown total size leaves the value as it was.
        templates_ = std::max(templates_, std::max(1.0, TEMPLATE_TOTAL * f));
    };
    LoaderManagerII::instance().load(address, LoaderInfo::BYTE_LOADER, PRIORITY, LoaderManagerII::completeCall(done),
                                     LoaderManagerII::progressCall(progress));
}

void StartupResourcesLoader::finish() {
    templates_ = 0;
    step_ = LAST_STEP;
    pro_->subPro = 1;
    // "coreSetupLoadComplete" goes out from the loop, not from inside the last load's
    // completion; it no longer waits for a frame: the launcher hides its progress then anyway.
    const uint64_t generation = generation_;
    // `running_` stays true until this runs, so a start made in between does nothing. Both flags
    // change before the notice, so listeners already see setUp() as true.
    rt::EventLoop::instance().post([this, generation] {
        if (generation != generation_) return;
        running_ = false;
        setUpDone_ = true;
        notify(CORE_SETUP_LOAD_COMPLETE);
    });
}

void StartupResourcesLoader::loadList(std::vector<Item> items, double from, double to, std::function<void()> done) {
    running_ = true;
    // Must rise whenever `items_` is replaced: callbacks of the old list hold indexes that would
    // otherwise hit the wrong item or run past the end.
    ++generation_;
    items_ = std::move(items);
    fractions_.assign(items_.size(), 0);
    remaining_ = items_.size();
    uiRemaining_ = size_t(std::count_if(items_.begin(), items_.end(), [](const Item& i) { return i.ui; }));
    from_ = from;
    to_ = to;
    listDone_ = std::move(done);
    pro_->totalPro = std::max(pro_->totalPro, from);
    // Covers a list with no interface files while the interface notice is still due, since no
    // completion would then trigger it.
    if (uiRemaining_ == 0 && !uiDone_) uiFinished();
    if (items_.empty()) return endList();
    // The counters are complete before the first load starts. endList only posts its follow-up, so
    // `items_` is not exchanged under this loop even if a load answers at once.
    for (size_t i = 0; i < items_.size(); ++i)
        loadItem(i);
}

void StartupResourcesLoader::loadItem(size_t index) {
    const uint64_t generation = generation_;
    auto complete = [this, generation, index](const loader::LoaderInfoPtr&, const rt::Value& content) {
        if (generation != generation_) return;
        if (items_[index].take) {
            try {
                items_[index].take(content);
            } catch (...) {
                // A file that does not read leaves its table empty; the game goes on without it.
                rt::traceFailure("StartupResourcesLoader " + fileName(items_[index].address));
            }
        }
        // Reached whether `take` worked, threw or was absent, so one bad file cannot hold up the
        // list.
        itemProgress(index, 1);
        // uiFinished has to post ahead of endList: the next phase raises `generation_`, and an
        // interface notice still waiting then would be dropped.
        if (items_[index].ui && --uiRemaining_ == 0) uiFinished();
        if (--remaining_ == 0) endList();
    };
    auto progress = [this, generation, index](const loader::LoaderInfoPtr& info) {
        if (generation != generation_ || !info || info->bytesTotal <= 0) return;
        itemProgress(index, std::clamp(info->bytesLoaded / info->bytesTotal, 0.0, 1.0));
    };
    LoaderManagerII::instance().load(items_[index].address, items_[index].type, PRIORITY,
                                     LoaderManagerII::completeCall(complete), LoaderManagerII::progressCall(progress));
}

// Every file weighs the same, whatever its size. With three city files running from 12.4 to 31,
// one finished and two untouched give 12.4 + 18.6 / 3 = 18.6. subPro and subProName follow
// whichever file reported last.
void StartupResourcesLoader::itemProgress(size_t index, double fraction) {
    fractions_[index] = std::max(fractions_[index], fraction);
    double sum = 0;
    for (double f : fractions_)
        sum += f;
    // Never backwards, whatever order the answers come in.
    pro_->totalPro = std::max(pro_->totalPro, from_ + (to_ - from_) * sum / double(fractions_.size()));
    pro_->subPro = fraction;
    pro_->subProName = fileName(items_[index].address);
}

void StartupResourcesLoader::endList() {
    pro_->totalPro = std::max(pro_->totalPro, to_);
    running_ = false;
    // Moved out because the follow-up may call loadList, which stores a new `listDone_`.
    auto done = std::move(listDone_);
    // Later, so a list that needed no load still reports from the loop.
    const uint64_t generation = generation_;
    rt::EventLoop::instance().post([this, generation, done] {
        // If a start made meanwhile, for instance by a listener of the interface notice, has begun
        // another phase, this follow-up is stale and must not begin it twice.
        if (generation == generation_ && done) done();
    });
}

// Listeners on this object hear the event first, then those of the NotificationManager under the
// same name.
void StartupResourcesLoader::notify(const char* type) {
    dispatchEvent(std::make_shared<rt::Event>(type));
    NotificationManager::instance()->send(type);
}

VORNA_DEFINE_CLASS(StartupProgress, "zeltu.lunch.StartupProgress") {
    cls.variable("totalPro", &StartupProgress::totalPro)
        .variable("subPro", &StartupProgress::subPro)
        .variable("subProName", &StartupProgress::subProName);
}
VORNA_DEFINE_CLASS(StartupResourcesLoader, "zeltu.lunch.StartupResourcesLoader") {
    // "start" is bound to startValue, which unpacks the untyped argument list for the typed start.
    cls.staticAccessor("instance", [] { return rt::Value(rt::ObjectPtr(StartupResourcesLoader::instance())); })
        .methodWithArgs("start", &StartupResourcesLoader::startValue)
        .accessor("proObj", &StartupResourcesLoader::proObj)
        .method("templateProgress", &StartupResourcesLoader::templateProgress)
        .accessor("step", &StartupResourcesLoader::step)
        .accessor("templateCount", &StartupResourcesLoader::templateCount);
}

} // namespace zeltu
