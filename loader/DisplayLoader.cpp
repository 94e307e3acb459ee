#include "loader/DisplayLoader.h"

#include "runtime/loop/event_loop.h"

namespace loader {

void DisplayLoader::loadFromBytes(rt::BytesPtr bytes, LoaderInfoPtr info) {
    info_ = std::move(info);
    std::weak_ptr<rt::Object> weak = weak_from_this();
    rt::EventLoop::instance().post([this, weak] {
        if (!weak.expired()) complete(rt::Value(nullptr));
    });
}

void DisplayLoader::dispose() {
    removeAllEventListeners();
    info_.reset();
}

} // namespace loader

using loader::DisplayLoader;
VORNA_DEFINE_CLASS(DisplayLoader, "com.brelwick.loader.DisplayLoader") {
    cls.staticVariable("isDebug", &DisplayLoader::isDebug)
        .staticVariable("isOldres", &DisplayLoader::isOldres);
}
