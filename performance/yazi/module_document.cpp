// The module's document class, constructed when the performance module loads the file.
#include "runtime/modules/code_loader.h"

VORNA_MODULE_DOCUMENT("AndroidYazi")
