#pragma once
// PNG output of pictures and stages.
#include "runtime/render/cairo_handle.h"

#include <string>

namespace rt {

class Stage;

namespace render {

// Writes an ARGB32 image surface as an RGBA PNG. Returns false on failure.
bool writePng(cairo_surface_t* surface, const std::string& path);
// Renders the stage at its window size and writes it.
bool writeStagePng(const Stage& stage, const std::string& path);
// A window-sized picture of the stage.
CairoSurface snapshotStage(const Stage& stage);

} // namespace render
} // namespace rt
