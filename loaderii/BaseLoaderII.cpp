/*
 * Takes one request through its attempts until a body is accepted or the retries run out.
 * startLoad resolves the address, lets the hook replace it and hands the fetcher handlers that
 * lead to onDataLoadComplete, onProgress or onLoadError, which may call startLoad again. Handlers
 * act only while attempt_ still has the number they were made with, so raising it silences older
 * ones. A COMPLETE event ends both outcomes, with null data after the last failure.
 */
#include "loaderii/BaseLoaderII.h"

#include "runtime/events/error_scope.h"
#include "runtime/util/trace.h"
#include "ui/ComponentSetting.h"

#include <cmath>

namespace loaderii {

BaseLoaderII::BaseLoaderII() : fetcher_(ByteFetcher::create()) {}

BaseLoaderII::~BaseLoaderII() {
    fetcher_->close();
}

// An address such as "app-storage:/x" has no "://" and counts as relative here. The hook's answer
// does not pass through this method, so it keeps that form.
std::string BaseLoaderII::resolve(const std::string& address) {
    if (address.find("://") != std::string::npos) return address;
    return ui::ComponentSetting::REQUEST_PATH + "client/" + address;
}

void BaseLoaderII::reset() {
    fetcher_->close();
    isLoading_ = false;
    info_.reset();
    // A handler of the abandoned attempt that still fires finds another number and does nothing.
    ++attempt_;
}

void BaseLoaderII::startLoad(const std::string& address, rt::HttpVariablesPtr variables, bool isNew,
                             const std::string& method) {
    isLoading_ = true;
    // Retries come with isNew false, so the try count runs on and the first path stays the one to
    // ask for again.
    if (isNew) {
        currentTryTime_ = 0;
        currentLoadPath_ = address;
    }
    std::string resolved = resolve(address);
    std::string target = resolved;
    bool mapped = false;
    if (vuskHook.isFunction()) {
        try {
            rt::Value answer = vuskHook.call({rt::Value(resolved)});
            // Anything but a non-empty text leaves the resolved address.
            if (answer.isText() && !answer.text()->empty()) target = *answer.text();
        } catch (...) {
            // The resolved address is fetched as if there were no hook.
            rt::traceFailure("device cache hook for " + resolved);
            target = resolved;
        }
        // An answer equal to the resolved address does not count as mapped, so the fetch stays
        // limited to the network.
        mapped = target != resolved;
    }
    fetcher_->setLimits(limitsFor(mapped));
    // Files of the storage directory take no request variables.
    if (target.starts_with("app-storage:")) variables = nullptr;

    uint64_t attempt = ++attempt_;
    // The weak pointer is tested first, because attempt_ is read through this. The loader must be
    // owned by a shared_ptr, or the pointer is expired from the start and no handler acts.
    auto alive = [this, attempt, weak = std::weak_ptr<rt::Object>(weak_from_this())] {
        return !weak.expired() && attempt == attempt_;
    };
    FetchHandlers h;
    h.status = [this, alive](int status) {
        // An error status retries at once, abandoning what is still coming.
        if (alive() && status > 399) onLoadError();
    };
    h.progress = [this, alive](double loaded, double total) {
        if (alive()) onProgress(loaded, total);
    };
    h.complete = [this, alive](rt::BytesPtr body) {
        if (alive()) onDataLoadComplete(std::move(body));
    };
    h.failed = [this, alive] {
        if (alive()) onLoadError();
    };
    fetcher_->fetch(target, method, std::move(variables), std::move(h));
}

FetchLimits BaseLoaderII::limitsFor(bool mappedByHook) const {
    FetchLimits limits;
    // Only the device cache's hook may answer with a local file; an address from a
    // version table or the site configuration goes to the network or nowhere.
    limits.networkOnly = !mappedByHook;
    if (info_ && !info_->oneselfSize) {
        auto vo = ui::ComponentSetting::getFileVo(info_->url);
        // With a table size of 10000 and a tolerance of 3000 the limit is 13000. If the md5
        // differs or the size is 0, the default limit stays.
        if (vo && vo->md5 == info_->md5 && vo->size > 0)
            limits.maxBytes = size_t(vo->size) + size_t(std::max(0, ERROR_SCOPE));
    }
    return limits;
}

rt::Value BaseLoaderII::startLoadByName(rt::Args a) {
    auto at = [&](size_t i) { return i < a.size() ? a[i] : rt::Value(); };
    std::string method = at(3).isNullish() ? "GET" : at(3).toString();
    startLoad(at(0).toString(), at(1).as<rt::HttpVariables>(), at(2).isNullish() ? true : at(2).toBool(),
              method);
    return rt::Value();
}

void BaseLoaderII::onDataLoadComplete(rt::BytesPtr body) {
    if (!info_) return;
    if (!body) body = std::make_shared<rt::ByteArray>();
    rt::BytesPtr data = body;
    const double length = double(body->length());
    if (info_->oneselfSize) {
        if (body->length() < 4) return onLoadError();
        body->setPosition(0);
        double declared = body->readInt();
        // A declared 5000 with 2001 bytes after the prefix is off by 2999 and passes; with 2000
        // bytes it is off by 3000 and retried.
        if (std::fabs(declared - (length - 4)) >= ERROR_SCOPE) return onLoadError();
        data = std::make_shared<rt::ByteArray>(body->bytes().subspan(4));
    } else if (auto vo = ui::ComponentSetting::getFileVo(info_->url)) {
        if (vo->md5 == info_->md5 && vo->size != 0 && std::fabs(double(vo->size) - length) >= ERROR_SCOPE)
            return onLoadError();
    }
    data->setPosition(0);
    isLoading_ = false;
    // Done, like clearing isLoading_, before the event goes out: a listener may start the next
    // load on this lane at once.
    ++attempt_;
    send(LoaderEventII::COMPLETE, rt::Value(data));
}

void BaseLoaderII::onLoadError() {
    if (currentTryTime_ < loader::LoaderInfo::TRY_LOAD_TIMES) {
        ++currentTryTime_;
        startLoad(currentLoadPath_, nullptr, false, "GET");
        return;
    }
    // The flag is down after a final failure, so a second report does not give up twice.
    if (!isLoading_) return;
    // The attempt in flight, if any, is over: nothing of it may arrive later.
    ++attempt_;
    fetcher_->close();
    // Keeps the lane alive through the callbacks below, since one of them may drop its last other
    // owner.
    auto self = std::static_pointer_cast<BaseLoaderII>(shared_from_this());
    if (onGiveUp_) onGiveUp_(currentLoadPath_);
    if (info_ && info_->errorFun.isFunction()) {
        auto info = info_;
        rt::runGuarded(nullptr, [&] { info->errorFun.call({rt::Value(info), rt::Value(nullptr)}); });
    }
    isLoading_ = false;
    send(LoaderEventII::COMPLETE, rt::Value(nullptr));
}

void BaseLoaderII::onProgress(double loaded, double total) {
    if (!info_) return;
    info_->bytesLoaded = loaded;
    info_->bytesTotal = total;
    send(LoaderEventII::PROGRESS);
}

void BaseLoaderII::send(const char* type, rt::Value data) {
    dispatchEvent(std::make_shared<LoaderEventII>(type, info_, std::move(data)));
}

} // namespace loaderii

using loaderii::BaseLoaderII;
VORNA_DEFINE_CLASS(BaseLoaderII, "com.brelwick.loaderii.BaseLoaderII") {
    cls.constructor<>()
        .accessor("isLoading", &BaseLoaderII::isLoading)
        .accessor("info", &BaseLoaderII::info, &BaseLoaderII::setInfo)
        .method("reset", &BaseLoaderII::reset)
        .methodWithArgs("startLoad", &BaseLoaderII::startLoadByName)
        .staticVariable("ERROR_SCOPE", &BaseLoaderII::ERROR_SCOPE)
        .staticVariable("vuskHook", &BaseLoaderII::vuskHook);
}
