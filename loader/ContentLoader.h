#pragma once
// What the queue needs of a content loader: bytes and the request in, exactly one
// "complete" event (a LoaderEventII whose data is the content, or none) out.
#include "loader/data/LoaderInfo.h"
#include "runtime/events/event_dispatcher.h"

namespace loader {

class ContentLoader : public rt::EventDispatcher {
public:
    virtual void loadFromBytes(rt::BytesPtr bytes, LoaderInfoPtr info) = 0;
    // Removes its listeners and drops its references.
    virtual void dispose() = 0;
    LoaderInfoPtr info() const { return info_; }

protected:
    // Sends the one completion; later calls do nothing.
    void complete(rt::Value content);
    LoaderInfoPtr info_;
    bool completed_ = false;
};

} // namespace loader
