#pragma once
// Writing the drawn pictures as the site serves them.
#include <cairo.h>

#include <string>

namespace art {

// Writes an ARGB32 surface; false on failure.
bool writePng(cairo_surface_t* s, const std::string& path);
bool writeJpeg(cairo_surface_t* s, const std::string& path, int quality = 88);

} // namespace art
