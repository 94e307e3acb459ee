// The game's core module as the launch meets it: loaded from its signed file into the
// shared space beside the framework, its interface package fed to the factory, the
// launcher constructed by name and started, its own loads answered by hand.
#include "contracts/host_game.h"
#include "instance/LayerManager.h"
#include "loader/tests/fake_net.h"
#include "manager/FilterWordManager.h"
#include "runtime/backend/headless/headless_stage.h"
#include "runtime/core/definition_space.h"
#include "runtime/core/xml.h"
#include "runtime/display/input_events.h"
#include "runtime/modules/code_loader.h"
#include "runtime/modules/module_trust.h"
#include "runtime/tests/support/line_test_server.h"
#include "runtime/util/zlib.h"
#include "runtime/tests/support/test_runtime.h"
#include "shell/title_diag.h"
#include "toplevel/StageReferance.h"
#include "ui/ComponentFactory.h"
#include "ui/controls/BaseButton.h"
#include "ui/controls/Frame.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cairo.h>
#include <fstream>
#include <sstream>

namespace {

namespace host = contracts::host;

// Reads in binary mode, so no byte is changed on the way. A file that cannot be opened gives an
// empty vector, and the failure shows in the step that uses the bytes.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::string t = s.str();
    return {t.begin(), t.end()};
}

// Finds the module's classes by name in the shared space, so the tests reach them as the shell
// does and need none of the module's own headers.
rt::ClassInfo& definition(const char* name) {
    return rt::DefinitionSpace::shared().getClass(name);
}
// Reads the static "instance", the accessor that SocketManager, for one, defines for its single
// object.
rt::Value instanceOf(const char* name) {
    return definition(name).getStatic("instance");
}

// The module once per process: a second copy would share the first one's data (a module's
// statics live as long as the process). What it defined goes into each test's own space.
void mapGameOnce() {
    // Both statics outlive the single test: keep holds the loader of the mapped module, and
    // definitions holds what the module added to the space, ready to be put into the next one.
    static std::shared_ptr<rt::CodeLoader> keep;
    static std::vector<std::pair<std::string, rt::Value>> definitions;
    auto& space = rt::DefinitionSpace::shared();
    if (keep) {
        for (const auto& [name, value] : definitions)
            space.define(name, value);
        // The bytes are not loaded again; the same class values are defined under the same names,
        // so the module's singletons carry their state from test to test.
        return;
    }
    rt::ModuleTrust::instance().clear();
    rt::ModuleTrust::instance().setInstallationDirectory(std::string(VORNA_BINARY_DIR) + "/app/share/vorna");
    auto& loop = rt::EventLoop::instance();
    // Taken before the load, so that comparing with the names afterwards leaves just those the
    // module brought.
    const auto before = space.names();
    auto loader = std::make_shared<rt::CodeLoader>("game");
    bool done = false, failed = false;
    loader->contentLoaderInfo()->addEventListener(rt::Event::COMPLETE, [&](rt::Event&) { done = true; });
    // A failure also sets done, which ends the wait at once; failed then tells a refused module
    // from one that took longer than the 20000 ms.
    loader->contentLoaderInfo()->addEventListener(rt::ErrorEvent::IO_ERROR, [&](rt::Event&) { failed = done = true; });
    auto bytes = readFile(GAME_MODULE);
    loader->loadBytes(bytes);
    ASSERT_TRUE(loop.runUntil([&] { return done; }, 20000));
    ASSERT_FALSE(failed) << "the game module was refused";
    // Set only once the load has succeeded. The ASSERTs above leave this function early with keep
    // still empty, so the next call tries the load again.
    keep = loader;
    for (const auto& name : space.names())
        if (std::find(before.begin(), before.end(), name) == before.end())
            definitions.emplace_back(name, space.getDefinition(name));
}

