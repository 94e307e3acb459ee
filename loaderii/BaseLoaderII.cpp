#include "loaderii/BaseLoaderII.h"

#include "runtime/events/error_scope.h"
#include "runtime/modules/module_trust.h"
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
    if (isNew) {
        currentTryTime_ = 0;
        currentLoadPath_ = address;
    }
    const std::string resolved = resolve(address);
    std::string target = mapThroughHook(resolved);
    const bool mapped = target != resolved;
    currentTarget_ = resolved;
    currentMapped_ = mapped;
    lastStatus_ = 0;
    fetcher_->setLimits(limitsFor(mapped));
    // Files of the storage directory take no request variables.
    if (target.starts_with("app-storage:")) variables = nullptr;

    // The four handlers share one record of the attempt; one of an attempt that is over, or
    // of a lane that is gone, does nothing.
    auto at = std::make_shared<const Attempt>(Attempt{weak_from_this(), this, ++attempt_});
    const Attempt* a = at.get();
    FetchHandlers h;
    h.status = [a](int status) {
        if (!a->current()) return;
        a->lane->lastStatus_ = status;
        // An error status retries at once, abandoning what is still coming.
        if (status > 399) a->lane->onLoadError();
    };
    h.progress = [a](double loaded, double total) {
        if (a->current()) a->lane->onProgress(loaded, total);
    };
    h.complete = [a](rt::BytesPtr body) {
        if (a->current()) a->lane->onDataLoadComplete(std::move(body));
    };
    h.failed = [a] {
        if (a->current()) a->lane->onLoadError();
    };
    h.owner = std::move(at);
    fetcher_->fetch(target, method, std::move(variables), std::move(h));
}

std::string BaseLoaderII::mapThroughHook(const std::string& address) {
    if (!vuskHook.isFunction()) return address;
    try {
        rt::Value answer = vuskHook.call({rt::Value(address)});
        // Anything but a non-empty text leaves the address.
        if (answer.isText() && !answer.text()->empty()) return *answer.text();
    } catch (...) {
        // The address is fetched as if there were no hook.
        rt::traceFailure("device cache hook for " + address);
    }
    return address;
}

void BaseLoaderII::offerToCache(const std::string& address, const rt::BytesPtr& bytes) {
    if (!vuskTake.isFunction() || !bytes || bytes->length() == 0) return;
    try {
        vuskTake.call({rt::Value(address), rt::Value(bytes)});
    } catch (...) {
        rt::traceFailure("device cache intake for " + address);
    }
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
        if (std::fabs(declared - (length - 4)) >= ERROR_SCOPE) return onLoadError();
        data = std::make_shared<rt::ByteArray>(body->bytes().subspan(4));
    } else if (auto vo = ui::ComponentSetting::getFileVo(info_->url)) {
        if (vo->md5 == info_->md5 && vo->size != 0 && std::fabs(double(vo->size) - length) >= ERROR_SCOPE)
            return onLoadError();
    }
    // Before the requester sees them: content loaders may unpack the bytes in place.
    if (!currentMapped_) offerToCache(currentTarget_, body);
    data->setPosition(0);
    isLoading_ = false;
    ++attempt_;
    complete(rt::Value(data));
}

void BaseLoaderII::onLoadError() {
    if (currentTryTime_ < loader::LoaderInfo::TRY_LOAD_TIMES) {
        ++currentTryTime_;
        startLoad(currentLoadPath_, nullptr, false, "GET");
        return;
    }
    if (!isLoading_) return;
    // The attempt in flight, if any, is over: nothing of it may arrive later.
    ++attempt_;
    fetcher_->close();
    // Said once, when the load is given up; the query (which may carry keys) stays out.
    rt::runtimeLog("load failed: " + currentTarget_.substr(0, currentTarget_.find('?')) + " (" +
                   (lastStatus_ ? "HTTP " + std::to_string(lastStatus_) : std::string("no answer or a bad body")) +
                   ") after " + std::to_string(currentTryTime_ + 1) + " attempts");
    auto self = std::static_pointer_cast<BaseLoaderII>(shared_from_this());
    if (owner_.gaveUp) owner_.gaveUp(currentLoadPath_);
    if (info_ && info_->errorFun.isFunction()) {
        auto info = info_;
        rt::runGuarded(nullptr, [&] { info->errorFun.call({rt::Value(info), rt::Value(nullptr)}); });
    }
    isLoading_ = false;
    complete(rt::Value(nullptr));
}

void BaseLoaderII::complete(rt::Value data) {
    // Both held: the owner may give the lane its next request, or let the lane go.
    auto self = weak_from_this().lock();
    auto info = info_;
    if (owner_.complete) owner_.complete(info, data);
    send(LoaderEventII::COMPLETE, info, std::move(data));
}

void BaseLoaderII::onProgress(double loaded, double total) {
    if (!info_) return;
    info_->bytesLoaded = loaded;
    info_->bytesTotal = total;
    auto self = weak_from_this().lock();
    auto info = info_;
    if (owner_.progress) owner_.progress(info);
    send(LoaderEventII::PROGRESS, info);
}

void BaseLoaderII::send(const char* type, const loader::LoaderInfoPtr& info, rt::Value data) {
    // The owner was told already; an event is made only for other listeners.
    if (!willTrigger(type)) return;
    dispatchEvent(std::make_shared<LoaderEventII>(type, info, std::move(data)));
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
        .staticVariable("vuskHook", &BaseLoaderII::vuskHook)
        .staticVariable("vuskTake", &BaseLoaderII::vuskTake);
}
