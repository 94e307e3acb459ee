/*
 * Builds a runtime over a newly made temporary directory, points its storage (and its install
 * directory, when asked) there before the test body runs, and deletes the whole tree once the
 * runtime is gone.
 */
#include "runtime/tests/support/test_runtime.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace rt::test {

namespace {
fs::path freshTemporaryDirectory() {
    std::string pattern = (fs::temp_directory_path() / "vorna-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so afterwards the pattern holds the real path.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary directory for a test runtime");
    return pattern;
}
} // namespace

TestRuntime::TestRuntime(Options options)
    : root_(freshTemporaryDirectory()), runtime_(std::make_unique<Runtime>()) {
    runtime_->loop().useVirtualClock(options.virtualClock);
    runtime_->loop().reset(); // the clock at 0, however long the set-up took
    fs::create_directories(storage());
    runtime_->directories().setStorage(storage());
    if (options.temporaryInstall) {
        fs::create_directories(root_ / "install");
        runtime_->directories().setInstall(root_ / "install");
    }
}

TestRuntime::~TestRuntime() {
    // The runtime goes first, while its directories still exist; the error code keeps a failed
    // removal from throwing in a destructor.
    runtime_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
}

fs::path TestRuntime::directory(const std::string& name) const {
    fs::path dir = root_ / name;
    fs::create_directories(dir);
    return dir;
}

} // namespace rt::test
