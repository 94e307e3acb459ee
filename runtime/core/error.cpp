/*
 * Builds an error's text and native stack while it is constructed, so what() and stackText() only
 * hand out stored strings.
 */
#include "runtime/core/error.h"

#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace rt {

namespace {
std::string captureStack(const std::string& head) {
    void* frames[32];
    int n = backtrace(frames, 32);
    std::string out = head;
    // backtrace_symbols returns one malloc'ed block, so a single free releases all the names. If
    // it returns null, the loop is skipped and the head alone remains.
    std::unique_ptr<char*, decltype(&std::free)> names(backtrace_symbols(frames, n), &std::free);
    // The first frames are this function and the error's constructor.
    for (int i = 2; names && i < n; ++i) {
        out += "\n\tat ";
        out += names.get()[i];
    }
    return out;
}
} // namespace

Error::Error(std::string className, std::string message, int number)
    : className_(std::move(className)), message_(std::move(message)), number_(number) {
    // The text comes first because the stack text starts with it.
    text_ = toString();
    stack_ = captureStack(text_);
}

std::string Error::toString() const {
    if (number_ == 0) return className_ + ": " + message_;
    return className_ + ": Error #" + std::to_string(number_) + ": " + message_;
}

ReferenceError undefinedVariable(const std::string& name) {
    return ReferenceError("Variable " + name + " is not defined.", errnum::UndefinedVariable);
}

} // namespace rt
