#include "loader/LoaderManagerII.h"

#include "loader/DisplayLoader.h"
#include "loader/DomainResourceLoad.h"
#include "loader/LoaderSavingManager.h"
#include "loader/ModuleLoader.h"
#include "loader/data/LoaderPriority.h"
#include "runtime/events/error_scope.h"
#include "runtime/loop/event_loop.h"
#include "runtime/util/block_pool.h"
#include "runtime/util/byte_array.h"
#include "runtime/util/random.h"
#include "runtime/util/text.h"
#include "runtime/util/trace.h"
#include "runtime/util/zlib.h"
#include "ui/ComponentSetting.h"

#include <algorithm>

namespace loader {

using loaderii::BaseLoaderII;
using loaderii::LoaderEventII;
using ui::ComponentSetting;

namespace {

// Calls of requesters run guarded: one that throws becomes an uncaught error and the
// queue goes on with the others.
void callGuarded(const rt::Value& fn, std::initializer_list<rt::Value> args) {
    if (!fn.isFunction()) return;
    rt::runGuarded(nullptr, [&] { fn.call(args); });
}

// Holds the flag for one scope and clears it on every way out, exceptions included; left set, it
// would make loadNext turn away all later calls.
struct Flag {
    bool& f;
    explicit Flag(bool& f) : f(f) { f = true; }
    ~Flag() { f = false; }
};

} // namespace

LoaderManagerII::LoaderManagerII() {
    auto wire = [this](const loaderii::BaseLoaderIIPtr& lane) {
        lane->setOwnerHandlers({
            [this](const std::string& loadPath) { notExist->set(loadPath, true); },
            [this](const LoaderInfoPtr& info, const rt::Value& data) { onLaneComplete(info, data); },
            [this](const LoaderInfoPtr& info) { onLaneProgress(info); },
        });
    };
    for (auto& lane : loaderQueue_) {
        lane = std::make_shared<BaseLoaderII>();
        wire(lane);
    }
    imdLoader_ = std::make_shared<BaseLoaderII>();
    wire(imdLoader_);
    sizePrefixed_.insert(ComponentSetting::templatePath());
}

LoaderManagerII::~LoaderManagerII() {
    forEachLane([](BaseLoaderII& lane) {
        lane.setOwnerHandlers({});
        lane.reset();
    });
    for (auto& [k, entry] : tempDic_)
        entry.second->dispose();
}

rt::Value LoaderManagerII::completeCall(CompleteCall f) {
    // Wraps a C++ function as the value a request carries; missing arguments arrive as a null info
    // and an undefined value. clearLoaderInfoByCompleteFunction compares by strict equality, so
    // give it this same value and not a second wrap.
    return rt::Value::function("callBack", [f = std::move(f)](rt::Args a) -> rt::Value {
        f(a.size() > 0 ? a[0].as<LoaderInfo>() : nullptr, a.size() > 1 ? a[1] : rt::Value());
        return rt::Value();
    });
}

rt::Value LoaderManagerII::progressCall(ProgressCall f) {
    return rt::Value::function("progress", [f = std::move(f)](rt::Args a) -> rt::Value {
        f(a.size() > 0 ? a[0].as<LoaderInfo>() : nullptr);
        return rt::Value();
    });
}

void LoaderManagerII::load(const std::string& address, int type, int priority, rt::Value callBack,
                           rt::Value progress, rt::Value errorFun, rt::Value args,
                           rt::HttpVariablesPtr urlArgs, const std::string& method, bool reload,
                           bool canClearWhenSetScene) {
    if (address.empty()) return;
    auto keep = instancePtr();
    filterLoaded();
    // Lower-cased once: the queue's address is the lowered one cut before its query.
    std::string lowered = rt::toLower(address);
    // From a pool: a long queue that drains and fills again reuses its requests' memory.
    auto info = std::allocate_shared<LoaderInfo>(rt::PoolAllocator<LoaderInfo>());
    const size_t query = lowered.find('?');
    if (query == std::string::npos)
        info->url = std::move(lowered);
    else
        info->url.assign(lowered, 0, query);
    // The address as passed, lowercased: what the immediate answers look up.
    const std::string& asPassed = query == std::string::npos ? info->url : lowered;
    if (reload) {
        // A reload asks the network again: past what the queue remembers of the address,
        // a failure and a module answered before included.
        loadedInfo_.erase(info->url);
        if (!notExist->empty()) {
            notExist->remove(asPassed);
            notExist->remove(info->url);
        }
        moduleSet_.erase(asPassed);
        moduleSet_.erase(info->url);
    }
    info->type = type;
    info->priority = priority;
    info->callBack = std::move(callBack);
    info->progress = std::move(progress);
    info->errorFun = std::move(errorFun);
    info->args = std::move(args);
    info->urlArgs = std::move(urlArgs);
    info->method = method;
    info->canClearWhenSetScene = canClearWhenSetScene;
    if (sizePrefixed_.count(info->url)) info->oneselfSize = true;

    if (isMissing(asPassed) || (type == LoaderInfo::MODULE_LOADER && moduleSet_.count(asPassed)) ||
        (type == LoaderInfo::DOMAIN_RESOURCE_LOADER && DomainResourceLoad::hasDomainResource(asPassed))) {
        baseLoadedComplete(info, rt::Value(nullptr));
        return;
    }
    if (info->urlArgs && !info->urlArgs->variable("rnd").isUndefined()) loadedInfo_.erase(info->url);
    if (loadedInfo_.count(info->url)) {
        auto bytes = LoaderSavingManager::loadCachedFile(info->url, ComponentSetting::getUrlMd5(info->url));
        if (bytes && bytes->length() > 0) {
            baseLoadedComplete(info, rt::Value(bytes));
            return;
        }
        loadedInfo_.erase(info->url);
    }
    addInfo(info);
}

rt::Value LoaderManagerII::loadByName(rt::Args a) {
    // Arguments go by position and missing ones read as undefined. The method falls back to GET
    // for null too, while the last flag is true only by omission: an explicit null there is
    // converted like any other value.
    auto at = [&](size_t i) { return i < a.size() ? a[i] : rt::Value(); };
    load(at(0).toString(), at(1).toInt(), at(2).toInt(), at(3), at(4), at(5), at(6),
         at(7).as<rt::HttpVariables>(), at(8).isNullish() ? "GET" : at(8).toString(), at(9).toBool(),
         at(10).isUndefined() ? true : at(10).toBool());
    return rt::Value();
}

void LoaderManagerII::markLoaded(const std::string& url) {
    loadedInfo_.insert(url);
    if ((!loaderList_.empty() && loaderList_.hasUrl(url)) || (!imdLoaderList_.empty() && imdLoaderList_.hasUrl(url)))
        sweepCandidates_.insert(url);
}

void LoaderManagerII::filterLoaded() {
    if (sweepCandidates_.empty()) return;
    struct Item {
        int queue; // 0 ordinary, 1 immediate
        WaitingQueue::Key key;
        LoaderInfoPtr info;
    };
    std::vector<Item> items;
    for (const auto& url : sweepCandidates_) {
        if (!loadedInfo_.count(url)) continue;
        for (auto& [k, i] : loaderList_.withUrl(url))
            items.push_back({0, k, i});
        for (auto& [k, i] : imdLoaderList_.withUrl(url))
            items.push_back({1, k, i});
    }
    // Cleared before the deliveries below, whose callbacks may load again and add new candidates.
    sweepCandidates_.clear();
    // The items were gathered address by address; sorting puts ordinary requests before immediate
    // ones and each queue back in key order.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.queue != b.queue ? a.queue < b.queue : a.key < b.key;
    });
    for (auto& it : items) {
        WaitingQueue& q = it.queue == 0 ? loaderList_ : imdLoaderList_;
        // An earlier delivery in this loop may have taken this request along or dropped it, or an
        // earlier miss may have cleared its address, so both are checked again.
        if (!q.contains(it.info.get()) || !loadedInfo_.count(it.info->url)) continue;
        auto bytes =
            LoaderSavingManager::loadCachedFile(it.info->url, ComponentSetting::getUrlMd5(it.info->url));
        if (bytes && bytes->length() > 0) {
            q.remove(it.info.get());
            baseLoadedComplete(it.info, rt::Value(bytes));
        } else {
            // Nothing usable in the cache after all: the request stays in its queue for a lane.
            loadedInfo_.erase(it.info->url);
        }
    }
}

