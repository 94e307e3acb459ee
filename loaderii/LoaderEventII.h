#pragma once
// Completion and progress of a byte loader; a final failure is a completion with no data.
#include "loader/data/LoaderInfo.h"
#include "runtime/events/event.h"

namespace loaderii {

class LoaderEventII : public rt::Event {
    VORNA_OBJECT(LoaderEventII, rt::Event)
public:
    static constexpr const char* COMPLETE = "complete";
    static constexpr const char* PROGRESS = "progress";
    static constexpr const char* LOAD_ERROR = "loadError";

    LoaderEventII(std::string type, loader::LoaderInfoPtr info = nullptr, rt::Value data = {})
        : rt::Event(std::move(type)), info(std::move(info)), data(std::move(data)) {}
    loader::LoaderInfoPtr info;
    rt::Value data;
    rt::EventPtr clone() const override { return std::make_shared<LoaderEventII>(type(), info, data); }
};

} // namespace loaderii
