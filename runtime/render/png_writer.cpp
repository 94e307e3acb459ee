#include "runtime/render/png_writer.h"

#include "runtime/display/stage.h"
#include "runtime/render/renderer.h"

namespace rt::render {

bool writePng(cairo_surface_t* surface, const std::string& path) {
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return false;
    cairo_surface_flush(surface);
    return cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

cairo_surface_t* snapshotStage(const Stage& stage) {
    cairo_surface_t* s =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, stage.windowWidth(), stage.windowHeight());
    cairo_t* cr = cairo_create(s);
    renderStage(stage, cr);
    cairo_destroy(cr);
    return s;
}

bool writeStagePng(const Stage& stage, const std::string& path) {
    cairo_surface_t* s = snapshotStage(stage);
    bool ok = writePng(s, path);
    cairo_surface_destroy(s);
    return ok;
}

} // namespace rt::render
