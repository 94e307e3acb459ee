/*
 * Checks the stored screen mode, the scaling it gives the stage, and the switch that turns off a
 * static flag on a socket class. The mode comes from ekran.txt in the storage directory and is
 * then remembered, so the fixture empties both before each test. Scaling also depends on the
 * platform facts, which are shared and are reset afterwards.
 */
#include "shell/vusk_ayar.h"

#include "runtime/core/definition_space.h"
#include "runtime/display/stage.h"
#include "runtime/io/files.h"
#include "runtime/loop/event_loop.h"
#include "runtime/platform/runtime_facts.h"
#include "runtime/tests/support/test_runtime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
struct ScreenSettings : ::testing::Test {
    rt::test::TestRuntime runtime;
    rt::EventLoop& loop = runtime.loop();
    fs::path storage = runtime.storage();
    // The storage path must be set before a test asks for the mode, and forget() drops what an
    // earlier test left in memory.
    void SetUp() override {
        fs::remove_all(storage);
        fs::create_directories(storage);
        rt::AppDirectories::instance().setStorage(storage);
        shell::VuskAyar::forget();
    }
    void TearDown() override {
        rt::RuntimeFacts::instance().reset();
        fs::remove_all(storage);
    }
    // Reads from disk at each call, past the remembered mode. A missing file gives an empty
    // string.
    std::string file() {
        std::ifstream in(storage / "ekran.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};
} // namespace

TEST_F(ScreenSettings, ModeIsReadOnceAndChosenWordsAreWritten) {
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the next line reads it.
    std::ofstream(storage / "ekran.txt") << "genis\n";
    EXPECT_EQ(shell::VuskAyar::ekran(), "genis");
    std::ofstream(storage / "ekran.txt") << "tam";
    EXPECT_EQ(shell::VuskAyar::ekran(), "genis"); // kept in memory
    // "full" is not a known word, so the file keeps the "tam" written above.
    shell::VuskAyar::ekranSec("full");
    EXPECT_EQ(file(), "tam");
    shell::VuskAyar::ekranSec("oto");
    EXPECT_EQ(shell::VuskAyar::ekran(), "oto");
    EXPECT_EQ(file(), "oto");
}

// No file exists here, so the mode is "oto". 3000 / 250 gives 12.0 inches and a scaled stage; 2000
// / 250 gives 8.0 and an unscaled one.
TEST_F(ScreenSettings, ScalingSetsTheStage) {
    rt::RuntimeOptions phone;
    phone.platform = rt::PlatformKind::Ios;
    phone.screen = rt::ScreenSize{3000, 1800};
    phone.dpi = 250;
    rt::RuntimeFacts::instance().apply(phone);
    auto stage = std::make_shared<rt::Stage>();
    EXPECT_EQ(shell::VuskAyar::olcekle(*stage), "screen oto -> genis (12.0 in)");
    EXPECT_EQ(stage->scaleMode(), "showAll");
    phone.screen = rt::ScreenSize{2000, 1200};
    rt::RuntimeFacts::instance().apply(phone);
    EXPECT_EQ(shell::VuskAyar::olcekle(*stage), "screen oto -> tam (8.0 in)");
    EXPECT_EQ(stage->scaleMode(), "noScale");
}

TEST_F(ScreenSettings, PlainConnectionWaitsForTheSocketClass) {
    auto& space = rt::DefinitionSpace::shared();
    std::vector<std::string> log;
    shell::VuskAyar::duzBaglanti([&](const std::string& l) { log.push_back(l); });
    loop.advance(1000);
    EXPECT_TRUE(log.empty());
    // The host game's socket class arrives later, as a loaded module's would.
    static rt::ClassInfo socket("zeltu.comm.WsSocket", &rt::Object::staticClass());
    // Starts as true, so the false found later can only come from the switch.
    socket.declareStatic("enabled", rt::Value(true));
    space.defineClass(socket);
    // One short step is enough for the repeating timer to find the class.
    loop.advance(20);
    EXPECT_EQ(log, (std::vector<std::string>{"plain game connection (WsSocket off)"}));
    EXPECT_FALSE(space.getClass("zeltu.comm.WsSocket").getStatic("enabled").toBool());
    loop.advance(1000);
    EXPECT_EQ(log.size(), 1u); // the timer stopped
}