void LoaderManagerII::addInfo(const LoaderInfoPtr& info) {
    if (loaderList_.contains(info.get()) || imdLoaderList_.contains(info.get())) return;
    if (LoaderPriority::isImidiatyLoader(*info))
        imdLoaderList_.insert(info);
    else
        loaderList_.insert(info);
    // Never a sweep candidate: load() has just made sure the address is not in loadedInfo_.
    loadNext();
}

BaseLoaderII* LoaderManagerII::getLoader(const LoaderInfo& candidate) const {
    // Null means the candidate has to wait. A running immediate load blocks everything, and a
    // running monopolizing load blocks candidates of a lower priority number: with one running at
    // 5, a candidate at 3 waits while one at 5 may start.
    if (imdLoader_->isLoading()) return nullptr;
    for (const auto& lane : loaderQueue_) {
        if (!lane->isLoading()) continue;
        const auto& info = lane->info();
        if (info && LoaderPriority::isMonopolizeLoader(*info) &&
            info->priority > candidate.priority)
            return nullptr;
    }
    // An immediate candidate gets its own lane only, even when ordinary lanes are idle.
    if (LoaderPriority::isImidiatyLoader(candidate)) return imdLoader_.get();
    for (const auto& lane : loaderQueue_)
        if (!lane->isLoading()) return lane.get();
    return nullptr;
}

