#pragma once
// How the performance module reaches the host game and the framework: by qualified
// names in the shared definition space, looked up at each use. Nothing here throws
// for a missing name; it gives an empty value instead.
#include "runtime/core/definition_space.h"
#include "runtime/display/container.h"
#include "runtime/display/geometry.h"

#include <memory>
#include <string>

namespace performance {

// The class of a definition, or null.
rt::ClassInfo* hostClass(const rt::DefinitionSpace& space, const char* name);
// A static member of a definition; undefined without the definition.
rt::Value hostStatic(const rt::DefinitionSpace& space, const char* name, const char* member = "instance");
// The static `instance` as a display object, or null.
rt::DisplayObjectPtr hostDisplay(const rt::DefinitionSpace& space, const char* name);

// A member of an object read by name, as a display object (null otherwise).
rt::DisplayObjectPtr displayMember(const rt::Value& owner, const char* member);
std::string styleOf(const rt::DisplayObject& object);
// The qualified class name of a display object ("package::Class").
inline std::string classNameOf(const rt::DisplayObject& object) { return object.qualifiedClassName(); }

// Depth-first over the children in order; the first whose style matches. `depth` 0
// looks at the direct children only. With `skipHidden`, invisible or transparent
// children are passed over with everything below them.
rt::DisplayObjectPtr findByStyle(const rt::DisplayObjectContainer* container, const std::string& style,
                                 int depth, bool skipHidden);

// Exists, is on the stage and is visible.
bool attached(const rt::DisplayObject* object);
// It and every ancestor visible with alpha above 0, on a stage.
bool drawn(const rt::DisplayObject* object);
rt::RectF stageBounds(const rt::DisplayObject& object);

} // namespace performance
