/*
 * Tests the load lanes through the queue that owns them: address mapping, size tests, retries,
 * limits and late reports. Most tests use a fake network answered by hand, so an attempt is
 * completed or failed at a chosen moment and a log shows what the callbacks saw. Those on the
 * second fixture run the real HTTP client against a loopback server and must turn the event loop
 * until the answers are in. The hook and the intake are static, so what a test puts there is
 * shared by all lanes.
 */
#include "loader/tests/fake_net.h"
#include "runtime/core/definition_space.h"
#include "runtime/io/files.h"
#include "runtime/tests/support/http_test_server.h"
#include "runtime/util/zlib.h"
#include "game-loader/Framework.h"
#include "runtime/tests/support/test_runtime.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

using fakenet::QueueTest;
using loader::LoaderInfo;
using loader::LoaderManagerII;
using loaderii::BaseLoaderII;
using Log = std::vector<std::string>;

namespace {

// Builds a body with a four-byte size in front, highest byte first: 5000 is 0x1388, so the prefix
// is 00 00 13 88. The declared size and the real length are separate arguments, so that a test can
// make them disagree.
std::string sizePrefixed(int32_t declared, size_t bodyLength) {
    std::string s(4, '\0');
    s[0] = char(uint32_t(declared) >> 24);
    s[1] = char(uint32_t(declared) >> 16);
    s[2] = char(uint32_t(declared) >> 8);
    s[3] = char(uint32_t(declared));
    return s + std::string(bodyLength, 'b');
}

} // namespace

class ByteLoader : public QueueTest {};

TEST_F(ByteLoader, RelativeAddressesGoBelowTheRequestPath) {
    EXPECT_EQ(BaseLoaderII::resolve("code_md5.dat"), "http://site.test/client/code_md5.dat");
    EXPECT_EQ(BaseLoaderII::resolve("https://x.test/a.png"), "https://x.test/a.png");
}

TEST_F(ByteLoader, HookSeesEveryAttemptAndLocalAnswersTakeNoVariables) {
    std::vector<std::string> offered;
    BaseLoaderII::vuskHook = rt::Value::function("map", [&](rt::Args a) -> rt::Value {
        std::string s = a[0].toString();
        offered.push_back(s);
        if (s.ends_with("local.png")) return "app-storage:/harita/local.png";
        if (s.ends_with("throws.png")) throw rt::Error("hook fault");
        return s;
    });
    auto vars = std::make_shared<rt::HttpVariables>();
    vars->setVariable("k", "v");
    queue().load("local.png", LoaderInfo::BYTE_LOADER, 8, {}, {}, {}, {}, vars);
    auto local = net->find("app-storage:/harita/local.png");
    ASSERT_TRUE(local);
    // A request the hook sent to a local file drops its variables; the fake notes that as "-".
    EXPECT_EQ(local->variables, "-");
    queue().load("throws.png", LoaderInfo::BYTE_LOADER, 8, {}, {}, {}, {}, vars);
    auto thrown = net->find(site("throws.png"));
    ASSERT_TRUE(thrown);
    // A throwing hook leaves the address as it was, so this stays a network request and keeps its
    // variables.
    EXPECT_EQ(thrown->variables, "k=v");
    net->fail(site("throws.png")); // a retry offers the address again
    EXPECT_EQ(offered, (Log{site("local.png"), site("throws.png"), site("throws.png")}));
}

