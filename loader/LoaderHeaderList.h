#pragma once
// Header records of packed resources by address, for the host game client.
#include "runtime/core/class_builder.h"

namespace loader {

class LoaderHeaderList : public rt::Object {
    VORNA_OBJECT(LoaderHeaderList, rt::Object)
public:
    // Address to record (a map of the fields the header held).
    static const rt::MapPtr& avatarShowNamePos();
};

} // namespace loader
