/*
 * Checks which requests the external-interface and desktop managers send to the hosting page, and
 * what they do without one. The fixture replaces the callbacks of the shared PageBridge with ones
 * that append a text line to `calls`, and the tests compare that list with the expected order.
 * SetUp saves the shared bridge and TearDown puts it back, so callbacks that capture the fixture
 * do not stay behind after it is gone.
 */
#include "manager/DesktopManager.h"
#include "manager/ExternalInterfaceManager.h"
#include "manager/PageBridge.h"

#include "runtime/core/error.h"
#include "runtime/tests/support/test_runtime.h"
#include "game-loader/Framework.h"

#include <gtest/gtest.h>

using namespace manager;

namespace {

// A hosting page that records what it is asked.
class PageBridgeTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = PageBridge::current(); }
    void TearDown() override { PageBridge::current() = saved_; }
    rt::test::TestRuntime runtime;
    void withPage(bool available) {
        auto& b = PageBridge::current();
        b.available = [available] { return available; };
        // A call becomes one line, the function name and its arguments joined with "|", so
        // callInterruption with demo and turkey reads "callInterruption|demo|turkey".
        b.call = [this](const std::string& f, std::vector<rt::Value> args) {
            std::string line = f;
            for (auto& a : args) line += "|" + a.toString();
            calls.push_back(line);
            return rt::Value("agent");
        };
        b.openInCurrentWindow = [this](const std::string& a) { calls.push_back("current:" + a); };
        b.openInNewWindow = [this](const std::string& a) { calls.push_back("new:" + a); };
    }
    std::vector<std::string> calls;
    PageBridge saved_;
};

} // namespace

TEST_F(PageBridgeTest, WithoutAPageTheOperationsDoNothingAndTheTwoUntestedOnesFail) {
    auto& m = ExternalInterfaceManager::instance();
    EXPECT_NO_THROW(m.setFirstLeave("vorna", "demo"));
    EXPECT_NO_THROW(m.setExternalInfo("Title", "1.0"));
    EXPECT_NO_THROW(m.setup());
    EXPECT_NO_THROW(DesktopManager::Instance().checkIsDesktop());
    EXPECT_THROW(m.getBrowerType(), rt::Error);
    EXPECT_THROW(DesktopManager::Instance().backToLogin(), rt::Error);
}

TEST_F(PageBridgeTest, PageCallsInOrder) {
    auto& m = ExternalInterfaceManager::instance();
    withPage(true);
    DesktopManager::Instance().loginOld();
    m.existGame("https://x/", "demo", "turkey");
    EXPECT_EQ(calls, (std::vector<std::string>{"ExitGameToLogin", "callInterruption|demo|turkey"}));

    calls.clear();
    gameloader::Framework::current().desktop.reset(); // not marked a desktop client any more
    m.navigateToStore("Oyun", "  https://site/  ");
    m.existGame("https://home/\";alert(1);//", "demo", "other");
    // The address comes through without its outer blanks and ahead of the title. The home address
    // with a quote in it is passed as an argument of its own, not spliced into the script text.
    EXPECT_EQ(calls, (std::vector<std::string>{"addfavorite|https://site/|Oyun", "addToFavorite|",
                                               std::string(ExternalInterfaceManager::SET_TOP_ADDRESS_SCRIPT) +
                                                   "|https://home/\";alert(1);//"}));
}

TEST_F(PageBridgeTest, LeavingWithoutPageOrDesktopOpensTheCurrentWindow) {
    withPage(false);
    ExternalInterfaceManager::instance().leaveToLoginPath("https://site/login");
    EXPECT_EQ(calls, (std::vector<std::string>{"current:https://site/login"}));
    EXPECT_FALSE(DesktopManager::Instance().isDesktop());
    // The same object answered false just above; after loginNew its type is 4 and it counts as a
    // desktop.
    DesktopManager::Instance().loginNew();
    EXPECT_EQ(DesktopManager::Instance().desktopType(), 4);
    EXPECT_TRUE(DesktopManager::Instance().isDesktop());
}
