/*
 * Checks that a runtime owns its event loop, definitions, storage and services, and that they end
 * in a fixed order. Services log to a shared vector as they are destroyed, so a test can compare
 * the teardown order once the runtime's scope has closed. Nested runtimes show which state is
 * separate and that the outer one becomes current again. The socket test lets an object outlive
 * its runtime and checks what is left of it.
 */
#include "runtime/net/socket.h"
#include "runtime/platform/runtime.h"
#include "runtime/tests/support/line_test_server.h"
#include "runtime/tests/support/test_runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Offers no descriptors and is never busy, so only its registration affects the loop. The first
// test searches ioSourceNames() for this type's name, so renaming it means changing that string
// too.
struct CountingSource : rt::IoSource {
    void collect(std::vector<pollfd>&, int&) override {}
    void dispatch(std::span<const pollfd>) override {}
    bool busy() const override { return false; }
};

// Records when it goes and whether its runtime's loop still took its removal then.
std::vector<std::string>* teardown = nullptr;

// The destructor unregisters the source before the members go, so the loop never holds a dangling
// pointer. The count is logged after the removal, hence the expected 0.
struct LoopSourceService : rt::RuntimeService {
    CountingSource source;
    rt::EventLoop& loop = rt::EventLoop::instance();
    LoopSourceService() { loop.addIoSource(&source); }
    ~LoopSourceService() override {
        loop.removeIoSource(&source);
        teardown->push_back("backend, loop holds " + std::to_string(loop.ioSourceCount()));
    }
};

struct ModuleStateService : rt::RuntimeService {
    ~ModuleStateService() override {
        // Looks the backend up at destruction time; a null result logs "yes", meaning the backends
        // went first.
        teardown->push_back(std::string("module state, backend gone: ") +
                            (rt::Runtime::current().findService<LoopSourceService>() ? "no" : "yes"));
    }
};

} // namespace

TEST(RuntimeOwner, TheLoopRefusesToCloseWhileASourceIsRegistered) {
    rt::test::TestRuntime runtime;
    CountingSource source;
    runtime.loop().addIoSource(&source);
    bool ran = false;
    runtime.loop().callLater(10, [&] { ran = true; });
    EXPECT_FALSE(runtime.loop().close());
    EXPECT_EQ(runtime.loop().ioSourceCount(), 1u);
    EXPECT_NE(runtime.loop().ioSourceNames().find("CountingSource"), std::string::npos);
    // The callback was due at 10, so advancing to 20 would have run it if the refused close had
    // kept it.
    runtime.loop().advance(20);
    EXPECT_FALSE(ran) << "the refused close still dropped the loop's work";
    runtime.loop().removeIoSource(&source);
    EXPECT_TRUE(runtime.loop().close());
}

TEST(RuntimeOwner, ShutdownGoesBackendsThenModulesWhileTheLoopLives) {
    std::vector<std::string> order;
    // Must be set before the runtime starts and cleared only after its scope ends, because the
    // service destructors write through it.
    teardown = &order;
    {
        rt::test::TestRuntime runtime;
        runtime.runtime().service<ModuleStateService>(rt::Runtime::Tier::Modules);
        runtime.runtime().service<LoopSourceService>();
        std::vector<std::string> names;
        for (auto& step : runtime.runtime().shutdownSteps())
            names.push_back(step.name);
        EXPECT_EQ(names, (std::vector<std::string>{"flushing the key/value stores", "stopping the backends",
                                                   "dropping the modules", "closing the event loop"}));
    }
    teardown = nullptr;
    EXPECT_EQ(order, (std::vector<std::string>{"backend, loop holds 0", "module state, backend gone: yes"}));
}

TEST(RuntimeOwner, EachRuntimeHasItsOwnStateAndTheOuterOneComesBack) {
    rt::test::TestRuntime outer;
    outer.definitions().define("only.in.Outer", rt::Value(1));
    // Moves the outer clock off zero, so the inner loop reading 0 proves it has its own clock.
    outer.loop().advance(500);
    {
        rt::test::TestRuntime inner;
        EXPECT_EQ(&rt::EventLoop::instance(), &inner.loop());
        EXPECT_FALSE(rt::DefinitionSpace::shared().hasDefinition("only.in.Outer"));
        // The application's classes are in every fresh space.
        EXPECT_TRUE(rt::DefinitionSpace::shared().hasDefinition("vorna.net.Socket"));
        EXPECT_DOUBLE_EQ(inner.loop().now(), 0);
        EXPECT_EQ(rt::AppDirectories::instance().storage(), inner.storage());
        EXPECT_NE(inner.storage(), outer.storage());
    }
    EXPECT_EQ(&rt::EventLoop::instance(), &outer.loop());
    EXPECT_TRUE(rt::DefinitionSpace::shared().hasDefinition("only.in.Outer"));
    EXPECT_EQ(rt::AppDirectories::instance().storage(), outer.storage());
}

TEST(RuntimeOwner, ASocketStillHeldWhenTheRuntimeEndsIsClosedWithTheBackends) {
    rt::test::LineTestServer server([](const std::string& line) { return line + "\n"; });
    auto socket = std::make_shared<rt::Socket>();
    {
        // Real socket traffic needs the real clock. The socket is created outside this scope so
        // that it outlives the runtime.
        rt::test::TestRuntime runtime({.virtualClock = false});
        socket->connect("127.0.0.1", server.port());
        ASSERT_TRUE(runtime.loop().runUntil([&] { return socket->connected(); }, 5000));
        EXPECT_EQ(runtime.loop().ioSourceCount(), 1u);
        runtime.runtime().shutdown();
        EXPECT_EQ(runtime.loop().ioSourceCount(), 0u);
    }
    // Held past its runtime (a module's static), it is closed and stays harmless.
    EXPECT_FALSE(socket->connected());
    // Sending on the closed socket must neither throw nor crash, though its runtime is gone.
    socket->send("late\n");
}
