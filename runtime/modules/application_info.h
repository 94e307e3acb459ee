#pragma once
// The loading information of the application's root, and of any display object: the
// one of the loaded content it sits in, or the root's.
#include "runtime/modules/code_loader.h"

namespace rt {

class DisplayObject;

// The root's loading information; its parameters are the application's, writable.
LoaderInfoPtr applicationLoaderInfo();
// What `loaderInfo` gives for a display object.
LoaderInfoPtr loaderInfoFor(const DisplayObject* object);

} // namespace rt
