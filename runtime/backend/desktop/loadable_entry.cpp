// The entry the runtime looks up when it opens this backend at run time.
#include "runtime/backend/desktop/desktop_backend.h"

extern "C" __attribute__((visibility("default"))) bool vorna_install_desktop_backend(
    const rt::RuntimeOptions& options) {
    return rt::installDesktopBackend(options);
}
