/*
 * Checks an address and starts the desktop's browser with it. openInBrowser() throws for an
 * address that browsableUrl() refuses and passes others to the platform's opener. XdgBrowser
 * spawns a child process without waiting, and loop timers collect its exit status later.
 */
#include "runtime/platform/browser.h"

#include "runtime/core/error.h"
#include "runtime/io/files.h"
#include "runtime/loop/event_loop.h"
#include "runtime/platform/platform.h"
#include "runtime/util/text.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace rt {

bool browsableUrl(const std::string& url) {
    const std::string lower = toLower(url.substr(0, 8));
    if (!lower.starts_with("http://") && !lower.starts_with("https://")) return false;
    size_t hostStart = lower.starts_with("https://") ? 8 : 7;
    if (url.size() <= hostStart) return false;
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f) return false;
    return true;
}

void openInBrowser(const std::string& url) {
    if (!browsableUrl(url))
        throw SecurityError("Security sandbox violation: only http and https addresses open in a browser: " +
                                url,
                            errnum::SecuritySandbox);
    Platform::instance().browser()->open(url);
}

namespace {
// waitpid gives 0 while the child still runs, and then another check is set. With 240 tries at 500
// ms the checks stop after about two minutes.
void reapLater(pid_t pid, int tries) {
    EventLoop::instance().callLater(500, [pid, tries] {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == 0 && tries > 0) reapLater(pid, tries - 1);
    });
}
} // namespace

void XdgBrowser::open(const std::string& url) {
    std::string prog = "xdg-open";
    std::string arg = url;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // Returns an error number directly instead of setting errno.
    if (::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
        throw IOError("Could not start the system browser.", errnum::FileIO);
    reapLater(pid, 240);
}

} // namespace rt
