/*
 * Drives the whole launch by hand on a fake network and a headless stage, and checks the progress
 * scale, the stall watch and the package reader on their own. The host's classes are registered
 * under launchtest names, and the Launch fixture binds them, in a child definition space, to the
 * names the launcher looks up. A test answers the core module's fetch, then the UI package's, lets
 * the loop settle and reads what the view, host, traces, logs and uncaught errors recorded. Some
 * of these records are static, so SetUp renews them.
 */
#include "game-loader/NormalLuncher.h"
#include "game-loader/launch/LaunchProgress.h"
#include "game-loader/launch/UiPackage.h"
#include "game-loader/newbie/NewbieSPHelper.h"

#include "loader/DisplayLoader.h"
#include "loader/tests/fake_net.h"
#include "runtime/backend/headless/headless_stage.h"
#include "runtime/core/definition_space.h"
#include "runtime/core/error.h"
#include "runtime/events/error_scope.h"
#include "runtime/platform/platform.h"
#include "runtime/util/zlib.h"
#include "game-loader/Framework.h"
#include "ui/ComponentFactory.h"

using gameloader::NormalLuncher;
using gameloader::StallWatch;
namespace progress = gameloader::progress;

namespace launchtest {

// A loading view that records what it is told.
class View : public rt::Object {
    VORNA_OBJECT(View, rt::Object)
public:
    std::vector<int> progress;
    std::vector<std::string> items;
    int hides = 0;
    void setProgress(int p) { progress.push_back(p); }
    // The fraction is turned into text by rt::Value, so 0.25 with "city.png" is kept as "0.25
    // city.png".
    void setItemLoaderInfo(double f, std::string text) { items.push_back(rt::Value(f).toString() + " " + text); }
    void hide() { ++hides; }
};

// The host's start-up loader: the test moves its members and sends its notification.
class Startup : public rt::EventDispatcher {
    VORNA_OBJECT(Startup, rt::EventDispatcher)
public:
    // The static accessor "instance" hands this out, or null while it is empty.
    static inline std::shared_ptr<Startup> current;
    rt::Value proObj = rt::Value::map();
    int step = 0;
    double templates = 0;
    double templateProgress() const { return templates; }
    // Changes the map in place and dispatches nothing; a test broadcasts a frame afterwards to
    // have the new values picked up.
    void set(double total, double sub, std::string name) {
        proObj.set("totalPro", rt::Value(total));
        proObj.set("subPro", rt::Value(sub));
        proObj.set("subProName", rt::Value(std::move(name)));
    }
};

// Host launchers: one that works, one that throws while built, one that throws in lunch.
struct HostLog {
    // Static because the launch builds the host itself and the test holds no pointer to it.
    static inline std::vector<std::string> calls;
};
class Host : public rt::Object {
    VORNA_OBJECT(Host, rt::Object)
public:
    Host() { HostLog::calls.push_back("construct"); }
    void lunch(rt::Value config, rt::Value account) {
        // Keeps the config's root name and the user id, so the fixture's data gives "lunch config
        // 1001".
        HostLog::calls.push_back("lunch " + config.xml()->name() + " " + account.get("userId").toString());
    }
};
class ThrowingHost : public rt::Object {
    VORNA_OBJECT(ThrowingHost, rt::Object)
public:
    // Fails before lunch can be reached. The number and the text come back in the trace that the
    // broken host test expects.
    ThrowingHost() { throw rt::TypeError("no stage for the host", 1009); }
};
class ThrowingLunchHost : public rt::Object {
    VORNA_OBJECT(ThrowingLunchHost, rt::Object)
public:
    // Unlike the class above, this one can be built and fails only when it is called.
    void lunch(rt::Value, rt::Value) { throw rt::ArgumentError("bad config", 2004); }
};

// The host's connection manager and its socket.
class Socket : public rt::EventDispatcher {
    VORNA_OBJECT(Socket, rt::EventDispatcher)
public:
    // True by default, so the launch finds the socket connected although no "connect" event has
    // been sent yet.
    bool connected = true;
};
class Sockets : public rt::Object {
    VORNA_OBJECT(Sockets, rt::Object)
public:
    // Empty except in the socket test, which fills it and empties it again.
    static inline std::shared_ptr<Sockets> current;
    std::shared_ptr<Socket> socketObject = std::make_shared<Socket>();
    rt::Value socket() const { return rt::Value(socketObject); }
};

// Registration by name is what lets the fixture fetch these classes from the shared space with
// getDefinition and bind them to other names.
VORNA_DEFINE_CLASS(Socket, "launchtest.Socket") {
    cls.variable("connected", &Socket::connected);
}
VORNA_DEFINE_CLASS(Sockets, "launchtest.Sockets") {
    cls.accessor("socket", &Sockets::socket)
        .staticAccessor("instance", [] { return Sockets::current ? rt::Value(Sockets::current) : rt::Value(nullptr); });
}
VORNA_DEFINE_CLASS(View, "launchtest.View") {
    cls.method("setProgress", &View::setProgress)
        .method("setItemLoaderInfo", &View::setItemLoaderInfo)
        .method("hide", &View::hide);
}
VORNA_DEFINE_CLASS(Startup, "launchtest.Startup") {
    cls.variable("proObj", &Startup::proObj)
        .variable("step", &Startup::step)
        .method("templateProgress", &Startup::templateProgress)
        .staticAccessor("instance", [] { return Startup::current ? rt::Value(Startup::current) : rt::Value(nullptr); });
}
VORNA_DEFINE_CLASS(Host, "launchtest.Host") {
    // The hosts register a constructor because the launch creates them from their definition; the
    // view, the start-up loader and the sockets are made by the tests.
    cls.constructor<>().method("lunch", &Host::lunch);
}
VORNA_DEFINE_CLASS(ThrowingHost, "launchtest.ThrowingHost") {
    cls.constructor<>();
}
VORNA_DEFINE_CLASS(ThrowingLunchHost, "launchtest.ThrowingLunchHost") {
    cls.constructor<>().method("lunch", &ThrowingLunchHost::lunch);
}

// Builds the raw form of a package: per entry one byte of name length, the name, four bytes of
// body length with the highest first, and the body. For "a.xml" with "<a/>" that is 5, the name, 0
// 0 0 4 and the body, 14 bytes in all. Names stay at 127 bytes or fewer here, because a length
// byte of 0x80 is read as negative.
std::vector<uint8_t> packageOf(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<uint8_t> raw;
    for (const auto& [name, body] : entries) {
        raw.push_back(uint8_t(name.size()));
        raw.insert(raw.end(), name.begin(), name.end());
        for (int shift : {24, 16, 8, 0})
            raw.push_back(uint8_t(uint32_t(body.size()) >> shift));
        raw.insert(raw.end(), body.begin(), body.end());
    }
    return raw;
}

std::string setXml(const std::string& set, const std::string& style) {
    return "<style name=\"" + set + "\"><sets><component stylename=\"" + style +
           "\" classname=\"launchtest.View\"/></sets></style>";
}

} // namespace launchtest