TEST_F(ByteLoader, NetworkAnswersAreOfferedToTheCacheBeforeTheyAreUnpacked) {
    BaseLoaderII::vuskHook = rt::Value::function("map", [](rt::Args a) -> rt::Value {
        std::string s = a[0].toString();
        return s.ends_with("cached.dat") ? rt::Value("app-storage:/harita/cached.dat") : rt::Value(s);
    });
    Log offered;
    BaseLoaderII::vuskTake = rt::Value::function("take", [&](rt::Args a) -> rt::Value {
        // The bytes are turned into text at once, since the intake must copy what it keeps before
        // it returns.
        offered.push_back(a[0].toString() + "=" + a[1].bytes()->toString());
        return {};
    });
    Log log;
    // Compressed, so that raw and unpacked bytes differ: the callback must get "hello", the intake
    // the zlib stream.
    auto z = rt::zlibCompress(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("hello"), 5));
    const std::string zipped(z.begin(), z.end());
    queue().load("t.dat", LoaderInfo::COMPRESS_TEXT_LOADER, 8, recorder(log, "t"));
    net->fail(site("t.dat")); // a failed attempt offers nothing; its retry does
    net->complete(site("t.dat"), zipped);
    EXPECT_EQ(log.back(), "t:hello");
    queue().load("cached.dat", LoaderInfo::COMPRESS_TEXT_LOADER, 8, recorder(log, "c"));
    net->complete("app-storage:/harita/cached.dat", zipped);
    EXPECT_EQ(log.back(), "c:hello");
    // What the site sent, before the content loader inflated it; the local answer not at all.
    EXPECT_EQ(offered, (Log{site("t.dat") + "=" + zipped}));
}

TEST_F(ByteLoader, SizePrefixedBodies) {
    // The size-prefixed set holds the configured template list, fixed when the queue is made.
    const std::string tempinfos = "http://cdn.test/template/tempinfos.xml";
    Log log;
    queue().load(tempinfos, LoaderInfo::UN_COMPRESS_TEXT_LOADER, 8, recorder(log, "t"));
    // 5000 declared and 2001 received differ by 2999, just inside the tolerance of 3000. The
    // callback gets the letters without the prefix.
    net->complete(tempinfos, sizePrefixed(5000, 2001));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "t:" + std::string(2001, 'b'));

    queue().load(tempinfos + "?again", LoaderInfo::UN_COMPRESS_TEXT_LOADER, 8, recorder(log, "u"));
    // A gap of exactly 3000 already fails. With its prefix this body has 2004 bytes, 2996 short,
    // so the retry also shows that the prefix is not counted.
    net->complete(tempinfos, sizePrefixed(5000, 2000)); // off by 3000: retried
    net->complete(tempinfos, std::string("\0\0", 2));   // shorter than its prefix: retried
    EXPECT_EQ(log.size(), 1u);
    // Declared and real size agree, so the third attempt of this load ends it.
    net->complete(tempinfos, sizePrefixed(3, 3));
    EXPECT_EQ(log.back(), "u:bbb");
    // One attempt of the first load and three of the second.
    EXPECT_EQ(net->countFor(tempinfos), 4u);
}

// The configured list lies under "Template" but the answer is given at "template", so the address
// does not match the size-prefixed set and the body is left whole. Read as prefixed, "plai" would
// declare 0x706C6169 bytes against a body of one byte, and the attempt would be retried.
TEST_F(ByteLoader, TemplatePathWithCapitalsTakesTheBodyWhole) {
    ui::ComponentSetting::TEMPLATE_PATH = "http://cdn.test/Template/";
    gameloader::Framework::current().loadQueue.reset(); // a queue that reads the new template root
    Log log;
    queue().load("http://cdn.test/Template/tempinfos.xml", LoaderInfo::BYTE_LOADER, 8, recorder(log, "t"));
    net->complete("http://cdn.test/template/tempinfos.xml", "plain");
    EXPECT_EQ(log, (Log{"t:plain"}));
}

