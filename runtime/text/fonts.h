#pragma once
// The one font map and Pango context every text field lays out with. Font options are
// fixed (grey antialiasing, no hinting, unhinted metrics) so that text measures and
// draws the same on every machine that has the project's fonts installed.
#include <pango/pango.h>

#include <string>
#include <string_view>

namespace rt::text {

PangoContext* sharedContext();

// The installed family a field's font name stands for: the device names "_sans",
// "_serif" and "_typewriter" and the common web names map to the DejaVu families; an
// installed family is used as it is; anything else falls back to the sans family.
const std::string& resolveFamily(std::string_view fontName);

} // namespace rt::text
