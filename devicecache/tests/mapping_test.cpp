/*
 * Checks which address VuskPack::map() answers for a request: a copy on the device or the
 * unchanged network address. Most tests write the copies and their index files into the storage
 * directory first, because the cache has to find them when start() runs, and then let the first
 * requests settle before they ask. Others look at what a mapping leaves behind, such as queue
 * entries, served paths and reports. The last one covers a loader module that has no member for
 * the hook.
 */
#include "cache_fixture.h"

#include "runtime/core/definition_space.h"

using namespace devicecache;
using namespace devicecache::test;

namespace {

// Lays out the files of the persistent copies by hand, so that a test can make the index, the
// record of verified copies and the content disagree.
struct Mapping : CacheTest {
    // A trusted persistent copy as a previous run left it.
    void persistentCopy(const std::string& r, const std::string& content, bool verified = true) {
        // Comes first because writeFile() also creates the directories; the plain streams below
        // would fail without them.
        writeFile(storage("harita/kalici/" + r), content);
        // One line per copy, path and size. Appending lets a test set up several copies by calling
        // this repeatedly.
        std::ofstream(storage("harita/kalici/index.txt"), std::ios::app) << r << "\t" << content.size() << "\n";
        if (verified)
            std::ofstream(storage("harita/kalici/dogrulanan.txt"), std::ios::app) << r << "\t" << content.size() << "\n";
    }
};

} // namespace