// The version entry supplies both the suffix in the file name (big.bin becomes big_m1.bin) and the
// expected size, here 10000.
TEST_F(ByteLoader, VersionEntrySizeTest) {
    using ui::ComponentSetting;
    ComponentSetting::md5Dic[ComponentSetting::versionKey("big.bin")] =
        std::make_shared<ui::FileVo>("m1", 10000);
    ComponentSetting::md5Dic[ComponentSetting::versionKey("any.bin")] = std::make_shared<ui::FileVo>("m2", 0);
    Log log;
    queue().load("http://cdn.test/resource/big.bin", LoaderInfo::BYTE_LOADER, 8, recorder(log, "big"));
    const std::string big = "http://cdn.test/resource/big_m1.bin";
    net->complete(big, std::string(7000, 'x')); // 3000 short: retried
    EXPECT_TRUE(log.empty());
    // 2999 short, inside the tolerance, so this attempt is accepted.
    net->complete(big, std::string(7001, 'x'));
    ASSERT_EQ(log.size(), 1u);
    queue().load("http://cdn.test/resource/any.bin", LoaderInfo::BYTE_LOADER, 8, recorder(log, "any"));
    net->complete("http://cdn.test/resource/any_m2.bin", "tiny"); // size 0: never tested
    EXPECT_EQ(log.back(), "any:tiny");
}

// A sized entry in the version table caps the body at its size plus the tolerance, 10000 + 3000 =
// 13000; without an entry the default holds. networkOnly is lifted just for the address the hook
// supplied: an app-storage address passed straight to load() is still fetched with it set, which
// rules out local files.
TEST_F(ByteLoader, FetchesAreBoundedByTheVersionTableAndOnlyTheHookOpensLocalFiles) {
    using ui::ComponentSetting;
    ComponentSetting::md5Dic[ComponentSetting::versionKey("big.bin")] =
        std::make_shared<ui::FileVo>("m1", 10000);
    BaseLoaderII::vuskHook = rt::Value::function("map", [](rt::Args a) -> rt::Value {
        std::string s = a[0].toString();
        return s.ends_with("cached.png") ? rt::Value("app-storage:/harita/cached.png") : rt::Value(s);
    });
    queue().load("http://cdn.test/resource/big.bin", LoaderInfo::BYTE_LOADER, 8, rt::Value());
    queue().load("other.bin", LoaderInfo::BYTE_LOADER, 8, rt::Value());
    queue().load("cached.png", LoaderInfo::BYTE_LOADER, 8, rt::Value());
    queue().load("app-storage://vorna-shell.log", LoaderInfo::BYTE_LOADER, 8, rt::Value());
    struct Case {
        std::string url;
        size_t maxBytes;
        bool networkOnly;
    } cases[] = {
        {"http://cdn.test/resource/big_m1.bin", 13000, true},
        {site("other.bin"), rt::HttpRequest::DEFAULT_MAX_BODY_BYTES, true},
        {"app-storage:/harita/cached.png", rt::HttpRequest::DEFAULT_MAX_BODY_BYTES, false},
        {"app-storage://vorna-shell.log", rt::HttpRequest::DEFAULT_MAX_BODY_BYTES, true},
    };
    // This needs four lanes at once: a load still waiting for a lane would have no fetch to find.
    for (auto& c : cases) {
        auto f = net->find(c.url);
        ASSERT_TRUE(f) << c.url;
        EXPECT_EQ(f->limits.maxBytes, c.maxBytes) << c.url;
        EXPECT_EQ(f->limits.networkOnly, c.networkOnly) << c.url;
    }
}

TEST_F(ByteLoader, AFailureReportAfterTheFinalOneDoesNothing) {
    Log log;
    queue().load("gone.bin", LoaderInfo::BYTE_LOADER, 8, recorder(log, "done"));
    // Kept so that the first attempt's handlers can still be called once later attempts have
    // replaced them.
    auto first = net->find(site("gone.bin"));
    // The first attempt and three retries; after the fourth failure the load completes with no
    // data.
    for (int i = 0; i < 4; ++i)
        net->fail(site("gone.bin"));
    EXPECT_EQ(log, (Log{"done:none"}));
    // A stale report of the first attempt arrives late.
    first->handlers.failed();
    // A body from an attempt that is over is dropped as well, or the load would complete twice.
    first->handlers.complete(std::make_shared<rt::ByteArray>(std::string_view("late")));
    EXPECT_EQ(log, (Log{"done:none"}));
}

