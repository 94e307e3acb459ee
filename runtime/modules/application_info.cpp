/*
 * Finds the loading information that applies to a display object and adds that lookup to
 * DisplayObject's class as a property.
 */
#include "runtime/modules/application_info.h"

#include "runtime/display/container.h"

namespace rt {

LoaderInfoPtr applicationLoaderInfo() {
    static LoaderInfoPtr info = std::make_shared<LoaderInfo>();
    return info;
}

LoaderInfoPtr loaderInfoFor(const DisplayObject* object) {
    // Starts at the object itself and climbs, so with nested loads the innermost one wins; a null
    // object gets the root's.
    for (const DisplayObject* d = object; d; d = d->parent())
        if (auto info = LoaderInfo::of(d)) return info;
    return applicationLoaderInfo();
}

namespace {
// Display objects answer `loaderInfo` by name; the display tree itself knows nothing of loading.
const bool registered = [] {
    PropertyInfo p;
    p.name = "loaderInfo";
    p.type = "vorna.display.LoaderInfo";
    p.kind = PropertyInfo::Kind::Accessor;
    p.get = [](const Object& o) {
        return Value(ObjectPtr(loaderInfoFor(static_cast<const DisplayObject*>(&o))));
    };
    // Runs during static initialisation; having no setter, the property is read-only.
    const_cast<ClassInfo&>(DisplayObject::staticClass()).addProperty(std::move(p));
    return true;
}();
} // namespace

} // namespace rt
