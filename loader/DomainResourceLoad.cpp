#include "loader/DomainResourceLoad.h"

#include "runtime/loop/event_loop.h"

namespace loader {

bool DomainResourceLoad::hasDomainResource(const std::string&) {
    return false;
}

void DomainResourceLoad::loadFromBytes(rt::BytesPtr, LoaderInfoPtr info) {
    info_ = std::move(info);
    std::weak_ptr<rt::Object> weak = weak_from_this();
    rt::EventLoop::instance().post([this, weak] {
        if (!weak.expired()) complete(rt::Value(nullptr));
    });
}

void DomainResourceLoad::dispose() {
    removeAllEventListeners();
    info_.reset();
}

} // namespace loader

using loader::DomainResourceLoad;
VORNA_DEFINE_CLASS(DomainResourceLoad, "com.brelwick.loader.DomainResourceLoad") {}
