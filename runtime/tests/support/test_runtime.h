#pragma once
// A runtime of its own for one test: a fresh loop on the virtual clock, a fresh shared
// definition space (the application's classes, no module loaded before), headless
// services, and a storage directory of its own that goes with it. Make it the first
// member of a fixture, so it is built before and destroyed after everything the test
// makes; any test then runs alone or after any other, in one process.
//
//   struct MyTest : ::testing::Test {
//       rt::test::TestRuntime runtime;
//       rt::EventLoop& loop = runtime.loop();
//   };
#include "runtime/platform/runtime.h"

#include <filesystem>
#include <memory>
#include <string>

namespace rt::test {

class TestRuntime {
public:
    struct Options {
        bool virtualClock = true;
        // Kept as the runtime's default (beside the test program) when false.
        bool temporaryInstall = false;
    };
    TestRuntime() : TestRuntime(Options{}) {}
    explicit TestRuntime(Options options);
    ~TestRuntime();
    TestRuntime(const TestRuntime&) = delete;
    TestRuntime& operator=(const TestRuntime&) = delete;

    Runtime& runtime() { return *runtime_; }
    EventLoop& loop() { return runtime_->loop(); }
    Platform& platform() { return runtime_->platform(); }
    DefinitionSpace& definitions() { return runtime_->definitions(); }

    // A directory of this test's own (removed with it), holding storage/ and install/.
    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path storage() const { return root_ / "storage"; }
    // A new empty directory below root().
    std::filesystem::path directory(const std::string& name) const;

private:
    std::filesystem::path root_;
    std::unique_ptr<Runtime> runtime_;
};

} // namespace rt::test
