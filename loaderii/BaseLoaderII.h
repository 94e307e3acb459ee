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

    // Told of the load path this lane gave up on after its last retry, before the
    // request's error callback runs. The queue that owns the lane sets it.
    using GiveUpHandler = std::function<void(const std::string& loadPath)>;
    void setGiveUpHandler(GiveUpHandler handler) { onGiveUp_ = std::move(handler); }

    // startLoad as reached by name.
    rt::Value startLoadByName(rt::Args args);

private:
    void onDataLoadComplete(rt::BytesPtr body);
    void onLoadError();
    FetchLimits limitsFor(bool mappedByHook) const;
    void onProgress(double loaded, double total);
    void send(const char* type, rt::Value data = {});

    std::unique_ptr<ByteFetcher> fetcher_;
    GiveUpHandler onGiveUp_;
    loader::LoaderInfoPtr info_;
    bool isLoading_ = false;
    std::string currentLoadPath_;
    int currentTryTime_ = 0;
    uint64_t attempt_ = 0;
};
using BaseLoaderIIPtr = std::shared_ptr<BaseLoaderII>;

} // namespace loaderii
