#pragma once
// What the scenes carry besides their picture, for the phone fits and the city HUD to
// find by name: the outskirts map with its boss panel and countdown, the battle interface
// with its bottom dock and boss panel, and the campaign map with its backdrop.
#include "runtime/display/sprite.h"

#include <memory>
#include <string>

namespace zeltu::parts {

// Adds the scene type's pieces to a newly built scene.
void decorate(const std::string& type, rt::Sprite& scene);

} // namespace zeltu::parts
