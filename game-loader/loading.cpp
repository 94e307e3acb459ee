#include "game-loader/loading.h"

#include "runtime/modules/code_loader.h"

namespace gameloader {

Loading::Loading() {
    // While the document class is built, its loading information is the current one.
    if (auto info = rt::LoaderInfo::current()) parameters_ = info->parameters();
    if (!parameters_) parameters_ = std::make_shared<rt::ValueMap>();
}

VORNA_DEFINE_CLASS(Loading, "Loading") {
    cls.constructor<>().accessor("parameters", &Loading::parameters);
}

} // namespace gameloader

VORNA_MODULE_DOCUMENT("Loading")