using namespace launchtest;

TEST(LaunchProgress, TheScaleInSixteenths) {
    struct Case { int shown, expected; const char* what; };
    // The parts join up: the core runs from 1 to 37 and the package from 37 to 43, so the bar does
    // not jump between them. The host's total is not held below 100, as 150 gives 142. checkNumber
    // cuts off the fraction and stays within 1 to 99, so 99.9 and 100 both give 99, and NaN gives
    // 1.
    const Case cases[] = {
        {progress::ofCore(0.5), 18, "core 0.5"},        {progress::ofCore(0), 1, "core 0"},
        {progress::ofCore(1), 37, "core 1"},            {progress::ofPackage(1), 43, "package 1"},
        {progress::ofPackage(0), 37, "package 0"},      {progress::ofHostTotal(150), 142, "totalPro 150"},
        {progress::ofHostTotal(-5), 44, "totalPro -5"}, {progress::ofTemplates(30), 105, "template 30"},
        {progress::checkNumber(99.9), 99, "99.9"},      {progress::checkNumber(100), 99, "100"},
        {progress::checkNumber(0.9), 1, "0.9"},         {progress::checkNumber(std::nan("")), 1, "NaN"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.shown, c.expected) << c.what;
}

TEST(NoviceProcess, TheSitesAnswerIsAWholeNumberWithinAnInt) {
    // Fractions are cut off, text without a number gives 0, and values beyond an int stop at its
    // ends, since converting such a double directly is undefined in C++. The lowest int is written
    // as a subtraction because 2147483648 does not fit an int.
    const std::pair<const char*, int> cases[] = {
        {"10000", 10000},       {" 19000\n", 19000},         {"12.9", 12},      {"", 0},
        {"nonsense", 0},        {"99999999999", 2147483647}, {"-1e300", -2147483647 - 1},
        {"Infinity", 2147483647},
    };
    for (const auto& [answer, expected] : cases)
        EXPECT_EQ(gameloader::NewbieSPHelper::readNoviceProcess(answer), expected) << answer;
}

TEST(LaunchProgress, LocalStoreSwitchByRuntimeMajorVersion) {
    // Major version 21 closes the store on either platform, while 210 leaves it open, so the
    // number is read up to the comma and not by its first digits. A version without a number
    // leaves the store open.
    const std::pair<const char*, bool> cases[] = {
        {"WIN 21,0,0,182", false}, {"LNX 32,0,0,0", true}, {"AND 21", false},
        {"MAC 210,0", true},       {"LNX", true},          {"", true},
    };
    for (const auto& [version, open] : cases) EXPECT_EQ(NormalLuncher::storeOpenFor(version), open) << version;
}

TEST(LaunchProgress, StallWatchCallsOnceAfterThirtySecondsWithoutChange) {
    double now = 0;
    int calls = 0;
    // The clock is a variable that the watch reads through the lambda, so time passes without
    // waiting.
    StallWatch watch([&] { return now; }, [&] { ++calls; });
    watch.timeRefresh(10.2);
    now = 30000;
    watch.timeRefresh(10.9); // same whole number, but not more than 30 s yet
    EXPECT_EQ(calls, 0);
    // At 55000 the number 10 has stood for more than 30 s, but the same call brings 11, and the
    // change counts first.
    now = 25000 + 30000;
    watch.timeRefresh(11); // a change restarts the clock
    // 85000 is exactly 30000 after the change and still too early; the one millisecond added below
    // makes it more than 30 s.
    now = 55000 + 30000;
    watch.timeRefresh(11);
    EXPECT_EQ(calls, 0);
    now += 1;
    watch.timeRefresh(11);
    // Neither another minute of standstill nor a new number brings a second call.
    now += 60000;
    watch.timeRefresh(11);
    watch.timeRefresh(12);
    EXPECT_EQ(calls, 1);
}

TEST(UiPackage, EntriesInOrderUpToTheExactEnd) {
    // The edges are an empty name, an empty body at the very end, and a name of 127 bytes, the
    // most a signed length byte can hold.
    auto raw = packageOf({{"a.xml", "<a/>"}, {"", "<b/>"}, {std::string(127, 'n'), ""}});
    auto entries = gameloader::readUiPackageEntries(raw);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "a.xml");
    EXPECT_EQ(entries[0].body, "<a/>");
    EXPECT_EQ(entries[1].body, "<b/>");
    EXPECT_EQ(entries[2].name.size(), 127u);
}

