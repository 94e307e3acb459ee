/*
 * Sets up one Pango context for the process and turns requested font names into family names to
 * lay out with. Both public functions go through state(), which on first use builds the font map,
 * the context with its fixed options and the list of installed families. resolveFamily() answers
 * from its cache, the alias table, the installed list or the sans default, in that order.
 */
#include "runtime/text/fonts.h"

#include "runtime/render/cairo_handle.h"
#include "runtime/util/text.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <unordered_set>

namespace rt::text {

namespace {

constexpr const char* kSans = "DejaVu Sans";
constexpr const char* kSerif = "DejaVu Serif";
constexpr const char* kMono = "DejaVu Sans Mono";

std::string lower(std::string_view s) {
    return toLower(s);
}

struct FontState {
    PangoFontMap* map = nullptr;
    PangoContext* context = nullptr;
    std::unordered_set<std::string> installed; // lower-case family names
    // Lower-case requested name to chosen family; entries are not removed.
    std::unordered_map<std::string, std::string> resolved;

    FontState() {
        map = pango_cairo_font_map_new();
        // Sizes are given in pixels; 72 dpi keeps points and pixels the same.
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 72.0);
        context = pango_font_map_create_context(map);
        CairoFontOptions opts(cairo_font_options_create());
        cairo_font_options_set_antialias(opts.get(), CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(opts.get(), CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(opts.get(), CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_subpixel_order(opts.get(), CAIRO_SUBPIXEL_ORDER_DEFAULT);
        pango_cairo_context_set_font_options(context, opts.get());
        pango_cairo_context_set_resolution(context, 72.0);
        // Glyph positions stay fractional, in keeping with the unhinted metrics above.
        pango_context_set_round_glyph_positions(context, FALSE);
        pango_context_set_language(context, pango_language_from_string("en"));
        pango_context_set_base_dir(context, PANGO_DIRECTION_LTR);

        PangoFontFamily** families = nullptr;
        int n = 0;
        pango_font_map_list_families(map, &families, &n);
        for (int i = 0; i < n; ++i)
            installed.insert(lower(pango_font_family_get_name(families[i])));
        // Only the array is the caller's to free; the families belong to the font map.
        g_free(families);
    }
};

FontState& state() {
    // Kept for the life of the process: fields may be destroyed during static teardown.
    static FontState* s = new FontState();
    return *s;
}

} // namespace

PangoContext* sharedContext() {
    return state().context;
}

// The returned reference stays valid as the cache grows, because unordered_map does not move its
// elements on a rehash.
const std::string& resolveFamily(std::string_view fontName) {
    FontState& s = state();
    std::string key = lower(fontName);
    auto it = s.resolved.find(key);
    if (it != s.resolved.end()) return it->second;
    // Aliases are tried before the installed list, so "Arial" gives DejaVu Sans even where Arial
    // is installed.
    static const std::unordered_map<std::string, const char*> aliases = {
        {"_sans", kSans},       {"arial", kSans},
        {"tahoma", kSans},      {"verdana", kSans},
        {"helvetica", kSans},   {"sans", kSans},
        {"sans-serif", kSans},  {"microsoft yahei", kSans},
        {"_serif", kSerif},     {"times new roman", kSerif},
        {"times", kSerif},      {"serif", kSerif},
        {"_typewriter", kMono}, {"courier new", kMono},
        {"courier", kMono},     {"monospace", kMono},
    };
    std::string family;
    // An installed family keeps the spelling of its first request, since later ones in other
    // letter case hit the cache.
    if (auto a = aliases.find(key); a != aliases.end())
        family = a->second;
    else if (s.installed.count(key))
        family = std::string(fontName);
    else
        family = kSans;
    return s.resolved.emplace(std::move(key), std::move(family)).first->second;
}

} // namespace rt::text
