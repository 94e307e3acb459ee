#pragma once
// The display tree of a headless run as JSON, so that a test can read where the game's
// pieces ended up instead of guessing from pixels.
#include <nlohmann/json.hpp>

#include <filesystem>

namespace rt {
class Stage;
}

namespace shell {

// The stage's width, height and scale mode, and every display object on it, depth first
// in child order: class, name, style name (when it has one), visibility, alpha,
// position, scales and bounds on the stage; text fields add their text.
nlohmann::ordered_json displayTree(const rt::Stage& stage);

// Writes displayTree as a file; false when it cannot be written.
bool writeDisplayTree(const rt::Stage& stage, const std::filesystem::path& file);

} // namespace shell
