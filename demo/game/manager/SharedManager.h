#pragma once
// The player's effect switches, kept in the local key/value store between runs.
#include "runtime/core/class_builder.h"

#include <memory>

namespace zeltu {

class SharedManager : public rt::Object {
    VORNA_OBJECT(SharedManager, rt::Object)
public:
    static constexpr const char* STORE_NAME = "zeltu-ayarlar";
    static std::shared_ptr<SharedManager> instance();

    bool allowSceneEffect = true;
    bool allowAttactedEffect = true;
    // Writes both switches to the store.
    void save();
    // Reads them back; a missing or foreign store keeps the defaults.
    void load();
};

} // namespace zeltu
