#pragma once
// Text helpers of the framework. Texts are UTF-8; lengths and positions count code points.
// An absent text is passed as the empty text.
#include "runtime/core/class_builder.h"

#include <string>
#include <string_view>

namespace utils {

class StringUtils : public rt::Object {
    VORNA_OBJECT(StringUtils, rt::Object)
public:
    static constexpr const char* BASE64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

    static std::string trim(std::string_view s);
    static std::string trimLeft(std::string_view s);
    static std::string trimRight(std::string_view s);
    // trim, then tabs, blanks and the private-use blanks removed anywhere.
    static std::string trimAll(std::string_view s);
    static std::string removeExtraWhitespace(std::string_view s);
    static bool isEmpty(std::string_view s) { return s.empty(); }
    static bool isNullOrEmpty(std::string_view s) { return s.empty(); }
    static bool hasText(std::string_view s) { return !removeExtraWhitespace(s).empty(); }
    static bool isNumeric(std::string_view s);
    static bool converBoolean(std::string_view s) { return s == "true"; }
    static bool contains(std::string_view s, std::string_view part);
    static bool beginsWith(std::string_view s, std::string_view part) { return s.starts_with(part); }
    // The ending is read as a pattern anchored at the end of the text.
    static bool endsWith(std::string_view s, std::string_view ending);
    static int countOf(std::string_view s, std::string_view part, bool caseSensitive = true);
    static std::string remove(std::string_view s, std::string_view part, bool caseSensitive = true);
    static std::string afterFirst(std::string_view s, std::string_view part);
    static std::string afterLast(std::string_view s, std::string_view part);
    static std::string beforeFirst(std::string_view s, std::string_view part);
    static std::string beforeLast(std::string_view s, std::string_view part);
    static std::string between(std::string_view s, std::string_view start, std::string_view end);
    static std::string stripTags(std::string_view s);
    static std::string quote(std::string_view s);
    static std::string reverse(std::string_view s);
    static std::string repeat(std::string_view s, int count = 1);
    static std::string ljust(std::string_view s, int width, std::string_view pad = " ");
    static std::string rjust(std::string_view s, int width, std::string_view pad = " ");
    static std::string center(std::string_view s, int width, std::string_view pad = " ");
    static std::string padLeft(std::string_view s, std::string_view pad, int length);
    static std::string padRight(std::string_view s, std::string_view pad, int length);
    static std::string truncate(std::string_view s, int length, std::string_view suffix = "...");
    // Cut to a display width in which the common ideographs count 2.
    static std::string substr(std::string_view s, int width);
    // Bytes in the system's default multi-byte code page (CodePage).
    static int checkStringLength(std::string_view s);
    static int editDistance(std::string_view a, std::string_view b);
    static double similarity(std::string_view a, std::string_view b);
    static std::string base64Encode(std::string_view s);
    static std::string substrLastFolder(std::string_view path);
    static std::string substrModuleName(std::string_view path);
    static std::string substrPackedModuleName(std::string_view path);
};

} // namespace utils
