/*
 * Reads the host game's statics and members by name and answers questions about display objects,
 * such as their style and whether they can be seen. hostDisplay() builds on hostStatic(), which
 * turns a missing class, a missing member or a throwing getter into an undefined value, so callers
 * test the result instead of catching.
 */
#include "performance/host_lookup.h"

#include "runtime/display/stage.h"

namespace performance {

rt::ClassInfo* hostClass(const rt::DefinitionSpace& space, const char* name) {
    return space.findClass(name);
}

rt::Value hostStatic(const rt::DefinitionSpace& space, const char* name, const char* member) {
    rt::ClassInfo* cls = space.findClass(name);
    if (!cls || !cls->hasStatic(member)) return {};
    try {
        return cls->getStatic(member);
    } catch (const std::exception&) {
        return {};
    }
}

rt::DisplayObjectPtr hostDisplay(const rt::DefinitionSpace& space, const char* name) {
    return hostStatic(space, name).as<rt::DisplayObject>();
}

rt::DisplayObjectPtr displayMember(const rt::Value& owner, const char* member) {
    if (!owner.isObject() && !owner.isMap()) return nullptr;
    try {
        return owner.get(member).as<rt::DisplayObject>();
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::string styleOf(const rt::DisplayObject& object) {
    if (!object.has("stylename")) return {};
    rt::Value v = object.get("stylename");
    return v.isText() ? *v.text() : std::string();
}

// With depth 1 the children and grandchildren are searched. A child's whole subtree is finished
// before its next sibling, so a deeper match in an earlier child wins.
rt::DisplayObjectPtr findByStyle(const rt::DisplayObjectContainer* container, const std::string& style,
                                 int depth, bool skipHidden) {
    if (!container) return nullptr;
    for (const auto& child : container->children()) {
        if (skipHidden && (!child->visible() || child->alpha() <= 0)) continue;
        if (styleOf(*child) == style) return child;
        if (depth > 0 && child->isContainer())
            if (auto found = findByStyle(static_cast<const rt::DisplayObjectContainer*>(child.get()), style,
                                         depth - 1, skipHidden))
                return found;
    }
    return nullptr;
}

bool attached(const rt::DisplayObject* object) {
    return object && object->stage() && object->visible();
}

bool drawn(const rt::DisplayObject* object) {
    if (!object || !object->stage()) return false;
    // One ancestor with alpha 0 is enough for false, whereas attached() looks only at the object's
    // own visible flag and ignores alpha.
    for (const rt::DisplayObject* o = object; o; o = o->parent())
        if (!o->visible() || o->alpha() <= 0) return false;
    return true;
}

rt::RectF stageBounds(const rt::DisplayObject& object) {
    return object.getBounds(object.stage());
}

} // namespace performance
