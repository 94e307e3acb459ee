#pragma once
// The six heroes of character creation, drawn for the "mainloadingii" interface module:
// head ids 1 and 2 are the warriors, 3 and 4 the archers, 5 and 6 the mages; odd ids are
// men, even ids women.
#include <cairo.h>

namespace art {

// The whole hero, standing, on transparency.
void drawHeroBody(cairo_t* cr, int headId, int w, int h);
// The hero's face in a round cut, on transparency.
void drawHeroHead(cairo_t* cr, int headId, int size);
// The round plate behind a head, in the colours of the hero's calling.
void drawHeadPlate(cairo_t* cr, int headId, int size);
// The ring that shows under the pointer.
void drawHeadRing(cairo_t* cr, int headId, int size);
// The pool of light under the chosen hero's head.
void drawHeadLight(cairo_t* cr, int headId, int w, int h);
// The creation hall behind the screen, opaque.
void drawCreationHall(cairo_t* cr, int w, int h);

} // namespace art
