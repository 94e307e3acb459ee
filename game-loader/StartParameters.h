#pragma once
// The loader's start parameters turned into the account record and the loader's own state.
#include "runtime/core/value.h"
#include "runtime/util/random.h"

#include <optional>
#include <string>

namespace gameloader {

struct LoaderStart {
    rt::MapPtr account;
    std::string loginType = "1";
    std::string configAddress = "config.xml";
    // Set only when the "http" parameter is given.
    std::optional<bool> fromHttps;
};

LoaderStart readStartParameters(const rt::ValueMap& parameters, rt::RandomSource& random);

} // namespace gameloader
