// Renders the loading art into a content tree: loadingart <output dir> [--preview DIR].
// --preview also writes every picture as PNG into DIR, to look at the JPEGs losslessly.
// Writes resource/background.jpg, resource/loading_bg_hd.jpg, resource/loading_grifon.png
// and the intro's resource/vusk-intro/2d776cc5d8b1/gate.jpg and logo.png.
#include "demo/art/encode.h"
#include "demo/art/paint.h"
#include "demo/art/pictures.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// Empty means no preview; main() sets it before the first render().
std::filesystem::path previewDir;

// Draws one picture on a new surface, which starts fully transparent, and writes it as JPEG when
// opaque, else as PNG. A failed write gives a message and false.
bool render(const std::filesystem::path& file, int w, int h, bool opaque,
            const std::function<void(cairo_t*, int, int)>& draw) {
    std::filesystem::create_directories(file.parent_path());
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    draw(cr, w, h);
    cairo_destroy(cr);
    const std::string path = file.string();
    bool ok = opaque ? art::writeJpeg(s, path) : art::writePng(s, path);
    if (!previewDir.empty()) {
        std::filesystem::create_directories(previewDir);
        // Only the file name is kept, so pictures from different folders need different names
        // here: gate.jpg becomes gate.png.
        ok &= art::writePng(s, (previewDir / file.filename()).replace_extension(".png").string());
    }
    cairo_surface_destroy(s);
    if (!ok) std::fprintf(stderr, "loadingart: cannot write %s\n", path.c_str());
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[2]) == "--preview") previewDir = argv[3];
    if (argc != 2 && previewDir.empty()) {
        std::fprintf(stderr, "usage: loadingart <output dir> [--preview DIR]\n");
        return 2;
    }
    const std::filesystem::path out = std::filesystem::path(argv[1]) / "resource";
    const std::filesystem::path intro = out / "vusk-intro" / "2d776cc5d8b1";
    // The screen puts a frame's foot 30 pixels below the bar's top edge: a frame this low
    // runs along the bar and stays clear of the percentage text above it.
    constexpr int kFrameW = 50, kFrameH = 40;
    bool ok = true;
    ok &= render(out / "background.jpg", 960, 560, true, art::drawDusk);
    ok &= render(out / "loading_bg_hd.jpg", 1920, 1080, true, art::drawDusk);
    ok &= render(out / "loading_grifon.png", kFrameW * 8, kFrameH, false, [](cairo_t* cr, int, int) {
        for (int f = 0; f < 8; ++f) {
            cairo_save(cr);
            cairo_translate(cr, f * kFrameW, 0);
            cairo_rectangle(cr, 0, 0, kFrameW, kFrameH);
            cairo_clip(cr);
            // A dark rim keeps the gold figure apart from the gold filling it runs over.
            cairo_surface_t* figure = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kFrameW, kFrameH);
            cairo_t* fc = cairo_create(figure);
            art::drawGriffin(fc, f, kFrameW, kFrameH);
            cairo_destroy(fc);
            cairo_set_source_rgba(cr, 0.09, 0.04, 0.02, 0.8);
            for (double a = 0; a < 2 * M_PI; a += M_PI / 4)
                cairo_mask_surface(cr, figure, 1.5 * std::cos(a), 1.5 * std::sin(a));
            cairo_set_source_surface(cr, figure, 0, 0);
            cairo_paint(cr);
            cairo_surface_destroy(figure);
            cairo_restore(cr);
        }
    });
    ok &= render(intro / "gate.jpg", 1280, 800, true, art::drawGate);
    ok &= render(intro / "logo.png", 900, 300, false, art::drawLogo);
    return ok ? 0 : 1;
}