// The module's definitions in the test's space and its package in the test's framework.
void loadGame() {
    mapGameOnce();
    // Package entries: signed name length, name, big-endian body length, body.
    auto raw = readFile(GAME_PACKAGE);
    auto data = rt::zlibInflate(raw);
    size_t at = 0, entries = 0;
    // Each turn uses up exactly one entry: length byte, name, four length bytes and body. The
    // bounds are checked before the bytes are read, so a cut-off package ends in a failed ASSERT
    // and not in a read past the buffer.
    while (at < data.size()) {
        int n = int8_t(data[at++]);
        ASSERT_GE(n, 0);
        // The name is stepped over, as only the XML body matters to the factory.
        at += size_t(n);
        ASSERT_LE(at + 4, data.size());
        // The highest byte comes first: 00 00 01 2C is 256 + 44 = 300 bytes. Each byte is widened
        // to size_t before the shift, so the top one cannot spill into a sign bit.
        size_t m = (size_t(data[at]) << 24) | (size_t(data[at + 1]) << 16) | (size_t(data[at + 2]) << 8) | data[at + 3];
        at += 4;
        ASSERT_LE(at + m, data.size());
        instance::ComponentFactory::Instance().setup(
            rt::XmlValue::parse(std::string_view(reinterpret_cast<const char*>(data.data()) + at, m)));
        at += m;
        ++entries;
    }
    // Guards against a package that still parses but has lost or gained an entry.
    EXPECT_EQ(entries, 3u);
}