TEST(UiPackage, BadPackagesFailWithTheEntryTheyStoppedIn) {
    // Each entry takes 1 + 7 + 4 + 4 = 16 bytes, so the package has 32 and the second entry starts
    // at byte 16.
    auto good = packageOf({{"one.xml", "<a/>"}, {"two.xml", "<b/>"}});
    auto cutInBody = std::vector<uint8_t>(good.begin(), good.end() - 1);
    // Leaves 26 bytes. The second body length takes bytes 24 to 27, so only two of its four bytes
    // are there.
    auto cutInLength = std::vector<uint8_t>(good.begin(), good.begin() + int(good.size()) - 6);
    auto negative = good;
    // As a signed byte this is -128. It is refused before a name has been read, which is why the
    // expected entry is empty.
    negative[0] = 0x80;
    auto pastEnd = good;
    // 0x7F is the highest top byte that keeps the length positive, so this case tests the bounds
    // and not the sign.
    pastEnd[1 + 7] = 0x7F; // first body length's top byte
    struct Case { const char* what; std::vector<uint8_t> package; bool compress; std::string entry; int number; };
    const Case cases[] = {
        {"ends inside a body", cutInBody, true, "two.xml", rt::errnum::EndOfFile},
        {"ends inside a length", cutInLength, true, "two.xml", rt::errnum::EndOfFile},
        {"negative name length", negative, true, "", 2006},
        {"body length past the end", pastEnd, true, "one.xml", rt::errnum::EndOfFile},
        {"not zlib", good, false, "", rt::errnum::DecompressionFailed},
    };
    for (const auto& c : cases) {
        auto bytes = c.compress ? rt::zlibCompress(c.package) : c.package;
        std::vector<std::string> setUp;
        // An empty name is a valid answer here, so "-" marks that the failure callback did not run
        // at all.
        std::string failedIn = "-";
        try {
            // The fault has to arrive twice: at the second callback with the entry's name, and at
            // the caller as the thrown error.
            gameloader::unpackUiPackage(
                bytes, [&](const std::string& name, std::string_view) { setUp.push_back(name); },
                [&](const std::string& name, const std::exception&) { failedIn = name; });
            ADD_FAILURE() << c.what << ": no error";
        } catch (const rt::Error& e) {
            EXPECT_EQ(e.number(), c.number) << c.what;
        }
        EXPECT_EQ(failedIn, c.entry) << c.what;
        // Nothing of a package that is cut or not zlib reaches the factory past the fault.
        for (const auto& name : setUp) EXPECT_NE(name, c.entry) << c.what;
    }
}

