/*
 * Finds the desktop backend's shared object, opens it and calls its install function. Each failure
 * to open it or find its entry is logged and returns false, which leaves the run headless.
 */
#include "runtime/platform/desktop_backend_loader.h"

#include "runtime/modules/module_trust.h"

#include <dlfcn.h>

#include <cstdlib>

namespace rt {

namespace {

// A variable that is set but empty counts as not set.
bool displayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

} // namespace

std::filesystem::path desktopBackendPath() {
    Dl_info self{};
    // dladdr names the binary that contains this very function, which gives the folder to look in
    // first.
    if (dladdr(reinterpret_cast<void*>(&desktopBackendPath), &self) && self.dli_fname && *self.dli_fname) {
        std::error_code ec;
        auto beside = std::filesystem::absolute(self.dli_fname, ec).parent_path() / kDesktopBackendFile;
        if (!ec && std::filesystem::exists(beside, ec)) return beside.lexically_normal();
    }
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // For /opt/app/bin/prog this gives /opt/app/lib/vorna/ after normalising. If the link cannot
    // be read, bin under the working directory stands in for the program's folder.
    std::filesystem::path bin = ec ? std::filesystem::current_path() / "bin" : exe.parent_path();
    return (bin / ".." / "lib" / "vorna" / kDesktopBackendFile).lexically_normal();
}

bool loadDesktopBackend(const RuntimeOptions& options) {
    if (options.headless || !displayNamed()) return false;
    return loadDesktopBackend(options, desktopBackendPath());
}

bool loadDesktopBackend(const RuntimeOptions& options, const std::filesystem::path& path) {
    // Tested here as well, since callers can reach this overload directly with a path of their
    // own.
    if (options.headless || !displayNamed()) return false;
    // Kept open for the life of the process: the backend's services live as long.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW resolves function symbols at opening, so a missing one is reported here and not in
    // the middle of a run.
    if (!handle) {
        const char* e = dlerror();
        runtimeLog("desktop backend not opened, staying headless: " + std::string(e ? e : path.string()));
        return false;
    }
    using Install = bool (*)(const RuntimeOptions&);
    auto install = reinterpret_cast<Install>(dlsym(handle, kDesktopBackendEntry));
    if (!install) {
        runtimeLog("desktop backend " + path.string() + " has no entry, staying headless");
        return false;
    }
    // The backend has the last word: false when it could not install itself.
    return install(options);
}

} // namespace rt
