#include "loader/ModuleLoader.h"

using loader::ModuleLoader;
VORNA_DEFINE_CLASS(ModuleLoader, "com.brelwick.loader.ModuleLoader") {}
