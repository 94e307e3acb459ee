// The road from the login page's navigation to the loader's account record: an address
// is classified against the site, its game page query becomes the start parameters,
// and the loader reads those into the account. The first line of the input is the
// site's base address, the rest the navigated address.
#include "game-loader/StartParameters.h"
#include "shell/handoff.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    size_t nl = in.find('\n');
    std::string_view base = nl == std::string_view::npos ? std::string_view("https://site.test") : in.substr(0, nl);
    std::string_view address = nl == std::string_view::npos ? in : in.substr(nl + 1);
    shell::Navigation kind = shell::classifyNavigation(address, base);
    if (kind == shell::Navigation::GamePage && address.find("/client/game.jsp?") == std::string_view::npos)
        __builtin_trap();
    try {
        shell::QueryRecord record = shell::parseQuery(shell::gamePageQuery(address));
        shell::StartParameters start = shell::startParameters(record, "config.xml");
        rt::ValueMap parameters;
        for (const auto& [name, value] : start)
            parameters.set(name, rt::Value(value));
        rt::SeededRandom random(7);
        gameloader::LoaderStart loader = gameloader::readStartParameters(parameters, random);
        if (!loader.account) __builtin_trap();
    } catch (const std::exception&) {
    }
    return 0;
}