void LoaderManagerII::loadNext() {
    if (inLoadNext_) {
        // Asked again from a call back made below: the loop takes it.
        loadNextAgain_ = true;
        return;
    }
    auto keep = instancePtr();
    Flag running(inLoadNext_);
    do {
        // Reset at the start of each pass, so only requests made during the pass count. A pass
        // handles one candidate, and the loop repeats after a cache hit or when a callback asked
        // for more; otherwise the next added request or lane completion calls again.
        loadNextAgain_ = false;
        // Only the head of one queue is considered. While an immediate head can get no lane,
        // ordinary requests wait as well.
        bool immediate = !imdLoaderList_.empty();
        LoaderInfoPtr candidate = immediate ? imdLoaderList_.head() : loaderList_.head();
        if (!candidate) break;
        BaseLoaderII* lane = getLoader(*candidate);
        if (!lane) break;
        (immediate ? imdLoaderList_ : loaderList_).remove(candidate.get());
        std::string md5 = ComponentSetting::getUrlMd5(candidate->url);
        // Asked for every candidate, since a file can be in the cache without its address being in
        // loadedInfo_.
        auto bytes = LoaderSavingManager::loadCachedFile(candidate->url, md5);
        if (bytes && bytes->length() > 0) {
            markLoaded(candidate->url);
            baseLoadedComplete(candidate, rt::Value(bytes));
            // The lane chosen above is still idle after a cache hit. As continue jumps to the
            // loop's test, the flag has to be set or the loop would end here.
            loadNextAgain_ = true;
            continue;
        }
        fixUrlVariables(*candidate, md5);
        lane->setInfo(candidate);
        lane->startLoad(candidate->urlMd5, candidate->urlArgs, true, candidate->method);
    } while (loadNextAgain_);
}

void LoaderManagerII::fixUrlVariables(LoaderInfo& info, const std::string& m) {
    // Without a hashed name the plain address is requested, and a text request that brought no
    // variables gets a random one, so that its query differs each time. With a hashed name the
    // grouped path is used, and a non-empty entry in verFiles replaces the request's variables by
    // that single version value.
    info.urlMd5 = info.url;
    if (!ComponentSetting::hasMd5Name(m)) {
        if (!info.urlArgs) {
            info.urlArgs = std::make_shared<rt::HttpVariables>();
            if (info.isTextType()) info.urlArgs->setVariable("rnd", rt::randomDouble());
        }
        return;
    }
    info.md5 = m;
    info.urlMd5 = ComponentSetting::groupUrl(info.url, m);
    rt::Value ver = verFiles->get(m);
    if (!ver.isNullish() && !ver.toString().empty()) {
        info.urlArgs = std::make_shared<rt::HttpVariables>();
        info.urlArgs->setVariable(VER_FLAG, ver.toString());
    }
}

bool LoaderManagerII::storable(const LoaderInfo& info) const {
    if (info.isTextType()) return false;
    if (info.type < LoaderInfo::BYTE_LOADER || info.type > LoaderInfo::DOMAIN_RESOURCE_LOADER) return false;
    if (info.url == ComponentSetting::CODE_MD5_FILE_NAME || info.url == ComponentSetting::RES_MD5_FILE_NAME ||
        ComponentSetting::isUIConfigZIPPath(info.url))
        return false;
    if (info.type == LoaderInfo::BYTE_LOADER &&
        (info.url.ends_with(".maps") || info.url.ends_with(".titles")))
        return false;
    return true;
}