namespace {

// The launch on a hand-driven network, with the host's definitions in a space of the test.
class Launch : public fakenet::QueueTest {
protected:
    void SetUp() override {
        QueueTest::SetUp();
        screen = std::make_unique<rt::HeadlessStage>(1000, 600, 1000, 600);
        savedContext = loader::DisplayLoader::Context().space;
        // Lookups still reach the shared definitions through the parent, while what a test defines
        // goes away with this child space.
        space = rt::DefinitionSpace::createChild(rt::DefinitionSpace::sharedPtr());
        loader::DisplayLoader::Context().space = space;
        // services() gives a reference to shared state, so a copy is kept here and put back in
        // TearDown.
        savedServices = NormalLuncher::services();
        auto& s = NormalLuncher::services();
        s.sendLog = [this](const rt::Value& user, const std::string& message, const rt::XmlPtr&) {
            logs.push_back(user.toString() + " " + message);
        };
        s.refreshWebSite = [this] { ++refreshes; };
        s.debugTrace = [this](const std::string& line) { traces.push_back(line); };
        // The id is kept because the listener captures this fixture and must be removed before the
        // fixture goes.
        uncaughtId = rt::ErrorScope::root()->addListener([this](rt::UncaughtErrorEvent& e) { uncaught.push_back(e.uncaughtText()); });
        HostLog::calls.clear();
        Startup::current = std::make_shared<Startup>();
        config = rt::XmlValue::parse("<config><REQUEST_PATH>http://site.test/</REQUEST_PATH></config>");
        account = std::make_shared<rt::ValueMap>();
        account->set("userId", rt::Value(1001));
    }
    void TearDown() override {
        // The listener and the services hold lambdas that use the fixture's members, so they are
        // taken out before anything is destroyed.
        rt::ErrorScope::root()->removeListener(uncaughtId);
        NormalLuncher::services() = savedServices;
        loader::DisplayLoader::Context().space = savedContext;
        Startup::current.reset();
        luncher.reset();
        screen.reset();
        QueueTest::TearDown();
    }
    // The shared space is only read here; the new names go into the child space, so another test
    // can start without a host.
    void defineHost(const char* launcher) {
        auto& shared = rt::DefinitionSpace::shared();
        space->define(NormalLuncher::ZELTU_CLASS_PATH, shared.getDefinition(launcher));
        space->define(NormalLuncher::STARTUP_LOADER_CLASS, shared.getDefinition("launchtest.Startup"));
    }
    // Makes a new launcher on each call, while messages, traces and counters go on from where they
    // were. The md5 test starts twice and relies on this.
    void start() {
        luncher = std::make_shared<NormalLuncher>();
        luncher->showMessage = [this](const std::string& text) { messages.push_back(text); };
        luncher->lunch(config, account, screen->stagePtr(), view, [this] { ++callbacks; });
    }
    // Reports progress on an open fetch without ending it. A failed ASSERT_TRUE leaves only this
    // helper, and the calling test goes on.
    void progressOf(const std::string& url, double loaded, double total) {
        auto f = net->find(url);
        ASSERT_TRUE(f) << "no open fetch of " << url;
        f->handlers.progress(loaded, total);
    }
    // Fifty passes, so that callbacks which queue further callbacks get their turn too. Tests that
    // depend on time move the clock with loop.advance.
    void settle() {
        for (int i = 0; i < 50; ++i) loop.runOnce(0);
    }
    // Core module (not a real module: the host's classes are already defined) and package.
    void deliverCoreAndPackage(const std::vector<uint8_t>& package) {
        net->complete(core, "not a module");
        settle();
        net->completeBytes(ui, std::make_shared<rt::ByteArray>(package));
        settle();
    }
    bool traced(const std::string& line) const { return std::find(traces.begin(), traces.end(), line) != traces.end(); }

