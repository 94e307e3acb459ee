#pragma once
// Failures the program handles and goes on from still leave their cause: one line on
// stderr, "vorna: <where>: <reason>". Call traceFailure inside a catch block.
#include <string_view>

namespace rt {

void trace(std::string_view where, std::string_view reason);
// The reason is the exception being handled (its text form for runtime errors).
void traceFailure(std::string_view where);
// The same, for code that runs every frame or poll: each distinct line is written once.
void traceFailureOnce(std::string_view where);

} // namespace rt
