/*
 * Turns a handled failure into a line on stderr; traceFailure rethrows the exception in flight to
 * read its text and hands that to trace.
 */
#include "runtime/util/trace.h"

#include "runtime/core/error.h"

#include <cstdio>
#include <exception>
#include <string>

namespace rt {

void trace(std::string_view where, std::string_view reason) {
    // A string_view need not end in a zero byte, so each length goes along as the precision.
    std::fprintf(stderr, "vorna: %.*s: %.*s\n", int(where.size()), where.data(), int(reason.size()),
                 reason.data());
}

void traceFailure(std::string_view where) {
    std::string reason = "unknown failure";
    try {
        if (auto current = std::current_exception()) std::rethrow_exception(current);
    } catch (const Error& e) {
        reason = e.toString();
    } catch (const std::exception& e) {
        reason = e.what();
    } catch (...) {
    }
    trace(where, reason);
}

} // namespace rt