    const std::string core = "http://cdn.test/resource/2.png";
    const std::string ui = "http://cdn.test/resource/ui/tr/xml/xml.png";
    std::unique_ptr<rt::HeadlessStage> screen;
    std::shared_ptr<rt::DefinitionSpace> space, savedContext;
    NormalLuncher::Services savedServices;
    std::shared_ptr<NormalLuncher> luncher;
    std::shared_ptr<View> view = std::make_shared<View>();
    rt::XmlPtr config;
    rt::MapPtr account;
    std::vector<std::string> logs, traces, messages, uncaught;
    int refreshes = 0, callbacks = 0;
    uint64_t uncaughtId = 0;
};

// The two sets have different style names, so finding launch.Two proves that reading went past the
// first entry.
std::vector<uint8_t> goodPackage() {
    return rt::zlibCompress(packageOf({{"one.xml", setXml("one", "launch.One")}, {"two.xml", setXml("two", "launch.Two")}}));
}

} // namespace

TEST_F(Launch, FromCoreModuleToCoreSetUp) {
    defineHost("launchtest.Host");
    start();
    // 50 of 100 is 0.5, which the core's part of the scale shows as 18.
    progressOf(core, 50, 100);
    settle();
    EXPECT_EQ(view->progress.back(), 18);
    EXPECT_EQ(view->items.back(), "0.5 Yükleniyor    2.png");
    net->complete(core, "not a module");
    settle();
    // A package loaded in full stands at 43, the end of its part of the scale.
    progressOf(ui, 10, 10);
    settle();
    EXPECT_EQ(view->progress.back(), 43);
    net->completeBytes(ui, std::make_shared<rt::ByteArray>(goodPackage()));
    settle();
    EXPECT_TRUE(instance::ComponentFactory::Instance().model().getComonentStyle("launch.Two"));
    // The list holds the order as well: built once, then called once with the config and the
    // account.
    EXPECT_EQ(HostLog::calls, (std::vector<std::string>{"construct", "lunch config 1001"}));

    auto frame = [&] { rt::Stage::broadcastFrame(); };
    auto& startup = *Startup::current;
    startup.set(150, 0.25, "city.png");
    frame();
    EXPECT_EQ(view->progress.back(), 142);
    EXPECT_EQ(view->items.back(), "0.25 city.png");
    // The counts are needed because back() cannot tell a repeated value from no new value.
    size_t shown = view->progress.size(), items = view->items.size();
    frame(); // nothing changed: nothing handed over
    EXPECT_EQ(view->progress.size(), shown);
    EXPECT_EQ(view->items.size(), items);
    // Templates at 30 give 105 and go before totalPro, which is still 150 and would give 142.
    startup.templates = 30;
    frame();
    frame();
    EXPECT_EQ(view->progress.back(), 105);
    EXPECT_EQ(view->progress.size(), shown + 2); // templates go over on every frame
    // With the templates back at 0, step 5 shows 99, although totalPro has not changed.
    startup.templates = 0;
    startup.step = 5;
    frame();
    EXPECT_EQ(view->progress.back(), 99);

    // Sent twice on purpose: the second event must bring neither another hide nor another
    // callback.
    startup.dispatchEvent(std::make_shared<rt::Event>(NormalLuncher::CORE_SETUP_LOAD_COMPLETE));
    startup.dispatchEvent(std::make_shared<rt::Event>(NormalLuncher::CORE_SETUP_LOAD_COMPLETE));
    EXPECT_EQ(view->hides, 1);
    EXPECT_EQ(callbacks, 1);
    shown = view->progress.size();
    frame();
    EXPECT_EQ(view->progress.size(), shown); // the follower is gone
    std::weak_ptr<NormalLuncher> weak = luncher;
    luncher.reset();
    settle();
    EXPECT_TRUE(weak.expired()); // it keeps nothing, and nothing keeps it
    // The whole list is compared, so the order counts and an extra line fails. The first size is
    // that of the compressed package, the second that of the raw one. The socket is not connected
    // because this test defines no socket manager.
    EXPECT_EQ(traces, (std::vector<std::string>{
                          "startup: Main module loaded", "startup: UI package received",
                          "startup: Unpacking UI package: " + std::to_string(goodPackage().size()),
                          "startup: UI package unpacked: " +
                              std::to_string(packageOf({{"one.xml", setXml("one", "launch.One")},
                                                        {"two.xml", setXml("two", "launch.Two")}})
                                                 .size()),
                          "startup: UI configured; starting main game", "startup: Main game constructed",
                          "startup: Main game launched; socket connected=false"}));
    EXPECT_TRUE(uncaught.empty());
    EXPECT_TRUE(logs.empty());
}