// The list is answered with 404, so the device answers here rest on the persistent copy alone.
TEST_F(Mapping, AnswersByTheRules) {
    const std::string png = "persistent png";
    const std::string r = md5Named("ui/tr/x", png);
    persistentCopy(r, png);
    server.route("/client/harita-listesi.txt", {.status = 404});
    start();
    settle();
    // Builds the same address in another case: "ui/tr/x_" becomes "UI/TR/X_" while the eight
    // digest characters keep theirs. The mapping has to find the copy under its stored lowercase
    // path.
    std::string upper = r;
    for (auto& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    upper.replace(upper.size() - 4, 4, ".PNG"); // the extension's case too
    for (size_t i = upper.rfind('_') + 1; i < upper.rfind('.'); ++i)
        upper[i] = r[i]; // the MD5 name itself stays lowercase
    struct Case {
        std::string address, answer;
    };
    // Outside the resource directory the address comes back whole, query included. A resource with
    // a copy loses its query, one without a copy stays on the network, and the template stays
    // there too while tempLocal is not set.
    const std::vector<Case> cases = {
        {base() + "/client/config.xml?x=1", base() + "/client/config.xml?x=1"},
        {base() + "/resource/" + upper + "?v=3", "app-storage:/harita/kalici/" + r},
        {base() + "/resource/" + r, "app-storage:/harita/kalici/" + r},
        {base() + "/resource/plain.png", base() + "/resource/plain.png"},
        {base() + "/xml/tempinfos.xml", base() + "/xml/tempinfos.xml"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VuskPack::map(c.address), c.answer) << c.address;
    // Set by hand in place of a checked template, so that only the mapping is tested. Case and
    // query of the address do not matter here either.
    state().tempLocal = true;
    EXPECT_EQ(VuskPack::map(base() + "/XML/TempInfos.xml?r=1"), "app-storage:/harita/kalici/xml/tempinfos.xml");
    // The copy is recorded as served under its stored path, not under the uppercase spelling it
    // was first asked by.
    EXPECT_EQ(state().kServed.count(r), 1u);
}

// Uses the class only through its registered name, as code without the C++ declarations does:
// constants, functions and a full start.
TEST_F(Mapping, TheCacheIsReachedByName) {
    rt::DefinitionSpace::shared().adoptPendingClasses();
    auto& cls = rt::DefinitionSpace::shared().getClass("VuskPack");
    struct Constant {
        const char* name;
        double value;
    };
    // Compared as doubles because 2147483648 is one more than a signed 32-bit integer holds.
    for (const Constant& c : {Constant{"START_DELAY_MS", 15000}, {"PARALLEL", 2}, {"MAX_FAILURES", 40}, {"IDLE_MS", 3000},
                              {"KALICI_PARALLEL", 3}, {"KALICI_MAX_BYTES", 2147483648.0}})
        EXPECT_EQ(cls.getStatic(c.name).toNumber(), c.value) << c.name;
    for (const char* fn : {"erken", "init", "map", "onar"})
        EXPECT_TRUE(cls.getStatic(fn).isFunction()) << fn;
    server.route("/client/harita-listesi.txt", {.status = 404});
    // Hides the fixture's logged(). The lines of this run arrive through the function given by
    // name, so the fixture's own log does not get them.
    std::vector<std::string> logged;
    // The full start by name, with a log function given by name.
    cls.callStatic("init", std::vector<rt::Value>{rt::Value(base()), rt::Value::function("log", [&](rt::Args a) {
                                                      logged.push_back(a.empty() ? "" : a[0].toString());
                                                      return rt::Value();
                                                  })});
    settle();
    EXPECT_TRUE(VuskPack::started());
    EXPECT_FALSE(logged.empty());
    const std::string plain = base() + "/resource/plain.png";
    EXPECT_EQ(cls.callStatic("map", std::vector<rt::Value>{rt::Value(plain)}).toString(), plain);
    EXPECT_TRUE(cls.callStatic("onar", {}).isNull()); // nothing served: no repair
}

// The size is compared even for a copy that is recorded as verified: the index says 13 bytes for
// "right content", while the file now holds the 5 of "short". The copy is deleted, counted and
// reported once, and the request goes to the network.
TEST_F(Mapping, PersistentCopyWithAnotherSizeIsDropped) {
    const std::string r = md5Named("ui/y", "right content");
    persistentCopy(r, "right content");
    writeFile(storage("harita/kalici/" + r), "short");
    server.route("/client/harita-listesi.txt", {.status = 404});
    start();
    settle();
    std::string address = base() + "/resource/" + r;
    EXPECT_EQ(VuskPack::map(address), address);
    EXPECT_EQ(VuskPack::dropped, 1);
    EXPECT_FALSE(fs::exists(storage("harita/kalici/" + r)));
    EXPECT_TRUE(logged("VuskPack: bad device copy dropped: " + r + " (size 5, index 13)")) << logText();
    ASSERT_EQ(reports.size(), 1u);
}

TEST_F(Mapping, UnverifiedCopyIsHashedOnceAndRecorded) {
    const std::string content = "hashed once";
    const std::string r = md5Named("ui/z", content);
    // Left out of the record of verified copies, so the content has to be hashed before it is
    // served.
    persistentCopy(r, content, false);
    server.route("/client/harita-listesi.txt", {.status = 404});
    start();
    settle();
    std::string address = base() + "/resource/" + r;
    EXPECT_EQ(VuskPack::map(address), "app-storage:/harita/kalici/" + r);
    // The passed check adds the same path and size line that persistentCopy() writes for a
    // verified copy.
    EXPECT_EQ(readFile(storage("harita/kalici/dogrulanan.txt")), r + "\t" + std::to_string(content.size()) + "\n");
    // A copy that lies about its name is dropped.
    const std::string liar = md5Named("ui/liar", "other content");
    persistentCopy(liar, "something else", false);
    // A new run on the same storage, so that the entry just added to the index is read.
    VuskPack::forget();
    start();
    settle();
    EXPECT_EQ(VuskPack::map(base() + "/resource/" + liar), base() + "/resource/" + liar);
    EXPECT_TRUE(logged("bad device copy dropped: " + liar + " (md5 does not match the name)"));
}

TEST_F(Mapping, PreDownloadedCopyNeedsTheListsDigest) {
    const std::string content = "listed content";
    writeFile(storage("harita/ui/a.png"), content);
    // This index holds digests instead of sizes. The file itself matches the list, but its index
    // entry carries the digest of older content, so the copy is not used.
    writeFile(storage("harita/index.txt"), "ui/a.png\t" + rt::md5Hex("older content") + "\n");
    SiteContent site;
    site.file("ui/a.png", content);
    site.serve(server);
    start();
    // Asking before the list is there would not test the comparison of the digests.
    ASSERT_TRUE(waitFor("list: 1 files"));
    std::string address = base() + "/resource/ui/a.png";
    EXPECT_EQ(VuskPack::map(address), address);
}

TEST_F(Mapping, PathsWithDotsAndFullQueueAreNotQueued) {
    server.route("/client/harita-listesi.txt", {.status = 404});
    start();
    settle();
    // The name ends in eight hex digits like an MD5 name, so it is the ".." that keeps it out of
    // the queue.
    VuskPack::map(base() + "/resource/a/../b_1a2b3c4d.png");
    EXPECT_TRUE(state().kQueue.empty());
    for (size_t i = 0; i < KALICI_QUEUE_MAX; ++i)
        state().kQueue.push_back("fill");
    std::string r = "ui/late_1a2b3c4d.png";
    VuskPack::map(base() + "/resource/" + r);
    // A path turned away by the full queue must not count as seen, or it could not be queued when
    // it is asked for again. With one place free the second request is accepted.
    EXPECT_EQ(state().kSeen.count(r), 0u);
    state().kQueue.pop_back();
    VuskPack::map(base() + "/resource/" + r);
    EXPECT_EQ(state().kSeen.count(r), 1u);
}

TEST_F(Mapping, OnlyTheFirstTwoProblemsAreReported) {
    // With no report function set, the reports go to the site as requests to /client-error, where
    // the server counts them.
    VuskPack::rapor = rt::Value();
    server.route("/client-error", {.status = 200});
    server.route("/client/harita-listesi.txt", {.status = 404});
    start();
    settle();
    for (int i = 0; i < 4; ++i) {
        // The count is raised before each call. It stands at 2 when problem 1 is reported, and
        // that report reads "(+1 more)".
        ++VuskPack::rejected;
        sorun("problem " + std::to_string(i));
    }
    settle();
    // All four are logged although only two are sent.
    EXPECT_EQ(count("VuskPack: problem "), 4);
    auto reqs = server.requests();
    std::vector<std::string> bodies;
    for (const auto& r : reqs)
        if (r.path == "/client-error") bodies.push_back(r.body);
    ASSERT_EQ(bodies.size(), 2u);
    // The two requests may arrive in either order, so both bodies are searched.
    bool sawMore = false;
    for (const auto& b : bodies)
        sawMore |= b.find("VuskPack: problem 1 (+1 more)") != std::string::npos;
    EXPECT_TRUE(sawMore);
}

namespace {
// A loader module from before the hook: the class exists without the member.
struct OldLoader : rt::Object {
    VORNA_OBJECT(OldLoader, rt::Object)
};
// Registered under the name by which the cache looks for the loader, with an empty body: there is
// no vuskHook to set.
VORNA_DEFINE_CLASS(OldLoader, "com.brelwick.loaderii.BaseLoaderII") {}
} // namespace

TEST_F(Mapping, LoaderWithoutTheHookMemberServesNothing) {
    rt::DefinitionSpace::shared().defineClass(const_cast<rt::ClassInfo&>(OldLoader::staticClass()));
    server.route("/client/harita-listesi.txt", {.status = 404});
    start();
    // The waits hold for either order of the two lines, since each searches the whole log so far.
    ASSERT_TRUE(waitFor("device cache not used"));
    ASSERT_TRUE(waitFor("list not available"));
    EXPECT_TRUE(logged("VuskPack: loader has no vuskHook (old Loading-air.vmod): device cache not used"));
    EXPECT_TRUE(logged("VuskPack: list not available: ioError"));
}
