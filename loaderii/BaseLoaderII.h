#pragma once
// One lane of the load queue: resolves a request's address, offers it to the device
// cache hook, fetches it, tests the size of what arrived and retries failed attempts.
#include "loader/data/LoaderInfo.h"
#include "loaderii/ByteFetcher.h"
#include "loaderii/LoaderEventII.h"
#include "runtime/events/event_dispatcher.h"

#include <functional>
#include <memory>
#include <string>

namespace loaderii {

class BaseLoaderII : public rt::EventDispatcher {
    VORNA_OBJECT(BaseLoaderII, rt::EventDispatcher)
public:
    // Size tolerance in bytes of both size tests.
    static inline int ERROR_SCOPE = 3000;
    // The device cache's address mapping: text to text, or none.
    static inline rt::Value vuskHook;
    // The device cache's intake, or none: takes an address and the bytes that came from
    // the network for it, so that the cache keeps them instead of fetching them again.
    static inline rt::Value vuskTake;

    // What the hook answers for an address: the address itself without a hook, when the
    // hook throws or answers anything but a non-empty text.
    static std::string mapThroughHook(const std::string& address);
    // Offers bytes fetched from the network for an address to the cache's intake, which
    // copies what it keeps before it returns.
    static void offerToCache(const std::string& address, const rt::BytesPtr& bytes);

    BaseLoaderII();
    ~BaseLoaderII() override;

    void startLoad(const std::string& address, rt::HttpVariablesPtr variables = nullptr, bool isNew = true,
                   const std::string& method = "GET");
    bool isLoading() const { return isLoading_; }
    const loader::LoaderInfoPtr& info() const { return info_; }
    void setInfo(loader::LoaderInfoPtr info) { info_ = std::move(info); }
    void reset();

    // The address an attempt goes to before the hook: absolute as given, else below the
    // request path's "client/" folder.
    static std::string resolve(const std::string& address);
    int currentTryTime() const { return currentTryTime_; }
    const std::string& currentLoadPath() const { return currentLoadPath_; }

    // What the queue that owns the lane is told directly, before any listener of the lane's
    // events: the load path the lane gave up on after its last retry (before the request's
    // error callback runs), each completion and each progress report.
    struct OwnerHandlers {
        std::function<void(const std::string& loadPath)> gaveUp;
        std::function<void(const loader::LoaderInfoPtr& info, const rt::Value& data)> complete;
        std::function<void(const loader::LoaderInfoPtr& info)> progress;
    };
    void setOwnerHandlers(OwnerHandlers handlers) { owner_ = std::move(handlers); }

    // startLoad as reached by name.
    rt::Value startLoadByName(rt::Args args);

private:
    // What the handlers of one attempt point to.
    struct Attempt {
        std::weak_ptr<const rt::Object> alive;
        BaseLoaderII* lane;
        uint64_t number;
        bool current() const { return !alive.expired() && number == lane->attempt_; }
    };
    void onDataLoadComplete(rt::BytesPtr body);
    void onLoadError();
    FetchLimits limitsFor(bool mappedByHook) const;
    void onProgress(double loaded, double total);
    void complete(rt::Value data);
    void send(const char* type, const loader::LoaderInfoPtr& info, rt::Value data = {});

    std::unique_ptr<ByteFetcher> fetcher_;
    OwnerHandlers owner_;
    loader::LoaderInfoPtr info_;
    bool isLoading_ = false;
    std::string currentLoadPath_;
    std::string currentTarget_; // the address of the attempt in flight
    bool currentMapped_ = false;
    int currentTryTime_ = 0;
    int lastStatus_ = 0; // of the latest attempt, 0 before its answer
    uint64_t attempt_ = 0;
};
using BaseLoaderIIPtr = std::shared_ptr<BaseLoaderII>;

} // namespace loaderii
