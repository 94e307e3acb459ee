/*
 * Builds a log line by redacting the message, escaping it and putting the time in front, then
 * hands the same text to the status sink and to the file.
 */
#include "shell/shell_log.h"

#include "shell/error_report.h"
#include "shell/key_redaction.h"
#include "shell/log_line.h"

#include "runtime/io/files.h"

#include <ctime>

namespace shell {

std::string ShellLog::timeOfDay() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%H:%M:%S", &local);
    return buf;
}

void ShellLog::addSecret(std::string secret) {
    // An empty secret names no text to look for, so it is not kept.
    if (!secret.empty()) secrets_.push_back(std::move(secret));
}

std::string ShellLog::redact(std::string_view text) const {
    std::string out = redactSecrets(text);
    for (auto& s : secrets_)
        out = redactKey(out, s);
    return out;
}

void ShellLog::log(std::string_view message) {
    // Redaction comes first: escaping could change characters of a key, which would then no longer
    // match.
    std::string line = timeOfDay() + " " + escapeControls(redact(message));
    if (status_) status_(line);
    if (file_.empty()) return;
    try {
        rt::FileRef::storage(file_).append(line + "\r\n");
    } catch (...) {
        // The line is then missing from the file only.
    }
}

std::function<void(const std::string&)> ShellLog::function() {
    // The callable holds a plain `this`, so the log must outlive whoever keeps it.
    return [this](const std::string& message) { log(message); };
}

} // namespace shell
