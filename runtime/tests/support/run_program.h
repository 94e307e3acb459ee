#pragma once
// Runs another program for a test (never through a shell) and captures its standard output,
// so results can be checked against an implementation that is not ours.
#include <optional>
#include <string>
#include <vector>

namespace rt::test {

// The program's standard output, or nothing when it cannot start or exits with a failure.
// `args[0]` is the program's full path.
std::optional<std::string> runProgram(std::vector<std::string> args);

} // namespace rt::test
