#pragma once
// Content loader for display files (load type 2): pictures and display modules are
// loaded into a new child definition space of the loader module's own.
#include "loader/ContentLoader.h"

namespace loader {

class DisplayLoader : public ContentLoader {
    VORNA_OBJECT(DisplayLoader, rt::EventDispatcher)
public:
    // Debug layout of resource paths; the game loader sets it false.
    static inline bool isDebug = false;
    // Old-style version table name; the game loader sets it false.
    static inline bool isOldres = false;

    void loadFromBytes(rt::BytesPtr bytes, LoaderInfoPtr info) override;
    void dispose() override;
};

} // namespace loader
