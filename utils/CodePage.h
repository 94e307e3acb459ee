#pragma once
// Byte counts of texts in the system's default multi-byte code page (the locale's code
// set): the site's own length rules were made for it. One definition for every length
// rule of the framework and of character creation.
#include <cstddef>
#include <string>
#include <string_view>

namespace utils {

class CodePage {
public:
    // The locale's code set, read once; UTF-8 when the locale names none or only ASCII.
    static const std::string& defaultCodeSet();
    // Bytes of the UTF-8 text in the code set; a character the code set cannot hold, or a
    // byte that is not UTF-8, counts as one.
    static std::size_t byteLength(std::string_view utf8);
    static std::size_t byteLength(std::string_view utf8, const std::string& codeSet);
};

} // namespace utils