void LoaderManagerII::onLaneComplete(const LoaderInfoPtr& info, const rt::Value& data) {
    auto keep = instancePtr();
    if (!info) return;
    if (!isMissing(info->url)) {
        if (storable(*info))
            LoaderSavingManager::cacheFile(info->url, data.bytes(), ComponentSetting::getUrlMd5(info->url));
        markLoaded(info->url);
    }
    baseLoadedComplete(info, data);
    loadNext();
}

void LoaderManagerII::onLaneProgress(const LoaderInfoPtr& info) {
    if (info) callGuarded(info->progress, {rt::Value(info)});
}

void LoaderManagerII::baseLoadedComplete(const LoaderInfoPtr& info, const rt::Value& data) {
    // Nearly always delivered alone: the others, if any, are gathered apart.
    std::vector<LoaderInfoPtr> others;
    if (!info->isTextType()) {
        for (WaitingQueue* q : {&imdLoaderList_, &loaderList_})
            for (auto& other : q->removeUrl(info->url))
                if (other != info) others.push_back(other);
    }
    // Every queue is consistent before the first call back.
    loadFramBytes(info, data);
    for (auto& d : others)
        loadFramBytes(d, data);
}

void LoaderManagerII::loadFramBytes(const LoaderInfoPtr& info, const rt::Value& data) {
    rt::BytesPtr bytes = data.bytes();
    // Empty bytes count as none, so a requester sees null for both. Byte and text types complete
    // before this method returns; display, module and packed types complete through their content
    // loader's event.
    if (bytes && bytes->length() == 0) bytes = nullptr;
    if (!bytes) return completeCall(info, rt::Value(nullptr));
    switch (info->type) {
    case LoaderInfo::BYTE_LOADER:
    case LoaderInfo::TEXT_LOADER:
        // Several requesters may be handed this same array, and an earlier one may have read from
        // it.
        bytes->setPosition(0);
        return completeCall(info, rt::Value(bytes));
    case LoaderInfo::COMPRESS_TEXT_LOADER: {
        rt::Value text(nullptr);
        try {
            // Inflated into a new buffer: the fetched one may be shared.
            rt::ByteArray inflated(rt::zlibInflate(bytes->bytes()));
            text = rt::Value(inflated.toString());
        } catch (const std::exception&) {
            // Delivered as no content, as any failed load.
            rt::traceFailure("inflating " + info->url);
        }
        return completeCall(info, text);
    }
    case LoaderInfo::UN_COMPRESS_TEXT_LOADER:
        return completeCall(info, rt::Value(bytes->toString()));
    case LoaderInfo::DISPLAY_LOADER:
    case LoaderInfo::MODULE_LOADER:
    case LoaderInfo::DOMAIN_RESOURCE_LOADER: {
        std::shared_ptr<ContentLoader> content;
        if (info->type == LoaderInfo::DISPLAY_LOADER)
            content = std::make_shared<DisplayLoader>();
        else if (info->type == LoaderInfo::MODULE_LOADER)
            content = std::make_shared<ModuleLoader>();
        else
            content = std::make_shared<DomainResourceLoad>();
        // Kept until the content loader completes, so that the destructor can dispose it and
        // clearLoaderInfoByCompleteFunction can still find the request.
        tempDic_[info.get()] = {info, content};
        std::weak_ptr<LoaderManagerII> self = instancePtr();
        // The listener holds the content loader that holds the listener, which keeps it alive
        // while loading. The dispose call breaks this cycle by removing the listeners.
        content->addEventListener(LoaderEventII::COMPLETE, [self, info, content](rt::Event& e) {
            auto manager = self.lock();
            if (!manager) return;
            rt::Value result = static_cast<LoaderEventII&>(e).data;
            manager->tempDic_.erase(info.get());
            // Disposed after this dispatch: the content loader is still sending.
            rt::EventLoop::instance().post([content] { content->dispose(); });
            manager->completeCall(info, result);
        });
        bytes->setPosition(0);
        content->loadFromBytes(bytes, info);
        return;
    }
    default:
        return completeCall(info, rt::Value(nullptr));
    }
}

