/*
 * Tests and cuts off the optional header, then returns the module as a copy or as rebuilt by
 * unscrambleContainer().
 */
#include "loader/ModuleHeader.h"

#include "runtime/modules/container.h"

#include <cmath>

namespace loader {

std::optional<std::vector<uint8_t>> readModuleFile(std::span<const uint8_t> file, std::string_view headerName,
                                                   int expectedSize, int tolerance) {
    std::span<const uint8_t> module = file;
    if (!headerName.empty()) {
        // The limit itself fails: with a tolerance of 10 and 1000 expected, 991 to 1009 bytes
        // pass.
        if (expectedSize != 0 && std::fabs(double(expectedSize) - double(file.size())) >= tolerance)
            return std::nullopt;
        // The second test keeps the name comparison inside the file when a name reaches beyond the
        // header.
        if (file.size() < kModuleMd5HeaderSize || file.size() < kModuleMd5NameOffset + headerName.size())
            return std::nullopt;
        for (size_t i = 0; i < headerName.size(); ++i)
            if (file[kModuleMd5NameOffset + i] != uint8_t(headerName[i])) return std::nullopt;
        module = file.subspan(kModuleMd5HeaderSize);
    }
    if (module.size() >= 3 && module[0] == 0x43 && module[1] == 0x57 && module[2] == 0x53)
        return std::vector<uint8_t>(module.begin(), module.end());
    return rt::unscrambleContainer(module);
}

} // namespace loader
