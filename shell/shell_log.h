#pragma once
// The shell's log: "HH:MM:SS message" lines appended to "vorna-shell.log", one
// open-append-close per line, and copied to the on-screen status text.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

class ShellLog {
public:
    using Sink = std::function<void(const std::string& line)>;

    // The log file, relative to the application storage directory.
    void setFile(std::string relativePath) { file_ = std::move(relativePath); }
    const std::string& file() const { return file_; }
    // The on-screen copy; receives each line.
    void setStatusSink(Sink sink) { status_ = std::move(sink); }
    // Texts that never go into a line (the sign-in key once it is known); see redactKey.
    void addSecret(std::string secret);

    // One line whatever the message holds: the key redacted, control characters escaped.
    void log(std::string_view message);
    // The callable handed to the device cache and the screen mode.
    std::function<void(const std::string&)> function();

    // The local time of day as "HH:MM:SS".
    static std::string timeOfDay();
    std::string redact(std::string_view text) const;

private:
    std::string file_;
    Sink status_;
    std::vector<std::string> secrets_;
};

} // namespace shell