// The real HTTP client against the loopback server.
TEST_F(ByteLoader, LaneEventsReachOtherListenersAfterTheQueue) {
    Log log;
    // The first lane of an idle queue is expected to take the single load below.
    auto lane = queue().lanes()[0];
    for (const char* type : {loaderii::LoaderEventII::PROGRESS, loaderii::LoaderEventII::COMPLETE}) {
        // The type is captured by value because it changes with each turn of the loop.
        lane->addEventListener(type, [&log, type](rt::Event& e) {
            auto& le = dynamic_cast<loaderii::LoaderEventII&>(e);
            std::string data = le.data.bytes() ? le.data.bytes()->toString() : "none";
            log.push_back(std::string(type) + ":" + (le.info ? le.info->url : "-") + ":" + data);
        });
    }
    queue().load("e.bin", LoaderInfo::BYTE_LOADER, 8, recorder(log, "queue"));
    net->find(site("e.bin"))->handlers.progress(1, 2);
    net->complete(site("e.bin"), "body");
    // A progress event carries no data. On completion the queue hears first, through its owner
    // handler, hence its line before the listener's.
    EXPECT_EQ(log, (Log{"progress:e.bin:none", "queue:body", "complete:e.bin:body"}));
}

TEST_F(ByteLoader, AReportForALaneThatIsGoneDoesNothing) {
    Log log;
    queue().load("late.bin", LoaderInfo::BYTE_LOADER, 8, recorder(log, "late"));
    auto f = net->find(site("late.bin"));
    ASSERT_TRUE(f);
    // A copy, so that the handlers outlive the lane they report to.
    auto handlers = f->handlers;
    gameloader::Framework::current().loadQueue.reset(); // the queue and its lanes are gone
    // A report must ask whether the lane is alive before it reads the lane's attempt number; the
    // other way round it would follow a pointer to a destroyed object.
    handlers.progress(1, 2);
    handlers.status(404);
    handlers.failed();
    handlers.complete(std::make_shared<rt::ByteArray>(std::string_view("late")));
    EXPECT_TRUE(log.empty());
}

// Runs loads over real sockets, so the clock is the real one. The loop reference points into the
// runtime and has to be declared after it, as members are built in that order. Clearing the
// factory removes a fake that an earlier test may have put in.
class ByteLoaderHttp : public ::testing::Test {
protected:
    rt::test::TestRuntime runtime{{.virtualClock = false}};
    rt::test::HttpTestServer server;
    rt::EventLoop& loop = runtime.loop();
    void SetUp() override {
        loaderii::ByteFetcher::setFactory(nullptr);
        loader::KeyValueBackend::setCurrent(std::make_shared<loader::MemoryKeyValueBackend>());
        ui::ComponentSetting::REQUEST_PATH = server.url("/");
        ui::ComponentSetting::TEMPLATE_PATH = server.url("/template/");
    }
    // The backend is global, so it is taken out again for the next test.
    void TearDown() override { loader::KeyValueBackend::setCurrent(nullptr); }
};

TEST_F(ByteLoaderHttp, FetchesRetriesAndGivesUpOverHttp) {
    server.route("/client/a.bin", {.body = "hello"});
    server.route("/client/missing.bin", {.status = 404, .body = "no"});
    Log log;
    auto record = [&](const std::string& name) {
        return LoaderManagerII::completeCall([&log, name](const loader::LoaderInfoPtr&, const rt::Value& c) {
            log.push_back(name + ":" + (c.bytes() ? c.bytes()->toString() : "none"));
        });
    };
    auto err = LoaderManagerII::completeCall(
        [&](const loader::LoaderInfoPtr&, const rt::Value&) { log.push_back("error"); });
    LoaderManagerII::instance().load("a.bin", LoaderInfo::BYTE_LOADER, 8, record("a"));
    LoaderManagerII::instance().load("missing.bin", LoaderInfo::BYTE_LOADER, 8, record("m"), {}, err);
    // Three lines are due: "a:hello" from the good file, "error" and "m:none" from the missing
    // one. The time limit ends the wait if one never comes.
    ASSERT_TRUE(loop.runUntil([&] { return log.size() == 3; }, 10000));
    // The two loads run side by side: only the failure's own order is fixed.
    Log failure;
    for (const auto& l : log)
        if (l != "a:hello") failure.push_back(l);
    EXPECT_EQ(failure, (Log{"error", "m:none"}));
    // Counts what really went out: one request and three retries for the missing file.
    size_t missing = 0;
    for (const auto& r : server.requests())
        missing += r.path == "/client/missing.bin";
    EXPECT_EQ(missing, 4u);
}

