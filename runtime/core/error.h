#pragma once
// Errors raised by the runtime and by code running on it. Each carries the class
// name and number that code compares ("#1065"), and renders as
// "ClassName: Error #N: message".
#include <exception>
#include <string>

namespace rt {

class Error : public std::exception {
public:
    explicit Error(std::string message, int number = 0) : Error("Error", std::move(message), number) {}

    const std::string& className() const { return className_; }
    int number() const { return number_; }
    const std::string& message() const { return message_; }
    // "ClassName: Error #N: message", or "ClassName: message" when there is no number.
    std::string toString() const;
    // The text form followed by the frames of the native stack at the throw.
    const std::string& stackText() const { return stack_; }
    const char* what() const noexcept override { return text_.c_str(); }

protected:
    Error(std::string className, std::string message, int number);

private:
    std::string className_;
    std::string message_;
    int number_;
    std::string text_;
    std::string stack_;
};

#define VORNA_ERROR_KIND(Name)                                                                               \
    class Name : public Error {                                                                              \
    public:                                                                                                  \
        explicit Name(std::string message, int number = 0) : Error(#Name, std::move(message), number) {}     \
    };

VORNA_ERROR_KIND(ReferenceError)
VORNA_ERROR_KIND(TypeError)
VORNA_ERROR_KIND(ArgumentError)
VORNA_ERROR_KIND(RangeError)
VORNA_ERROR_KIND(IOError)
VORNA_ERROR_KIND(SecurityError)
VORNA_ERROR_KIND(EOFError)
VORNA_ERROR_KIND(URIError)

#undef VORNA_ERROR_KIND

// Runtime error numbers that code on the platform tests for.
namespace errnum {
inline constexpr int UndefinedVariable = 1065; // "Variable <name> is not defined."
inline constexpr int EndOfFile = 2030;         // "End of file was encountered."
inline constexpr int StreamError = 2032;       // "Stream Error."
inline constexpr int UnhandledError = 2044;    // "Unhandled <type>:. text=<text>"
inline constexpr int SecuritySandbox = 2048;   // "Security sandbox violation"
inline constexpr int InvalidBitmapData = 2015;
inline constexpr int ArgumentOutOfRange = 2006; // "The supplied index is out of bounds."
inline constexpr int NotAChild = 2025;          // "The supplied DisplayObject must be a child of the caller."
inline constexpr int NullArgument = 2007;       // "Parameter <name> must be non-null."
inline constexpr int PropertyNotFound =
    1069; // "Property <name> not found on <class> and there is no default value."
inline constexpr int NotAFunction = 1006;     // "<name> is not a function."
inline constexpr int CoercionFailed = 1034;   // "Type Coercion failed: ..."
inline constexpr int ReadOnlyProperty = 1074; // "Illegal write to read-only property <name> on <class>."
inline constexpr int ArgumentCount = 1063;    // "Argument count mismatch on <name>. Expected <n>, got <m>."
inline constexpr int NoExternalContainer =
    2067; // "The ExternalInterface is not available in this container."
} // namespace errnum

// A reference to a definition or variable that does not exist.
ReferenceError undefinedVariable(const std::string& name);

} // namespace rt
