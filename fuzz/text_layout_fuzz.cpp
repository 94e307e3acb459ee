// Long texts from a site as a text field lays them out and draws them. The first byte
// picks plain text or HTML, word wrap, password and the field's width; the rest is the
// text. The lines cover the text in order, and every query on them stays in range.
#include "runtime/text/text_engine.h"

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t flags = data[0];
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    rt::text::TextEngine e;
    rt::CharFormat f;
    f.font = "_sans";
    f.size = 12;
    e.setDefaultFormat(f);
    e.setSize(40 + (flags >> 4) * 40, 120);
    e.setWordWrap(flags & 2);
    e.setPassword(flags & 4);
    if (flags & 1)
        e.setHtml(text);
    else
        e.setText(text);

    const int lines = e.numLines();
    if (lines < 1 || size_t(lines) > rt::text::kMaxLaidOutCodePoints + 1) __builtin_trap();
    if (e.lineOffset(0) != 0) __builtin_trap();
    size_t previous = 0;
    for (int l = 0; l < lines; l += 1 + lines / 16) {
        size_t off = e.lineOffset(l);
        if (off < previous || off > e.length()) __builtin_trap();
        previous = off;
        (void)e.lineMetrics(l);
    }
    const size_t n = e.length();
    for (size_t i : {size_t(0), n / 2, n ? n - 1 : 0, n}) {
        (void)e.charBoundaries(i);
        (void)e.caretRect(i);
        int li = e.lineIndexOfChar(i);
        if (li >= lines) __builtin_trap();
    }
    for (double y : {3.0, 60.0, 119.0}) {
        int c = e.charIndexAtPoint(20, y);
        if (c >= int(n)) __builtin_trap();
        if (e.caretIndexAtPoint(30, y) > n) __builtin_trap();
    }
    e.setScrollV(e.maxScrollV());
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 32);
    cairo_t* cr = cairo_create(surface);
    rt::text::TextEngine::DrawOptions o;
    o.showSelection = true;
    o.selectionBegin = n / 3;
    o.selectionEnd = n;
    o.showCaret = true;
    o.caretIndex = n / 2;
    e.draw(cr, o);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    (void)e.html();
    return 0;
}
