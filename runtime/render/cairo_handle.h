#pragma once
// One owner for every Cairo handle: a unique_ptr whose deleter is Cairo's own
// destroy function, so no path, pattern, surface or context is freed by hand.
#include <cairo.h>

#include <memory>

namespace rt {

template <auto Destroy>
struct CairoDestroy {
    template <typename T>
    void operator()(T* handle) const {
        Destroy(handle);
    }
};

using CairoContext = std::unique_ptr<cairo_t, CairoDestroy<cairo_destroy>>;
using CairoSurface = std::unique_ptr<cairo_surface_t, CairoDestroy<cairo_surface_destroy>>;
using CairoPattern = std::unique_ptr<cairo_pattern_t, CairoDestroy<cairo_pattern_destroy>>;
using CairoPath = std::unique_ptr<cairo_path_t, CairoDestroy<cairo_path_destroy>>;
using CairoFontOptions = std::unique_ptr<cairo_font_options_t, CairoDestroy<cairo_font_options_destroy>>;

} // namespace rt