TEST_F(Launch, SocketDiagnosticsUntilCoreSetUp) {
    defineHost("launchtest.Host");
    // In place before the start, because the launch reports the socket's state in its own trace
    // line.
    Sockets::current = std::make_shared<Sockets>();
    space->define(NormalLuncher::SOCKET_MANAGER_CLASS, rt::DefinitionSpace::shared().getDefinition("launchtest.Sockets"));
    start();
    deliverCoreAndPackage(goodPackage());
    auto& socket = *Sockets::current->socketObject;
    socket.dispatchEvent(std::make_shared<rt::Event>("connect"));
    socket.dispatchEvent(std::make_shared<rt::ErrorEvent>(rt::ErrorEvent::IO_ERROR, false, false, "refused"));
    EXPECT_TRUE(traced("startup: Main game launched; socket connected=true"));
    EXPECT_TRUE(traced("startup: Socket connected"));
    EXPECT_TRUE(traced("startup: Socket error: refused"));
    Startup::current->dispatchEvent(std::make_shared<rt::Event>(NormalLuncher::CORE_SETUP_LOAD_COMPLETE));
    // Emptied so that a line caused by the next event would be the only one.
    traces.clear();
    socket.dispatchEvent(std::make_shared<rt::Event>("connect"));
    EXPECT_TRUE(traces.empty()) << "socket still heard after the end";
    // Static, so it would otherwise stay set for the tests that follow.
    Sockets::current.reset();
}

