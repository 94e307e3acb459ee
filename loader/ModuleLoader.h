#pragma once
// Content loader for code modules (load type 3).
#include "loader/DisplayLoader.h"

namespace loader {

class ModuleLoader : public DisplayLoader {
    VORNA_OBJECT(ModuleLoader, DisplayLoader)
public:
};

} // namespace loader
