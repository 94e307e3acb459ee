#include "runtime/util/trace.h"

#include "runtime/core/error.h"
#include "runtime/util/no_destroy.h"

#include <cstdio>
#include <exception>
#include <set>
#include <string>

namespace rt {

void trace(std::string_view where, std::string_view reason) {
    // A string_view need not end in a zero byte, so each length goes along as the precision.
    std::fprintf(stderr, "vorna: %.*s: %.*s\n", int(where.size()), where.data(), int(reason.size()),
                 reason.data());
}

namespace {
std::string currentReason() {
    std::string reason = "unknown failure";
    try {
        if (auto current = std::current_exception()) std::rethrow_exception(current);
    } catch (const Error& e) {
        reason = e.toString();
    } catch (const std::exception& e) {
        reason = e.what();
    } catch (...) {
    }
    return reason;
}
} // namespace

void traceFailure(std::string_view where) {
    trace(where, currentReason());
}

void traceFailureOnce(std::string_view where) {
    // Bounded: a flood of distinct lines stops being remembered, not being written.
    static NoDestroy<std::set<std::string>> seen;
    std::string reason = currentReason();
    std::string line = std::string(where) + ": " + reason;
    if (seen->count(line)) return;
    if (seen->size() < 256) seen->insert(line);
    trace(where, reason);
}

} // namespace rt
