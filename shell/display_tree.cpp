/*
 * Builds a JSON picture of the stage by recursion: displayTree() writes the stage's own values and
 * calls node() for each child, which calls itself for the children of containers.
 * writeDisplayTree() turns the result into text and stores it. The ordered JSON type keeps the
 * fields in the order they are set here.
 */
#include "shell/display_tree.h"

#include "runtime/display/container.h"
#include "runtime/display/stage.h"
#include "runtime/io/files.h"
#include "runtime/text/text_field.h"

#include <string>

namespace shell {
namespace {

using Json = nlohmann::ordered_json;

Json node(const rt::DisplayObject& object, const rt::Stage& stage) {
    Json out;
    out["class"] = object.qualifiedClassName();
    out["name"] = object.name();
    // Framework components carry their style name as a member; other objects have none.
    if (object.has("stylename")) {
        const rt::Value style = object.get("stylename");
        if (style.isText()) out["stylename"] = *style.text();
    }
    out["visible"] = object.visible();
    out["alpha"] = object.alpha();
    out["x"] = object.x();
    out["y"] = object.y();
    out["scaleX"] = object.scaleX();
    out["scaleY"] = object.scaleY();
    // Bounds are measured against the stage, while x and y above are the object's own position, so
    // the two differ inside a moved or scaled parent.
    const rt::RectF b = object.getBounds(&stage);
    out["bounds"] = {{"x", b.x}, {"y", b.y}, {"width", b.width}, {"height", b.height}};
    if (auto* text = dynamic_cast<const rt::TextField*>(&object)) out["text"] = text->text();
    if (object.isContainer()) {
        Json children = Json::array();
        // The cast rests on the isContainer() test above. Empty child slots are skipped, so a
        // position in the array can be lower than the child index.
        for (const auto& child : static_cast<const rt::DisplayObjectContainer&>(object).children())
            if (child) children.push_back(node(*child, stage));
        out["children"] = std::move(children);
    }
    return out;
}

} // namespace

Json displayTree(const rt::Stage& stage) {
    Json out;
    out["width"] = stage.stageWidth();
    out["height"] = stage.stageHeight();
    out["scaleMode"] = stage.scaleMode();
    Json children = Json::array();
    for (const auto& child : stage.children())
        if (child) children.push_back(node(*child, stage));
    out["children"] = std::move(children);
    return out;
}

bool writeDisplayTree(const rt::Stage& stage, const std::filesystem::path& file) {
    try {
        // Texts the game shows need not be valid UTF-8; replace rather than fail the dump.
        const std::string text = displayTree(stage).dump(1, ' ', false, Json::error_handler_t::replace) + "\n";
        // The call gets a view into text, which must therefore stay alive until it returns.
        rt::writeNativeFileAtomic(file, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace shell