// Makes a real 4 by 4 PNG in memory, so the picture loads can be answered without a file. Cairo
// hands over the data in pieces and takes a plain C function, so the lambda captures nothing and
// gets the string through the closure pointer.
std::string tinyPng() {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    std::string out;
    cairo_surface_write_to_png_stream(
        s,
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    cairo_surface_destroy(s);
    return out;
}

// Packs text the way the compressed language and word files are answered. The span only views the
// text, which is enough because the compression finishes before the function returns.
rt::BytesPtr compressed(std::string_view text) {
    std::span<const uint8_t> raw(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return std::make_shared<rt::ByteArray>(rt::zlibCompress(raw));
}

// Builds a template file: the length of the XML in four bytes, highest first, then the XML. For a
// count of 3 the text has 11 + 3 * 26 + 12 = 101 characters, so the file begins with the bytes 0,
// 0, 0, 101.
std::string templateFile(int count) {
    std::string xml = "<Templates>";
    for (int i = 1; i <= count; ++i)
        xml += "<Template TemplateID=\"" + std::to_string(i) + "\"/>";
    xml += "</Templates>";
    std::string out(4, '\0');
    // The shifts run 24, 16, 8, 0, and the mask keeps one byte of the size each time.
    for (int i = 0; i < 4; ++i)
        out[size_t(i)] = char((xml.size() >> (24 - 8 * i)) & 0xFF);
    return out + xml;
}

// Sets up what a launch needs in a fixed order: the base fixture first, then the module and its
// package, then a stage of 1000 by 600, and last the stage reference and the layers, which are
// both built on that stage. The positions expected in the test rest on this size.
class GameLaunch : public fakenet::QueueTest {
protected:
    void SetUp() override {
        QueueTest::SetUp();
        loadGame();
        screen_ = std::make_unique<rt::HeadlessStage>(1000, 600);
        toplevel::StageReferance::setup(screen_->stagePtr());
        instance::LayerManager::Instance().setup(screen_->stage());
    }

    // The start-up loader's progress at one moment. The test takes one before the first answer and
    // one after each, and compares neighbours.
    struct Snapshot {
        double total;
        int step;
        double templates;
    };
    // Looks the loader up by name each time and reads live values. templateProgress is a method
    // and has to be called, while the other two are plain properties.
    Snapshot snapshot() {
        rt::Value loader = instanceOf(host::STARTUP_RESOURCES_LOADER);
        return {loader.get("proObj").get("totalPro").toNumber(), loader.get("step").toInt(),
                loader.object()->call("templateProgress").toNumber()};
    }

    std::unique_ptr<rt::HeadlessStage> screen_;
};

// Follows one launch from start to finish. It answers the loads one by one while it watches the
// progress, then checks the finished city, the task book, the scene buttons, the layout at two
// widths, the chat filter and the shown connection failure. The parts build on each other: the
// forbidden word comes from an answered load, and the failure text from the configuration at the
// start.
TEST_F(GameLaunch, StartUpMovesHonestlyThenTheCityStandsAndSwitchesScenes) {
    // The listeners are attached before the launch call, so that no event of the start-up is
    // missed.
    std::vector<std::string> heard;
    auto startup = instanceOf(host::STARTUP_RESOURCES_LOADER).as<rt::EventDispatcher>();
    ASSERT_TRUE(startup);
    for (const char* type : {host::notify::CORE_UI_LOAD_COMPLETE, host::notify::CORE_SETUP_LOAD_COMPLETE})
        startup->addEventListener(type, [&heard](rt::Event& e) { heard.push_back(e.type()); });
    auto notifications = instanceOf(host::NOTIFICATION_MANAGER).as<rt::EventDispatcher>();
    ASSERT_TRUE(notifications);
    std::vector<std::string> switches;
    notifications->addEventListener(host::notify::SWITCH_SCENE,
                                    [&switches](rt::Event& e) { switches.push_back(e.get("data").toString()); });

    // A configuration whose game server has no port: the city must stand all the same.
    auto config = rt::XmlValue::parse("<config><SocktPath value=\"127.0.0.1\" SocketPort=\"\"/></config>");
    auto account = std::make_shared<rt::ValueMap>();
    account->set("userId", rt::Value("1001"));
    account->set("key", rt::Value("k"));
    account->set("user", rt::Value("demo"));
    rt::ObjectPtr zeltu = definition(host::ZELTU).construct({});
    zeltu->call("lunch", {rt::Value(config), rt::Value(account)});
    // The launch call returns before the city is built; the same flag is expected to be true once
    // the loads are answered.
    EXPECT_FALSE(definition(host::MAIN_TOOL_BAR).getStatic("ISINIT").toBool());

    using ui::ComponentSetting;
    // The answers capture this string by reference, so it has to live until the loop over them is
    // done.
    const std::string png = tinyPng();
    // Addresses paired with their answers, in the order the test gives them. The order carries
    // meaning: the interface's last file is answered before the city's first, so the check in
    // between can see the interface announced while the city's files are still open. The template
    // file comes last because the final step is expected right after it.
    const std::vector<std::pair<std::string, std::function<void()>>> answers = {
        {ComponentSetting::LanguagePath(), [&] { net->completeBytes(ComponentSetting::LanguagePath(), compressed("a:b\n")); }},
        {ComponentSetting::ZhanPath(), [&] { net->completeBytes(ComponentSetting::ZhanPath(), compressed("<>\nadmin\nkötü\n")); }},
        {ComponentSetting::AgentZhanPath(), [&] { net->complete(ComponentSetting::AgentZhanPath(), "hile\n"); }},
        {ComponentSetting::NamesLibPath(), [&] { net->completeBytes(ComponentSetting::NamesLibPath(), compressed("#a\nÖz\n")); }},
        {ComponentSetting::RESOURCE_PATH + "images/mapname/1.png", [&] { net->complete(ComponentSetting::RESOURCE_PATH + "images/mapname/1.png", png); }},
        {ComponentSetting::RESOURCE_PATH + "images/icon/rozet.png", [&] { net->complete(ComponentSetting::RESOURCE_PATH + "images/icon/rozet.png", png); }},
        {ComponentSetting::templatePath(), [&] { net->complete(ComponentSetting::templatePath(), templateFile(3)); }},
    };
    std::vector<Snapshot> seen{snapshot()};
    for (auto& [address, answer] : answers) {
        // An answer needs a request to go to, so the test waits until the address has been asked
        // for. An address not requested within 5000 ms ends the test with its name.
        ASSERT_TRUE(loop.runUntil([&] { return net->find(address) != nullptr; }, 5000)) << "never asked for " << address;
        if (address == ComponentSetting::templatePath()) {
            // Checked before the answer is given, while the template request is still open.
            EXPECT_EQ(snapshot().step, 4);
            EXPECT_GT(snapshot().templates, 0) << "templates report progress while they load";
        }
        answer();
        // One turn of the loop lets the finished load take effect before the snapshot is taken.
        loop.runOnce(0);
        seen.push_back(snapshot());
        if (address == ComponentSetting::AgentZhanPath()) {
            // The interface's files are in: that is announced while the city's still load.
            EXPECT_EQ(heard, std::vector<std::string>{"coreUILoadComplete"});
            EXPECT_TRUE(net->find(ComponentSetting::NamesLibPath())) << "the city's files load beside the interface's";
        }
    }
    // The second announcement may need more turns after the last answer, so it is waited for and
    // not expected at once.
    ASSERT_TRUE(loop.runUntil([&] { return heard.size() == 2; }, 5000));
    EXPECT_EQ(heard, (std::vector<std::string>{"coreUILoadComplete", "coreSetupLoadComplete"}));
    // Starts at 1 because each snapshot is compared with the one before it. Total and step may
    // stand still between two answers but may not fall back.
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_GE(seen[i].total, seen[i - 1].total) << "after answer " << i;
        EXPECT_GE(seen[i].step, seen[i - 1].step) << "after answer " << i;
        EXPECT_LE(seen[i].total, 31.0);
    }
    EXPECT_EQ(seen.back().step, 5);
    EXPECT_EQ(seen.back().templates, 0) << "the last step shows as the last step, not as templates";
    // The same 3 that was given to templateFile, so the count shows that the XML after the length
    // bytes was really read.
    EXPECT_EQ(instanceOf(host::STARTUP_RESOURCES_LOADER).get("templateCount").toInt(), 3);

    // The city: every bar by its name, with the parts others look for.
    EXPECT_TRUE(definition(host::MAIN_TOOL_BAR).getStatic("ISINIT").toBool());
    for (const char* bar : {host::MAIN_TOOL_BAR, host::CHAT_BAR, host::SMALL_MAP_BAR, host::TASK_TRACE_BAR, host::QUEUE_BAR}) {
        auto display = instanceOf(bar).as<rt::DisplayObject>();
        ASSERT_TRUE(display) << bar;
        // stage() is empty for an object that was built but not added to the display, which the
        // check above would not notice.
        EXPECT_TRUE(display->stage()) << bar << " is not on the stage";
    }
    auto toolBar = instanceOf(host::MAIN_TOOL_BAR).as<rt::DisplayObjectContainer>();
    EXPECT_TRUE(toolBar->getChildByName("mainToolBar.PayBtn"));
    rt::Value chat = instanceOf(host::CHAT_BAR);
    EXPECT_TRUE(chat.get("downBtn").as<rt::DisplayObject>());
    EXPECT_TRUE(chat.get("chatOutPutView").get("back").as<rt::DisplayObject>());
    EXPECT_TRUE(chat.get("chatInputView").as<rt::DisplayObject>());
    auto trace = instanceOf(host::TASK_TRACE_BAR).get("taskTraceView").as<rt::DisplayObjectContainer>();
    ASSERT_TRUE(trace);
    EXPECT_TRUE(trace->getChildByName("taskTrace.HideBtn"));

    auto map = instanceOf(host::SMALL_MAP_BAR).as<rt::DisplayObjectContainer>()->getChildByName("smallMap.Map");
    ASSERT_TRUE(map);
    EXPECT_GT(map->width(), 100) << "the small map has no picture";

    // The task book opens as a framework window on the dynamic layer.
    auto dynamic = instance::LayerManager::Instance().getLayerByType(instance::LayerManager::GAME_DYNAMIC_LAYER);
    // Counts the windows among the layer's children; other kinds of children fail the cast and add
    // 0. Counting before and after the call shows that it opened exactly one.
    auto frames = [&] {
        int n = 0;
        for (int i = 0; i < dynamic->numChildren(); ++i)
            n += bool(std::dynamic_pointer_cast<ui::Frame>(dynamic->getChildAt(i)));
        return n;
    };
    EXPECT_EQ(frames(), 0);
    instanceOf(host::TASK_TRACE_BAR).object()->call("openTaskBook");
    EXPECT_EQ(frames(), 1);
    // Its close button in the top right corner, 8 in from both edges, at its own size.
    auto book = std::dynamic_pointer_cast<ui::Frame>(dynamic->getChildAt(dynamic->numChildren() - 1));
    // The new window is looked for as the layer's last child. Both pointers are checked here
    // because the measurements that follow use them directly.
    ASSERT_TRUE(book && book->closeButton());
    auto close = book->closeButton();
    // The left edge is the window's width less the 8 margin and the button's 34: a window 500 wide
    // would put it at 458.
    EXPECT_EQ(close->x(), book->width() - 8 - 34);
    EXPECT_EQ(close->y(), 8);
    EXPECT_EQ(close->width(), 34);
    EXPECT_EQ(close->height(), 34);

    rt::Value scenes = instanceOf(host::SCENE_MANAGER);
    EXPECT_EQ(scenes.get("currentType").toString(), host::scene::SPACE);

    // The scene buttons send the scene type; the scene manager follows.
    const std::pair<const char*, const char*> buttons[] = {{"mainToolBar.CastleBtn", host::scene::CASTLE},
                                                           {"mainToolBar.OuterCityBtn", host::scene::OUTER_CITY},
                                                           {"mainToolBar.CampaignBtn", host::scene::CAMPAIGN_MAP},
                                                           {"mainToolBar.BattleBtn", host::scene::BATTLE},
                                                           {"mainToolBar.CityBtn", host::scene::SPACE}};
    // The city button is the last in the list. The launch starts in the city, so its click is a
    // real change only after another scene, and the layout checks that follow run in the city
    // again.
    for (auto& [style, type] : buttons) {
        auto button = std::dynamic_pointer_cast<ui::BaseButton>(toolBar->getChildByName(style));
        ASSERT_TRUE(button) << style;
        EXPECT_TRUE(button->backgound() && button->backgound()->width() > 50) << style << " has no face";
        // The click is sent straight to the button, without a pointer position. The loop is not
        // run before the checks, so the notification and the change of scene have to happen within
        // this call.
        button->dispatchEvent(std::make_shared<rt::MouseEvent>(rt::MouseEvent::CLICK));
        EXPECT_EQ(switches.back(), type) << style;
        EXPECT_EQ(scenes.get("currentType").toString(), type) << style;
        EXPECT_EQ(scenes.get("currentScene").as<rt::DisplayObject>()->name(), type);
    }

    // The scene's name plate and the bars leave each other in sight.
    auto hudApart = [&](int width) {
        // All rectangles are measured in the stage's coordinates, because objects with different
        // parents cannot be compared in their own.
        rt::Stage* stage = &screen_->stage();
        auto scene = scenes.get("currentScene").as<rt::DisplayObjectContainer>();
        // An ASSERT inside a lambda leaves only the lambda; the test itself goes on.
        ASSERT_TRUE(scene && scene->getChildByName("titlePlate"));
        std::vector<std::pair<std::string, rt::RectF>> row{{"name plate", scene->getChildByName("titlePlate")->getBounds(stage)}};
        for (const char* bar : {host::QUEUE_BAR, host::SMALL_MAP_BAR, host::TASK_TRACE_BAR, host::CHAT_BAR,
                                host::MAIN_TOOL_BAR, "ui.toptoolbar.TopToolsBar"})
            row.emplace_back(bar, instanceOf(bar).as<rt::DisplayObject>()->getBounds(stage));
        // Starting j at i + 1 compares each pair once and nothing with itself: seven rectangles
        // make 21 pairs.
        for (size_t i = 0; i < row.size(); ++i)
            for (size_t j = i + 1; j < row.size(); ++j)
                EXPECT_FALSE(row[i].second.intersects(row[j].second)) << row[i].first << " meets " << row[j].first << " at width " << width;
    };
    hudApart(1000);

    // A wider logical stage (a phone in landscape): the scene is painted to its width and
    // the bars keep to their corners.
    toplevel::StageReferance::setStageWidth(1400);
    toplevel::StageReferance::commit();
    // The bar keeps its distance of 596 from the right edge, so at a width of 1400 it stands at
    // 804. A bar left where it was for a width of 1000 would be at 404.
    EXPECT_EQ(toolBar->x(), 1400 - 596);
    EXPECT_EQ(scenes.get("currentScene").as<rt::DisplayObject>()->width(), 1400);
    hudApart(1400);
    // Back to the launch width, so that the remaining checks do not depend on the wide layout.
    toplevel::StageReferance::setStageWidth(1000);
    toplevel::StageReferance::commit();

    // The chat masks what the word filter forbids and keeps the rest.
    std::string shown = chat.object()->call("sendText", {rt::Value("sen çok kötü birisin")}).toString();
    // The word was put on the filter's list by the answer for ZhanPath above. Only its absence and
    // the text before it are checked, so the test does not fix what the mask looks like.
    EXPECT_EQ(shown.find("kötü"), std::string::npos) << shown;
    EXPECT_EQ(shown.rfind("sen çok ", 0), 0u) << shown;
    // A message of nothing but spaces comes back empty.
    EXPECT_EQ(chat.object()->call("sendText", {rt::Value("   ")}).toString(), "");

    // No server port: the failure is shown, nothing more.
    ASSERT_TRUE(loop.runUntil([] { return !instanceOf(host::SOCKET_MANAGER).get("statusText").toString().empty(); }, 2000));
    // The configuration names an address but leaves the port empty, so connectTo reports the port
    // as the cause, behind the usual prefix.
    EXPECT_EQ(instanceOf(host::SMALL_MAP_BAR).get("status").toString(), "bağlantı yok: kapı yok");

    // The space map button just above the main tool bar, at the tracker's right edge; the
    // phones' right-hand fit finds it by name and lifts it and the task view above it.
    rt::Stage* stage = &screen_->stage();
    auto mapButton = instanceOf(host::TASK_TRACE_BAR).get("spaceMapButtonView").as<rt::DisplayObject>();
    ASSERT_TRUE(mapButton && mapButton->stage() && mapButton->visible());
    // Measured before the phone fit: the button's lower edge is 8 above the tool bar, and its
    // right edge lines up with the task view's.
    rt::RectF b = mapButton->getBounds(stage);
    EXPECT_GT(b.width, 40);
    EXPECT_EQ(b.bottom(), toolBar->getBounds(stage).y - 8);
    EXPECT_EQ(b.right(), trace->getBounds(stage).right());
    toplevel::StageReferance::fitRightHud();
    // The rectangle is a copy, so it has to be read again after the fit has moved the button.
    b = mapButton->getBounds(stage);
    // The lower edge belongs 8 above three quarters of the stage height: 600 * 0.75 - 8 = 442. The
    // small tolerance allows for rounding in the fitted position.
    EXPECT_NEAR(b.bottom(), 600 * 0.75 - 8, 1e-6);
    // The task view is measured against the button's new top, 12 above it, so this check needs the
    // fresh rectangle.
    EXPECT_NEAR(trace->getBounds(stage).bottom(), b.y - 12, 1e-6);
}

// Drives the connection manager against small servers on this machine. Real sockets answer in real
// time, so the virtual clock is switched off and the waits below are real milliseconds.
class GameConnection : public ::testing::Test {
protected:
    rt::test::TestRuntime runtime{{.virtualClock = false}};
    void SetUp() override { loadGame(); }
    // Connects through the manager's public methods and returns the final status text. It can wait
    // on the text alone because connectTo empties it before returning, so the result of an earlier
    // connection is not taken for the new one. If nothing is settled within 5000 ms, the text as
    // it stands is returned and the caller's comparison fails.
    std::string connectAndWait(const std::string& host, int port, const std::string& key) {
        rt::Value manager = instanceOf(host::SOCKET_MANAGER);
        manager.object()->call("connectTo", {rt::Value(host), rt::Value(port), rt::Value("1001"), rt::Value(key)});
        auto& loop = rt::EventLoop::instance();
        loop.runUntil(
            [&] {
                // Two forms end the wait: the connected text as a whole, or the failure prefix at
                // position 0 with whatever cause follows.
                std::string s = manager.get("statusText").toString();
                return s == "bağlı" || s.rfind("bağlantı yok: ", 0) == 0;
            },
            5000);
        return manager.get("statusText").toString();
    }
};

TEST_F(GameConnection, HelloWithTheAccountValuesThenPingsOrTheFailureIsShown) {
    // Declared outside the block because the server's handler writes to it and the checks read it
    // after the server is gone.
    std::vector<std::string> said;
    {
        rt::test::LineTestServer server([&said](const std::string& line) -> std::string {
            said.push_back(line);
            if (line == "HELLO 1001 good") return "WELCOME Demokrat Vorna-1\n";
            // The number is what follows the five characters of "PING ", so "PING 7" is answered
            // with "PONG 7".
            if (line.rfind("PING ", 0) == 0) return "PONG " + line.substr(5) + "\n";
            return "DENIED\n";
        });
        EXPECT_EQ(connectAndWait("127.0.0.1", server.port(), "good"), "bağlı");
        rt::Value manager = instanceOf(host::SOCKET_MANAGER);
        EXPECT_TRUE(manager.get("socket").get("connected").toBool());
        EXPECT_EQ(manager.get("serverName").toString(), "Vorna-1");
        // The welcome itself triggers the first ping, so the second line is due at once. The limit
        // of 3000 ms is below the 5000 ms of the ping timer, so a ping sent only by the timer
        // would come too late here.
        rt::EventLoop::instance().runUntil([&] { return said.size() >= 2; }, 3000);
        // Closed while the server still runs, so its end does not reach the manager as a failure.
        manager.object()->call("close");
    }
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ(said[0], "HELLO 1001 good");
    // The number is 1 because no earlier session in the process got as far as a ping. The manager
    // lives on between tests and its counter is not reset, so a test before this one that is
    // welcomed would change it.
    EXPECT_EQ(said[1], "PING 1");

    // Refuses whatever it is told, so the hello itself is answered with DENIED.
    rt::test::LineTestServer refusing([](const std::string&) { return std::string("DENIED\n"); });
    EXPECT_EQ(connectAndWait("127.0.0.1", refusing.port(), "bad"), "bağlantı yok: giriş reddedildi");

    // An empty reply stands for hanging up: the client gets no line, only the end of the
    // connection.
    rt::test::LineTestServer hangingUp([](const std::string&) { return std::string(); });
    EXPECT_EQ(connectAndWait("127.0.0.1", hangingUp.port(), "x"), "bağlantı yok: sunucu kapattı");

    // The port is valid here, so the cause can only be the empty address; connectTo reports it
    // without opening a connection.
    EXPECT_EQ(connectAndWait("", 9300, "x"), "bağlantı yok: adres yok");
    // The runtime's error text stays out of the player's sight.
    EXPECT_EQ(connectAndWait("127.0.0.1", rt::test::closedLoopbackPort(), "x"), "bağlantı yok: sunucuya ulaşılamadı");
}

// The title windows' pieces and data, as the shell's Ctrl+F9 diagnostics reach them by
// name: every probe finds what it looks for, and the one title whose skill the skill table
// lacks is the one reported.
TEST(GameTitles, TheTitleDiagnosticsFindEveryPieceAndTheOneBrokenTitle) {
    // There is no fixture here, so the test makes its own runtime, which has to exist before the
    // module is loaded.
    rt::test::TestRuntime runtime;
    loadGame();
    std::vector<std::string> lines;
    // The diagnostics hand each line to this callback. The checks follow directly, so the lines
    // have to be complete when run returns.
    shell::TitleDiag([&](const std::string& line) { lines.push_back(line); }).run();
    ASSERT_FALSE(lines.empty());
    // The closing line shows that the run got to its end and did not stop after some of the
    // probes.
    EXPECT_EQ(lines.back(), "DIAG titles: done");
    std::string all;
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("THREW"), std::string::npos) << line;
        // Joined with line ends, so an expected text can include the end of its line: "1102\n"
        // does not match a line that goes on after 1102.
        all += line + "\n";
    }
    EXPECT_NE(all.find("DIAG equipped appellId = 1102\n"), std::string::npos) << all;
    EXPECT_NE(all.find("DIAG acquired list = 3 -> #1101 type=1 isGet=true Skills='301' Buffs='hp+5'"), std::string::npos)
        << all;
    // The broken title names skills 302 and 399, and only 399 is reported missing, so 302 has to
    // be found. The fixed "1 bad" makes a second faulty title fail the test too.
    EXPECT_NE(all.find("DIAG all titles with a problem = 5 titles, 1 bad: #1106 type=4 isGet=false "
                       "Skills='302,399' MISSING-SKILL 399 Buffs='def+4' Perfix='Kale Bekçisi' htmlTitle=ok\n"),
              std::string::npos)
        << all;
}

} // namespace
