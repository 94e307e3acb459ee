#pragma once
// The desktop backend is a shared object of its own, opened only when a run asks for a
// window: a headless run never maps the toolkit, web view and sound libraries.
#include "runtime/platform/runtime_options.h"

#include <filesystem>

namespace rt {

// The one function the backend's shared object exports, with C linkage:
//   bool vorna_install_desktop_backend(const rt::RuntimeOptions& options);
inline constexpr const char* kDesktopBackendEntry = "vorna_install_desktop_backend";
inline constexpr const char* kDesktopBackendFile = "libvorna_runtime_desktop.so";

// Beside the runtime's own shared object (lib/vorna/ in the build tree and in an
// installation), so every program linked to the runtime finds it wherever it lies; when
// that cannot be told, lib/vorna/ beside the executable's folder.
std::filesystem::path desktopBackendPath();

// False, changing nothing, when the options ask for headless, no display is named in
// the environment, the backend cannot be opened, or it finds no display it can open.
// Otherwise the backend has installed its services into Platform.
bool loadDesktopBackend(const RuntimeOptions& options);
bool loadDesktopBackend(const RuntimeOptions& options, const std::filesystem::path& backend);

} // namespace rt
