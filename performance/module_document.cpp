// The module's document class, constructed when the shell loads the module file.
#include "runtime/modules/code_loader.h"

VORNA_MODULE_DOCUMENT("AndroidPerformance")
