// The hook in place before the loader's first request, and the loader's own downloads
// kept so that nothing is fetched a second time.
#include "cache_fixture.h"

using namespace devicecache;
using namespace devicecache::test;

namespace {

// A byte loader as the loader module defines it: the hook and the intake.
struct FakeLoader : rt::Object {
    VORNA_OBJECT(FakeLoader, rt::Object)
public:
    static inline rt::Value vuskHook;
    static inline rt::Value vuskTake;
};

struct Intake : CacheTest {
    SiteContent site;

    void SetUp() override {
        CacheTest::SetUp();
        // Every test says itself when the loader is there.
        rt::DefinitionSpace::shared().undefine("com.brelwick.loaderii.BaseLoaderII");
        FakeLoader::vuskHook = rt::Value();
        FakeLoader::vuskTake = rt::Value();
    }
    void TearDown() override {
        rt::DefinitionSpace::shared().undefine("com.brelwick.loaderii.BaseLoaderII");
        FakeLoader::vuskHook = rt::Value();
        FakeLoader::vuskTake = rt::Value();
        CacheTest::TearDown();
    }
    void defineLoader() {
        rt::DefinitionSpace::shared().defineClass(const_cast<rt::ClassInfo&>(FakeLoader::staticClass()));
    }
    std::string address(const std::string& r) const { return base() + "/resource/" + r; }
    // What the loader does: ask the hook, fetch, hand the bytes over.
    void loaderFetches(const std::string& r, const std::string& content) {
        std::string a = address(r);
        ASSERT_EQ(FakeLoader::vuskHook.call({rt::Value(a)}).toString(), a);
        auto bytes = std::make_shared<rt::ByteArray>(content);
        FakeLoader::vuskTake.call({rt::Value(a), rt::Value(bytes)});
        // The loader may unpack its bytes in place at once: the cache kept its own copy.
        bytes->clear();
    }
    bool preDownloadDone() {
        return runUntil([&] { return logged("pre-download finished") && state().running == 0 && !state().bundleBusy; },
                        20000);
    }
};

} // namespace

VORNA_DEFINE_CLASS(FakeLoader, "com.brelwick.loaderii.BaseLoaderII") {
    cls.staticVariable("vuskHook", &FakeLoader::vuskHook).staticVariable("vuskTake", &FakeLoader::vuskTake);
}

TEST_F(Intake, HookGoesInWhenTheShellSaysTheLoaderIsLoaded) {
    server.route("/client/harita-listesi.txt", {.status = 404});
    start();
    defineLoader();
    EXPECT_FALSE(FakeLoader::vuskHook.isFunction());
    VuskPack::loaderLoaded();
    EXPECT_TRUE(FakeLoader::vuskHook.isFunction());
    EXPECT_TRUE(FakeLoader::vuskTake.isFunction());
    EXPECT_TRUE(logged("VuskPack: loader hook installed after 0 ms")) << logText();
    // The poll that would have found it finds nothing more to do.
    loop.advance(1000);
    EXPECT_EQ(count("loader hook installed"), 1);
}

TEST_F(Intake, LoaderDefinedBeforeTheStartGetsTheHookAtOnce) {
    server.route("/client/harita-listesi.txt", {.status = 404});
    defineLoader();
    start();
    EXPECT_TRUE(FakeLoader::vuskHook.isFunction());
}

TEST_F(Intake, ListedFilesTheLoaderFetchedAreNotFetchedAgain) {
    int basic = site.bundle("paket/temel.pak");
    int extra = site.bundle("paket/ek.pak", "ek");
    const std::string lang = "language table", names = "names library", map = "map picture";
    const std::string langPath = md5Named("ui/tr/language", lang, ".dat");
    const std::string namesPath = md5Named("ui/tr/nameslib", names, ".dat");
    site.file(langPath, lang, basic);
    site.file(namesPath, names, basic);
    site.file("images/a.dat", "aaaa", extra);
    site.file("images/b.dat", "bbbb", extra);
    site.file("loading_bg_hd.jpg", "plain-named picture");
    site.file(md5Named("core/2", map), map);
    site.serve(server);
    start();
    defineLoader();
    VuskPack::loaderLoaded();
    ASSERT_TRUE(waitFor("single files to download"));
    // Both files of the basic bundle, none of the extra one, a plain-named single file.
    loaderFetches(langPath, lang);
    loaderFetches(namesPath, names);
    loaderFetches("loading_bg_hd.jpg", "plain-named picture");
    // Bytes that are not the listed file are not kept.
    loaderFetches(md5Named("core/2", map), "something else");
    ASSERT_TRUE(preDownloadDone()) << logText();
    EXPECT_TRUE(logged("VuskPack: bundle paket/temel.pak: 2 files kept from the loader, 0 go one by one"));
    const std::string damaged = md5Named("core/2", map);
    for (const auto& f : site.files)
        if (f.path != damaged) {
            EXPECT_EQ(VuskPack::map(address(f.path)), "app-storage:/harita/" + f.path) << f.path;
        }
    // The damaged one was fetched once more, by the persistent pump, and the pre-download
    // left it to that copy.
    EXPECT_EQ(VuskPack::map(address(damaged)), "app-storage:/harita/kalici/" + damaged);
    EXPECT_EQ(readFile(storage("harita/" + langPath)), lang);
    EXPECT_EQ(requestsFor("/resource/paket/temel.pak"), 0u);
    EXPECT_EQ(requestsFor("/resource/" + langPath), 0u);
    EXPECT_EQ(requestsFor("/resource/loading_bg_hd.jpg"), 0u);
    EXPECT_EQ(requestsFor("/resource/paket/ek.pak"), 1u);
    EXPECT_EQ(requestsFor("/resource/" + damaged), 1u);
    // Nor by the persistent pump: the mapping had queued the MD5-named ones.
    settle();
    loop.advance(VuskPack::IDLE_MS + 1000);
    settle();
    EXPECT_EQ(requestsFor("/resource/" + namesPath), 0u);
    EXPECT_FALSE(fs::exists(storage("harita/kalici/" + langPath)));
}

