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

// lib/vorna/ beside the executable's folder, as bin/ and share/vorna/ are laid out.
std::filesystem::path desktopBackendPath();

// False, changing nothing, when the options ask for headless, no display is named in
// the environment, the backend cannot be opened, or it finds no display it can open.
// Otherwise the backend has installed its services into Platform.
bool loadDesktopBackend(const RuntimeOptions& options);

} // namespace rt
