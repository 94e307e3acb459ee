#include "loader/DisplayLoader.h"

using loader::DisplayLoader;
VORNA_DEFINE_CLASS(DisplayLoader, "com.brelwick.loader.DisplayLoader") {
    cls.staticVariable("isDebug", &DisplayLoader::isDebug)
        .staticVariable("isOldres", &DisplayLoader::isOldres);
}
