#pragma once
// The game's scenes, painted at any size in the colours of the loading art: dusk sky,
// dark stone and gold light.
#include <cairo.h>

#include <string_view>

namespace zeltu::pictures {

// The town with its square, houses and keep (the city scene).
void drawCity(cairo_t* cr, int w, int h);
// The keep seen from its courtyard.
void drawCastle(cairo_t* cr, int w, int h);
// Fields, woods and a camp outside the walls.
void drawOutskirts(cairo_t* cr, int w, int h);
// The campaign map: parchment, a coast, a road of stages.
void drawCampaignMap(cairo_t* cr, int w, int h);
// A field with two lines of troops.
void drawBattle(cairo_t* cr, int w, int h);
// The picture of a scene type; the city for a type it does not know.
void drawScene(cairo_t* cr, std::string_view sceneType, int w, int h);

} // namespace zeltu::pictures
