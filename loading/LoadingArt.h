#pragma once
// The parts of the maker's loading art that the main loading screens drive by name: the
// two progress texts and the two bars whose child "pro" has a frame per percent.
#include "runtime/display/container.h"
#include "runtime/display/sprite.h"
#include "runtime/text/text_field.h"

#include <string>

namespace loading {

// An instance of the art's display class, or none while its module has not defined it.
rt::DisplayObjectPtr createArt(const char* qualifiedName);
rt::DisplayObject* artChild(rt::DisplayObject* art, const std::string& name);
rt::TextField* artText(rt::DisplayObject* art, const std::string& name);
// Texts and bars of the art: unselectable, no pointer or wheel input.
void quietTexts(rt::DisplayObject* art);
// The bar's "pro" clip goes to `frame` and stops.
void stopBarAt(rt::DisplayObject* art, const std::string& bar, int frame);
// "Genel İlerleme   %" and the total on `loadPro`, the bar at that frame.
void showTotal(rt::DisplayObject* art, int percent);
// The item's name, "     İlerle%" and the whole percent on `childLoadPro`, its bar too.
void showItem(rt::DisplayObject* art, double fraction, const std::string& name);

} // namespace loading
