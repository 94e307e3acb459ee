// The site's answer to the tutorial-progress read: any text gives a whole number.
#include "game-loader/newbie/NewbieSPHelper.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view answer(reinterpret_cast<const char*>(data), size);
    (void)gameloader::NewbieSPHelper::readNoviceProcess(answer);
    return 0;
}
