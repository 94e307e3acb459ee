#pragma once
// The loader module's document class. The shell constructs it from the module's
// bytes with the start parameters as its loading information.
#include "runtime/display/sprite.h"

namespace gameloader {

class Loading : public rt::Sprite {
    VORNA_OBJECT(Loading, rt::Sprite)
public:
    Loading();
    // The start parameters it was given ("user", "key", "site", "logintype", "config", ...).
    rt::MapPtr parameters() const { return parameters_; }

private:
    rt::MapPtr parameters_;
};

} // namespace gameloader