TEST_F(Intake, ADownloadTakenBeforeTheListCameWaitsForIt) {
    site.file("loading_bg_hd.jpg", "plain-named picture");
    site.file("s/other.txt", "other");
    site.serve(server);
    server.route("/client/harita-listesi.txt", {.body = site.list(), .delayMs = 200});
    start();
    defineLoader();
    VuskPack::loaderLoaded();
    loaderFetches("loading_bg_hd.jpg", "plain-named picture");
    loop.advance(1);
    EXPECT_FALSE(fs::exists(storage("harita/loading_bg_hd.jpg")));
    ASSERT_TRUE(preDownloadDone()) << logText();
    EXPECT_EQ(readFile(storage("harita/loading_bg_hd.jpg")), "plain-named picture");
    EXPECT_EQ(requestsFor("/resource/loading_bg_hd.jpg"), 0u);
    EXPECT_EQ(requestsFor("/resource/s/other.txt"), 1u);
}

TEST_F(Intake, BundlePartlyFetchedByTheLoaderSendsTheRestOneByOne) {
    int basic = site.bundle("paket/temel.pak");
    site.file("ui/a.dat", "aaaa", basic);
    site.file("ui/b.dat", "bbbbbb", basic);
    site.file("ui/c.dat", "cc", basic);
    site.serve(server);
    start();
    defineLoader();
    VuskPack::loaderLoaded();
    ASSERT_TRUE(waitFor("single files to download"));
    loaderFetches("ui/b.dat", "bbbbbb");
    ASSERT_TRUE(preDownloadDone()) << logText();
    EXPECT_TRUE(logged("VuskPack: bundle paket/temel.pak: 1 files kept from the loader, 2 go one by one"));
    EXPECT_EQ(requestsFor("/resource/paket/temel.pak"), 0u);
    EXPECT_EQ(requestsFor("/resource/ui/a.dat"), 1u);
    EXPECT_EQ(requestsFor("/resource/ui/b.dat"), 0u);
    EXPECT_EQ(requestsFor("/resource/ui/c.dat"), 1u);
    EXPECT_EQ(VuskPack::downloaded, 3);
}

TEST_F(Intake, UnlistedMd5NamedFileBecomesAPersistentCopyWithoutASecondFetch) {
    server.route("/client/harita-listesi.txt", {.status = 404});
    const std::string good = "core module", bad = "expected bytes";
    const std::string goodPath = md5Named("m/core", good), badPath = md5Named("m/other", bad);
    server.route("/resource/" + goodPath, {.body = good});
    server.route("/resource/" + badPath, {.body = bad});
    start();
    defineLoader();
    VuskPack::loaderLoaded();
    settle();
    loaderFetches(goodPath, good);
    loaderFetches(badPath, "damaged on the way");
    // A file the mapping never queued (no hook asked) is not kept either.
    FakeLoader::vuskTake.call({rt::Value(address(md5Named("m/unasked", "x"))), rt::Value(std::make_shared<rt::ByteArray>(std::string("x")))});
    loop.advance(VuskPack::IDLE_MS + 1000);
    ASSERT_TRUE(runUntil([&] { return state().kQueue.empty() && state().kRunning == 0; }));
    settle();
    EXPECT_EQ(VuskPack::map(address(goodPath)), "app-storage:/harita/kalici/" + goodPath);
    EXPECT_EQ(readFile(storage("harita/kalici/" + goodPath)), good);
    EXPECT_EQ(requestsFor("/resource/" + goodPath), 0u);
    // The damaged one is fetched by the pump as before and stored from its own download.
    EXPECT_EQ(requestsFor("/resource/" + badPath), 1u);
    EXPECT_EQ(readFile(storage("harita/kalici/" + badPath)), bad);
    EXPECT_FALSE(fs::exists(storage("harita/kalici/" + md5Named("m/unasked", "x"))));
}