TEST_F(ByteLoader, TheHookAndTheQueueAreReachedByName) {
    auto& space = rt::DefinitionSpace::shared();
    // Classes waiting to be registered are adopted first, so that the lookups by name below can
    // find them.
    space.adoptPendingClasses();
    rt::ClassInfo* cls = space.findClass("com.brelwick.loaderii.BaseLoaderII");
    ASSERT_TRUE(cls);
    ASSERT_TRUE(cls->hasStatic("vuskHook"));
    std::vector<std::string> offered;
    // Written by name but read by the lanes as a static member: the offered address shows that
    // both are one variable.
    cls->setStatic("vuskHook", rt::Value::function("map", [&](rt::Args a) -> rt::Value {
                       offered.push_back(a[0].toString());
                       return a[0];
                   }));
    rt::ClassInfo* queueClass = space.findClass("com.brelwick.loader.LoaderManagerII");
    ASSERT_TRUE(queueClass);
    rt::Value q = queueClass->getStatic("instance");
    ASSERT_TRUE(q.isObject());
    q.object()->call("load", {rt::Value("named.bin"), rt::Value(LoaderInfo::BYTE_LOADER), rt::Value(8)});
    EXPECT_EQ(offered, (Log{site("named.bin")}));
    EXPECT_TRUE(net->find(site("named.bin")));
    EXPECT_EQ(queueClass->getStatic("VER_FLAG").toString(), "ver");
}

TEST_F(ByteLoaderHttp, HookAnswersFromTheStorageDirectory) {
    // The process id keeps runs side by side out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("vorna-hook-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "harita");
    { std::ofstream(dir / "harita" / "local.png", std::ios::binary) << "from disk"; }
    rt::AppDirectories::instance().setStorage(dir);
    // Both addresses get a local path, but only local.png exists on disk.
    BaseLoaderII::vuskHook = rt::Value::function("map", [](rt::Args a) -> rt::Value {
        std::string s = a[0].toString();
        if (s.ends_with("/local.png")) return "app-storage:/harita/local.png";
        if (s.ends_with("/absent.png")) return "app-storage:/harita/absent.png";
        return s;
    });
    Log log;
    auto record = [&](const std::string& name) {
        return LoaderManagerII::completeCall([&log, name](const loader::LoaderInfoPtr&, const rt::Value& c) {
            log.push_back(name + ":" + (c.bytes() ? c.bytes()->toString() : "none"));
        });
    };
    LoaderManagerII::instance().load("res/local.png", LoaderInfo::BYTE_LOADER, 8, record("local"));
    LoaderManagerII::instance().load("res/absent.png", LoaderInfo::BYTE_LOADER, 8, record("absent"));
    ASSERT_TRUE(loop.runUntil([&] { return log.size() == 2; }, 10000));
    // The two loads may end in either order; sorted, the log can be compared.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (Log{"absent:none", "local:from disk"}));
    // The absent file fails locally, and its retries pass through the hook again and get the same
    // local path, so the server sees nothing.
    EXPECT_EQ(server.requestCount(), 0u);
    // The hook is static and TearDown() does not clear it, so it would stay set for the next test.
    BaseLoaderII::vuskHook = rt::Value();
    std::filesystem::remove_all(dir);
}
