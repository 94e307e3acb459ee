#pragma once
// One load request of the queue.
#include "runtime/core/class_builder.h"
#include "runtime/net/http.h"

#include <memory>
#include <string>

namespace loader {

class LoaderInfo : public rt::Object {
    VORNA_OBJECT(LoaderInfo, rt::Object)
public:
    // Load types; 6 is not defined.
    static constexpr int BYTE_LOADER = 1;
    static constexpr int DISPLAY_LOADER = 2;
    static constexpr int MODULE_LOADER = 3;
    static constexpr int DOMAIN_RESOURCE_LOADER = 4;
    static constexpr int COMPRESS_TEXT_LOADER = 5;
    static constexpr int TEXT_LOADER = 7;
    static constexpr int UN_COMPRESS_TEXT_LOADER = 8;
    // Retries after a failed attempt.
    static constexpr int TRY_LOAD_TIMES = 3;

    LoaderInfo();

    int id() const { return id_; }
    std::string url;
    rt::Value args;
    rt::HttpVariablesPtr urlArgs;
    int type = 0;
    std::string method = "GET";
    std::string urlMd5;
    std::string md5;
    bool oneselfSize = false;
    int priority = 0;
    rt::Value callBack;
    rt::Value progress;
    rt::Value errorFun;
    bool canClearWhenSetScene = true;
    double bytesLoaded = 0;
    double bytesTotal = 0;
    rt::Value analyzer;

    // Takes a new id and forgets everything the request carried.
    void dispose();

    // Types 5, 7 and 8: decoded from text, never stored, never merged.
    bool isTextType() const {
        return type == COMPRESS_TEXT_LOADER || type == TEXT_LOADER || type == UN_COMPRESS_TEXT_LOADER;
    }

private:
    friend class WaitingQueue;
    int id_;
    // Where the request waits and under which priority and id, as the waiting queue took
    // them at insertion; kept here so the queue needs no index by request.
    const void* waitingIn_ = nullptr;
    int waitingPriority_ = 0;
    int waitingId_ = 0;
};
using LoaderInfoPtr = std::shared_ptr<LoaderInfo>;

} // namespace loader
