/*
 * Registers the event class under its qualified name, so code that works by name can reach its
 * fields and types.
 */
#include "loaderii/LoaderEventII.h"

using loaderii::LoaderEventII;
VORNA_DEFINE_CLASS(LoaderEventII, "com.brelwick.loaderii.LoaderEventII") {
    cls.variable("info", &LoaderEventII::info)
        .variable("data", &LoaderEventII::data)
        .staticMember("COMPLETE", LoaderEventII::COMPLETE)
        .staticMember("PROGRESS", LoaderEventII::PROGRESS)
        .staticMember("LOAD_ERROR", LoaderEventII::LOAD_ERROR);
}
