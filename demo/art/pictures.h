#pragma once
// The pictures of the loading screens, each drawn at the size it is served in.
#include <cairo.h>

namespace art {

// The intro's gate at night, opaque.
void drawGate(cairo_t* cr, int w, int h);
// "Vorna" in gold with its ornament, on transparency.
void drawLogo(cairo_t* cr, int w, int h);
// The dusk castle behind the main loading screen, opaque; any size.
void drawDusk(cairo_t* cr, int w, int h);
// One running griffin frame of eight (frame 0..7) in a cell of w x h at the origin.
void drawGriffin(cairo_t* cr, int frame, int w, int h);

} // namespace art
