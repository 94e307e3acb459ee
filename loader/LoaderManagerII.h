#pragma once
// The process-wide load queue. A request names an address, a load type, a priority
// and its calls; the queue answers at once what it already knows, merges requests for
// one address, runs up to eight ordinary loads and one immediate load at a time on byte
// loaders, keeps what it fetched in the local file store and decodes by load type.
#include "loader/ContentLoader.h"
#include "loader/WaitingQueue.h"
#include "loader/data/LoaderInfo.h"
#include "loaderii/BaseLoaderII.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace loader {

class LoaderManagerII : public rt::Object {
    VORNA_OBJECT(LoaderManagerII, rt::Object)
public:
    static constexpr const char* VER_FLAG = "ver";
    static constexpr size_t LANE_COUNT = 8;

    static LoaderManagerII& instance();
    static std::shared_ptr<LoaderManagerII> instancePtr();

    LoaderManagerII();
    ~LoaderManagerII() override;

    void load(const std::string& address, int type, int priority, rt::Value callBack, rt::Value progress = {},
              rt::Value errorFun = {}, rt::Value args = {}, rt::HttpVariablesPtr urlArgs = nullptr,
              const std::string& method = "GET", bool reload = false, bool canClearWhenSetScene = true);
    // The same with C++ calls.
    using CompleteCall = std::function<void(const LoaderInfoPtr&, const rt::Value&)>;
    using ProgressCall = std::function<void(const LoaderInfoPtr&)>;
    static rt::Value completeCall(CompleteCall f);
    static rt::Value progressCall(ProgressCall f);

    bool isLoaded(const std::string& url) const { return loadedInfo_.count(url) != 0; }
    bool hasPrority(int priority) const;
    void removeCanClearList();
    void clearLoaderInfoBypriority(int priority);
    void clearLoaderInfoByCompleteFunction(const rt::Value& callBack);
    std::string getMd5PathByUrl(const std::string& address) const;

    // Public maps, shared with whoever reads them by name: address to true for
    // addresses remembered as missing, and MD5 name to version text (the host fills it).
    const rt::MapPtr notExist = std::make_shared<rt::ValueMap>();
    const rt::MapPtr verFiles = std::make_shared<rt::ValueMap>();
    rt::Value notExistValue() const { return rt::Value(notExist); }
    rt::Value verFilesValue() const { return rt::Value(verFiles); }

    const std::vector<std::string>& moduleList() const { return moduleList_; }
    const std::array<loaderii::BaseLoaderIIPtr, LANE_COUNT>& lanes() const { return loaderQueue_; }
    const loaderii::BaseLoaderIIPtr& immediateLane() const { return imdLoader_; }
    size_t waitingCount() const { return loaderList_.size() + imdLoaderList_.size(); }
    size_t decodingCount() const { return tempDic_.size(); }
    bool isSizePrefixed(const std::string& url) const { return sizePrefixed_.count(url) != 0; }

    // Reached by name.
    rt::Value loadByName(rt::Args args);

private:
    void filterLoaded();
    void addInfo(const LoaderInfoPtr& info);
    void loadNext();
    loaderii::BaseLoaderII* getLoader(const LoaderInfo& candidate) const;
    // `m` is the address's MD5 name as getUrlMd5 gives it.
    void fixUrlVariables(LoaderInfo& info, const std::string& m);
    void onLaneComplete(const LoaderInfoPtr& info, const rt::Value& data);
    void onLaneProgress(const LoaderInfoPtr& info);
    void baseLoadedComplete(const LoaderInfoPtr& info, const rt::Value& data);
    void loadFramBytes(const LoaderInfoPtr& info, const rt::Value& data);
    void completeCall(const LoaderInfoPtr& info, const rt::Value& content);
    bool storable(const LoaderInfo& info) const;
    // In notExist; nearly always empty, and then no key is built.
    bool isMissing(const std::string& address) const { return !notExist->empty() && notExist->has(address); }
    void markLoaded(const std::string& url);
    // Drops waiting requests that match; a lane still loading the last dropped address
    // loses its calls too.
    void clearWaiting(const std::function<bool(const LoaderInfo&)>& rule);
    void forEachLane(const std::function<void(loaderii::BaseLoaderII&)>& f) const;

    std::array<loaderii::BaseLoaderIIPtr, LANE_COUNT> loaderQueue_;
    loaderii::BaseLoaderIIPtr imdLoader_;
    WaitingQueue imdLoaderList_;
    WaitingQueue loaderList_;
    std::unordered_set<std::string> loadedInfo_;
    std::vector<std::string> moduleList_;
    std::unordered_set<std::string> moduleSet_;
    std::unordered_map<const LoaderInfo*, std::pair<LoaderInfoPtr, std::shared_ptr<ContentLoader>>> tempDic_;
    std::unordered_set<std::string> sizePrefixed_;
    // Addresses that are both waiting and in loadedInfo_: what the sweep must look at.
    std::unordered_set<std::string> sweepCandidates_;
    bool inLoadNext_ = false;
    bool loadNextAgain_ = false;
};

} // namespace loader
