#pragma once
// The gallery's own artwork and demo controls, drawn with the runtime. Registered under
// the names the demo component set uses.
namespace gallery {

// Makes sure the classes below are linked in and registered.
void registerArt();

} // namespace gallery