void LoaderManagerII::completeCall(const LoaderInfoPtr& info, const rt::Value& content) {
    // Held in a local because the callback may clear requests by function, which can reset the
    // field while the call is running.
    rt::Value cb = info->callBack;
    callGuarded(cb, {rt::Value(info), content});
    // The insert tells whether the address is new, so a repeated module is not added to the list
    // again.
    if (info->type == LoaderInfo::MODULE_LOADER && moduleSet_.insert(info->url).second)
        moduleList_.push_back(info->url);
    info->callBack = rt::Value();
    info->args = rt::Value();
}

bool LoaderManagerII::hasPrority(int priority) const {
    // Looks at waiting requests only; one already on a lane does not count.
    return loaderList_.anyWithPriority(priority) || imdLoaderList_.anyWithPriority(priority);
}

void LoaderManagerII::forEachLane(const std::function<void(BaseLoaderII&)>& f) const {
    f(*imdLoader_);
    for (const auto& lane : loaderQueue_)
        f(*lane);
}

void LoaderManagerII::clearWaiting(const std::function<bool(const LoaderInfo&)>& rule) {
    std::string lastDropped;
    bool dropped = false;
    for (WaitingQueue* q : {&loaderList_, &imdLoaderList_}) {
        for (auto& info : q->removeIf(rule)) {
            lastDropped = info->url;
            dropped = true;
            info->dispose();
        }
    }
    if (!dropped) return;
    forEachLane([&](BaseLoaderII& lane) {
        auto info = lane.info();
        if (lane.isLoading() && info && info->url == lastDropped) {
            info->callBack = rt::Value();
            info->errorFun = rt::Value();
        }
    });
}

void LoaderManagerII::removeCanClearList() {
    clearWaiting([](const LoaderInfo& i) { return LoaderPriority::isCanClearLoader(i); });
}

void LoaderManagerII::clearLoaderInfoBypriority(int priority) {
    clearWaiting([priority](const LoaderInfo& i) { return i.priority == priority; });
}

void LoaderManagerII::clearLoaderInfoByCompleteFunction(const rt::Value& callBack) {
    if (!callBack.isFunction()) return;
    auto strip = [&](LoaderInfo& info) {
        if (info.callBack.strictEquals(callBack)) {
            info.callBack = rt::Value();
            info.errorFun = rt::Value();
        }
    };
    for (auto& [k, entry] : tempDic_)
        strip(*entry.first);
    for (WaitingQueue* q : {&loaderList_, &imdLoaderList_})
        for (auto& info : q->removeIf([&](const LoaderInfo& i) { return i.callBack.strictEquals(callBack); }))
            info->dispose();
    forEachLane([&](BaseLoaderII& lane) {
        if (auto info = lane.info(); info && lane.isLoading()) strip(*info);
    });
}

std::string LoaderManagerII::getMd5PathByUrl(const std::string& address) const {
    std::string m = ComponentSetting::getUrlMd5(address);
    // An address without a hashed name comes back unchanged.
    return ComponentSetting::hasMd5Name(m) ? ComponentSetting::groupUrl(address, m) : address;
}

} // namespace loader

using loader::LoaderManagerII;
VORNA_DEFINE_CLASS(LoaderManagerII, "com.brelwick.loader.LoaderManagerII") {
    // Bound to the positional form, which fills in the arguments a script leaves out.
    cls.methodWithArgs("load", &LoaderManagerII::loadByName)
        .method("isLoaded", &LoaderManagerII::isLoaded)
        .method("hasPrority", &LoaderManagerII::hasPrority)
        .method("removeCanClearList", &LoaderManagerII::removeCanClearList)
        .method("clearLoaderInfoBypriority", &LoaderManagerII::clearLoaderInfoBypriority)
        .method("clearLoaderInfoByCompleteFunction", &LoaderManagerII::clearLoaderInfoByCompleteFunction)
        .method("getMd5PathByUrl", &LoaderManagerII::getMd5PathByUrl)
        .accessor("notExist", &LoaderManagerII::notExistValue)
        .accessor("verFiles", &LoaderManagerII::verFilesValue)
        .staticMember("VER_FLAG", LoaderManagerII::VER_FLAG);
}

namespace {
// `instance` is made on first use, so it is read through a getter.
const bool instanceDeclared = [] {
    // Runs during static initialization, as the bool's initializer. Passing the manager itself as
    // the value would construct it then, when statics of other source files may not be ready.
    const_cast<rt::ClassInfo&>(LoaderManagerII::staticClass()).declareStatic("instance", rt::Value(), [] {
        return rt::Value(LoaderManagerII::instancePtr());
    });
    return true;
}();
} // namespace
