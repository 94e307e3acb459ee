/*
 * Sets the flag before dispatching, so a listener that calls back into the loader cannot cause a
 * second completion event.
 */
#include "loader/ContentLoader.h"

#include "loaderii/LoaderEventII.h"

namespace loader {

void ContentLoader::complete(rt::Value content) {
    if (completed_) return;
    completed_ = true;
    dispatchEvent(std::make_shared<loaderii::LoaderEventII>(loaderii::LoaderEventII::COMPLETE, info_,
                                                            std::move(content)));
}

} // namespace loader
