#pragma once
// GDK key values to the key codes the display tree's keyboard events carry (the codes
// game code compares against: letters 65-90, digits 48-57, Enter 13, arrows 37-40...).
#include <cstdint>

namespace rt {

// 0 for keys that have no code.
unsigned keyCodeFor(unsigned gdkKeyval);
// The character a key press types (Unicode), 0 for none; Enter is 13, Tab 9, Backspace 8.
unsigned charCodeFor(unsigned gdkKeyval);

} // namespace rt
