#pragma once
// Puts the city on screen once the core is set up: the scene holder on the base layer,
// the five bars on the interface layer, and the links between them and the game's state.
namespace zeltu::hud {

// Builds everything once; later calls do nothing. Returns whether the city stands.
bool build();
bool built();

} // namespace zeltu::hud
