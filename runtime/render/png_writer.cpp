/*
 * Draws a stage into an off-screen picture and encodes it as PNG.
 */
#include "runtime/render/png_writer.h"

#include "runtime/display/stage.h"
#include "runtime/render/renderer.h"

namespace rt::render {

bool writePng(cairo_surface_t* surface, const std::string& path) {
    // Cairo reports failed creation, such as a negative size, through an error surface rather than
    // null, so both are tested.
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return false;
    cairo_surface_flush(surface);
    return cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

CairoSurface snapshotStage(const Stage& stage) {
    CairoSurface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, stage.windowWidth(), stage.windowHeight()));
    CairoContext cr(cairo_create(s.get()));
    renderStage(stage, cr.get());
    return s;
}

bool writeStagePng(const Stage& stage, const std::string& path) {
    // The temporary picture lives until writePng returns, keeping the raw pointer valid.
    return writePng(snapshotStage(stage).get(), path);
}

} // namespace rt::render
