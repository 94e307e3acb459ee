#pragma once
// The framework's text digest: each 16-bit character of the text contributes its low
// byte, so it matches digests made by script code, not the digest of the UTF-8 bytes.
#include "runtime/core/class_builder.h"

#include <string>
#include <string_view>

namespace utils {

class MD5 : public rt::Object {
    VORNA_OBJECT(MD5, rt::Object)
public:
    // 32 lowercase hexadecimal digits.
    static std::string hash(std::string_view text);
};

} // namespace utils