TEST_F(Launch, PackageWithItsOwnMd5HeaderIsCheckedFirst) {
    using ui::ComponentSetting;
    defineHost("launchtest.Host");
    const std::string md5 = "1a2b3c4d";
    // With this entry the launch asks for xml_1a2b3c4d.png instead of xml.png, so it must be there
    // before the start.
    ComponentSetting::md5Dic[ComponentSetting::getMD5FilePathByUrl(ui)] = std::make_shared<ui::FileVo>(md5, 0);
    *ComponentSetting::MD5_OBJECT = {rt::Value(md5)};
    const std::string named = "http://cdn.test/resource/ui/tr/xml/xml_" + md5 + ".png";
    auto withHeader = [&](const std::string& name) {
        // The header has 37 bytes: the eight characters of the md5 at bytes 5 to 12, and zeros
        // around them. The package follows it directly.
        std::vector<uint8_t> b(37, 0);
        std::copy(name.begin(), name.end(), b.begin() + 5);
        auto p = goodPackage();
        b.insert(b.end(), p.begin(), p.end());
        return b;
    };
    start();
    net->complete(core, "not a module");
    settle();
    // The header names an md5 that is not in the list above, so the package fails although its
    // content is good.
    net->completeBytes(named, std::make_shared<rt::ByteArray>(withHeader("00000000")));
    settle();
    ASSERT_EQ(uncaught.size(), 1u) << "a failed test stops the launch";
    EXPECT_TRUE(HostLog::calls.empty());
    // A refused package must not stay in the store, or the next start would be given the same
    // bytes again.
    EXPECT_FALSE(loader::LoaderSavingManager::checkIsCached(named));

    uncaught.clear();
    gameloader::Framework::current().loadQueue.reset(); // a new queue, as after a restart; the store stays
    start();
    if (net->find(core)) net->complete(core, "not a module"); // else from the store
    settle();
    net->completeBytes(named, std::make_shared<rt::ByteArray>(withHeader(md5)));
    settle();
    EXPECT_TRUE(uncaught.empty());
    // Both calls, the construction and lunch, come from the second start, as the first one reached
    // no host.
    EXPECT_EQ(HostLog::calls.size(), 2u);
    Startup::current->dispatchEvent(std::make_shared<rt::Event>(NormalLuncher::CORE_SETUP_LOAD_COMPLETE));
    ComponentSetting::MD5_OBJECT->clear();
}

TEST_F(Launch, StallWatchRefreshesOnceWhenTheHostStopsMoving) {
    defineHost("launchtest.Host");
    start();
    deliverCoreAndPackage(goodPackage());
    Startup::current->set(40, 0, "");
    // Nineteen steps of 5 s make 95 s, over three times the limit, while the total stays at 40. A
    // watch that forgot its first call would refresh again.
    for (double t = 0; t <= 90000; t += 5000) {
        loop.advance(5000);
        rt::Stage::broadcastFrame();
    }
    EXPECT_EQ(refreshes, 1);
}

namespace {
struct BrokenHost {
    // Also becomes the end of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* what;
    // Null means that no host is defined, so the lookup itself fails.
    const char* launcher;
    std::string trace;
};
class BrokenHostLaunch : public Launch, public ::testing::WithParamInterface<BrokenHost> {};
} // namespace

TEST_P(BrokenHostLaunch, IsReloadedAFewTimesWithGrowingPausesThenThePlayerIsTold) {
    const BrokenHost& c = GetParam();
    if (c.launcher) defineHost(c.launcher);
    start();
    net->complete(core, "not a module");
    settle();
    // The module loader refused the bytes: they are not kept for the next request.
    const bool storedBefore = loader::LoaderSavingManager::checkIsCached(core);
    net->completeBytes(ui, std::make_shared<rt::ByteArray>(goodPackage()));
    settle();
    ASSERT_EQ(logs, std::vector<std::string>{"1001 解析核心库异常，重新请求2.png"});
    EXPECT_FALSE(storedBefore) << "refused module kept";
    EXPECT_FALSE(loader::LoaderSavingManager::checkIsCached(core)) << "stored copy kept";
    EXPECT_TRUE(traced(c.trace));
    // The pause before reload n is n times RELOAD_PAUSE_MS, so the second waits twice as long as
    // the first. One millisecond short of it the log still has n lines; once that try has failed
    // too it has n + 1.
    for (int reload = 1; reload <= NormalLuncher::MAX_CORE_RELOADS; ++reload) {
        loop.advance(NormalLuncher::RELOAD_PAUSE_MS * reload - 1);
        settle();
        EXPECT_EQ(logs.size(), size_t(reload)) << "reload " << reload << " came early";
        loop.advance(1);
        settle();
        EXPECT_EQ(luncher->coreReloads(), reload);
        // Only open fetches are answered, because a file that the store still holds need not be
        // asked for again.
        for (const std::string& url : {core, ui})
            if (net->find(url))
                net->completeBytes(url, std::make_shared<rt::ByteArray>(url == ui ? goodPackage()
                                                                                  : std::vector<uint8_t>{'x'}));
        settle();
        EXPECT_EQ(logs.size(), size_t(reload + 1));
    }
    EXPECT_TRUE(luncher->gaveUp());
    EXPECT_EQ(messages, std::vector<std::string>{NormalLuncher::GIVE_UP_TEXT});
    ASSERT_EQ(uncaught.size(), 1u);
    EXPECT_NE(uncaught[0].find("could not be set up"), std::string::npos);
    loop.advance(60000);
    settle();
    EXPECT_EQ(logs.size(), size_t(NormalLuncher::MAX_CORE_RELOADS + 1)); // and then it stops
    // The callback given to lunch belongs to a finished set-up, so giving up must not run it.
    EXPECT_EQ(callbacks, 0);
}

// The three hosts fail at three points: when the class is looked up, when it is built and when
// lunch is called. All of them must lead to the same reloads and differ only in the trace.
INSTANTIATE_TEST_SUITE_P(
    Hosts, BrokenHostLaunch,
    ::testing::Values(
        BrokenHost{"missing", nullptr, "startup: Core error: 1065 | Variable zeltu.lunch.Zeltu is not defined."},
        BrokenHost{"constructor", "launchtest.ThrowingHost", "startup: Core error: 1009 | no stage for the host"},
        BrokenHost{"lunch", "launchtest.ThrowingLunchHost", "startup: Core error: 2004 | bad config"}),
    [](const ::testing::TestParamInfo<BrokenHost>& info) { return std::string(info.param.what); });

TEST_F(Launch, AFaultyPackageStopsTheLaunchWithAnUncaughtError) {
    defineHost("launchtest.Host");
    // The first entry is sound, so the error has to name the second, whose XML breaks off inside
    // its opening tag.
    auto raw = packageOf({{"one.xml", setXml("one", "launch.One")}, {"bad.xml", "<style"}});
    start();
    deliverCoreAndPackage(rt::zlibCompress(raw));
    ASSERT_EQ(uncaught.size(), 1u);
    EXPECT_NE(uncaught[0].find("1090"), std::string::npos) << uncaught[0];
    // rfind from position 0 compares only the start of the line, as the text after the number is
    // the parser's own.
    EXPECT_TRUE(std::any_of(traces.begin(), traces.end(), [](const std::string& t) {
        return t.rfind("startup: UI error: bad.xml | 1090 | ", 0) == 0;
    }));
    EXPECT_TRUE(HostLog::calls.empty());
    EXPECT_TRUE(logs.empty()); // not a core fault: no reload
    std::weak_ptr<NormalLuncher> weak = luncher;
    luncher.reset();
    settle();
    EXPECT_TRUE(weak.expired()); // a stopped launch lets go of itself
}
