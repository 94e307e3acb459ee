/*
 * Runs the pre-download against a scripted test server and checks which files it asks for, stores,
 * refuses or leaves alone. A test fills the site description, publishes it with serve(), calls
 * start(), and then drives the loop until a log line or the download state shows how far the run
 * has come. The site has to be filled before serve(), and routes that replace a good answer come
 * after it. Tests with a table call freshRun() per case, while the site and the server's routes
 * carry over until they are replaced.
 */
#include "cache_fixture.h"

#include "devicecache/download_lock.h"
#include "devicecache/safe_write.h"

#include <fcntl.h>
#include <sys/file.h>

using namespace devicecache;
using namespace devicecache::test;

namespace {

// Shared by all tests here; site is a member so that the prepare functions of a case table can
// fill it through the fixture.
struct PreDownload : CacheTest {
    SiteContent site;

    // Two bundles ("temel" and an extra one) and three single files.
    void standardSite() {
        // bundle() returns the number that file() takes as its last argument to make a file a
        // member; files added without it are downloaded singly.
        int basic = site.bundle("paket/temel.pak");
        int extra = site.bundle("paket/ek.pak", "ek");
        site.file("ui/a.png", "aaaa", basic);
        site.file("ui/b.png", "bbbbbb", basic);
        site.file("images/c.jpg", "cccccccc", extra);
        site.file("s/one.txt", "one");
        site.file("s/two.txt", "two");
        site.file("s/three.txt", "three");
    }
    // Mobile data is up in both cases; only the flag of wlan0 differs, so a changed plan can only
    // come from Wi-Fi.
    void phone(bool wifi) {
        auto& facts = rt::RuntimeFacts::instance();
        facts.setPlatform(rt::PlatformKind::Android);
        if (wifi) facts.setNetworkInterfaces(std::vector<rt::NetworkInterfaceInfo>{{"rmnet0", "rmnet0", true}, {"wlan0", "wlan0", true}});
        else facts.setNetworkInterfaces(std::vector<rt::NetworkInterfaceInfo>{{"rmnet0", "rmnet0", true}, {"wlan0", "wlan0", false}});
    }
    // The log line alone is not enough: it can appear more than once in a run, so the wait also
    // asks that no download is running and no bundle is being handled.
    bool finished() {
        return runUntil([&] { return logged("pre-download finished") && state().running == 0 && !state().bundleBusy; }, 10000);
    }
    // Gives the address the loader would use for a resource; for a stored copy that is an
    // app-storage address instead of the server's.
    std::string served(const std::string& r) { return VuskPack::map(base() + "/resource/" + r); }
};

} // namespace

TEST_F(PreDownload, StoresBundlesAndSingleFilesAndServesThem) {
    standardSite();
    site.serve(server);
    start();
    ASSERT_TRUE(finished()) << logText();
    // Six files make five downloads: three files are members of the two bundles, the other three
    // go singly.
    EXPECT_TRUE(logged("VuskPack: list: 6 files; 2 bundles + 3 single files to download"));
    EXPECT_TRUE(logged("VuskPack: shipped bundles to unpack: 0, from the network: 2"));
    // The two members hold 4 + 6 = 10 bytes, which prints as 0 KB.
    EXPECT_TRUE(logged("VuskPack: bundle paket/temel.pak: 2 files, 0 KB in "));
    // Counts files, not requests: 2 + 1 members and 3 single files.
    EXPECT_EQ(VuskPack::downloaded, 6);
    for (const auto& f : site.files) {
        EXPECT_EQ(served(f.path), "app-storage:/harita/" + f.path);
        EXPECT_EQ(readFile(storage("harita/" + f.path)), f.content);
    }
    // A member that came out of its bundle must not be asked for again by its own address.
    EXPECT_EQ(requestsFor("/resource/ui/a.png"), 0u);
    // The lock is given up once nothing is left.
    loop.advance(LOCK_REFRESH_MS + 10);
    EXPECT_FALSE(fs::exists(storage("harita/lock.txt")));
}

// Checks the plan, not the downloads: each case waits only for the "list:" line and compares its
// counts and the state of the lock file.
TEST_F(PreDownload, EdgeCasesOfThePlan) {
    struct Case {
        const char* name;
        std::function<void(PreDownload&)> prepare;
        std::string expectedLine;
        bool lockTaken;
    };
    const std::vector<Case> cases = {
        {"all present",
         [](PreDownload& t) {
             // Only the index line is written, no copy: a line whose digest equals the listed one
             // is enough for the plan to count the file as present.
             t.site.file("ui/a.png", "aaaa");
             t.writeFile(t.storage("harita/index.txt"), "ui/a.png\t" + rt::md5Hex("aaaa") + "\n");
         },
         "list: 1 files; 0 bundles + 0 single files to download", false},
        {"phone on mobile data",
         [](PreDownload& t) {
             t.standardSite();
             t.phone(false);
         },
         "list: 6 files; 1 bundles + 3 single files to download; 1 extra bundles left for Wi-Fi", true},
        {"phone on Wi-Fi",
         [](PreDownload& t) {
             t.standardSite();
             t.phone(true);
         },
         "list: 6 files; 2 bundles + 3 single files to download", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshRun();
        // Both resets come before prepare(), which sets them anew; without them standardSite()
        // would add its files to those of the previous case, and the phone settings would leak
        // into the next.
        site = SiteContent{};
        rt::RuntimeFacts::instance().reset();
        c.prepare(*this);
        site.serve(server);
        start();
        ASSERT_TRUE(waitFor("list: ")) << logText();
        EXPECT_TRUE(logged("VuskPack: " + c.expectedLine)) << logText();
        // With nothing to download no lock file is left; otherwise it exists as soon as the plan
        // is logged.
        EXPECT_EQ(fs::exists(storage("harita/lock.txt")), c.lockTaken);
    }
    // On mobile data the extra bundle's member is not fetched one by one either.
    freshRun();
    // The site and its routes are still those of the last case, so only the network facts have to
    // change from Wi-Fi to mobile data.
    phone(false);
    server.clearRequests();
    start();
    ASSERT_TRUE(finished()) << logText();
    EXPECT_EQ(requestsFor("/resource/images/c.jpg"), 0u);
    EXPECT_EQ(requestsFor("/resource/paket/ek.pak"), 0u);
    EXPECT_EQ(requestsFor("/resource/s/one.txt"), 1u);
}

// A bundle that cannot be used as a whole costs only extra requests: its members are then fetched
// singly and still end up in storage.
TEST_F(PreDownload, BrokenBundlesFallBackToSingleFiles) {
    struct Case {
        const char* name;
        // The answer given in place of the good bundle; the list still describes the good one, so
        // the short body is caught by its size.
        rt::test::ScriptedResponse bundle;
        std::string line;
    };
    int b = site.bundle("paket/temel.pak");
    site.file("ui/a.png", "aaaa", b);
    site.file("ui/b.png", "bbbbbb", b);
    std::string bytes = site.bundleBytes(b);
    const std::vector<Case> cases = {
        {"one byte short", {.body = bytes.substr(0, bytes.size() - 1)}, "bundle failed paket/temel.pak (size), files go one by one"},
        {"answered 500", {.status = 500}, "bundle failed paket/temel.pak (ioError), files go one by one"},
        {"connection dropped", {.body = bytes, .reset = rt::test::Reset::MidBody},
         "bundle failed paket/temel.pak (ioError), files go one by one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshRun();
        site.serve(server);
        // Set after serve(), which would otherwise put the good bundle back.
        server.route("/resource/paket/temel.pak", c.bundle);
        server.clearRequests();
        start();
        ASSERT_TRUE(finished()) << logText();
        EXPECT_TRUE(logged("VuskPack: " + c.line)) << logText();
        EXPECT_EQ(requestsFor("/resource/ui/a.png"), 1u);
        EXPECT_EQ(readFile(storage("harita/ui/b.png")), "bbbbbb");
    }
}

// The bundle itself arrives whole; one member's bytes differ from the listed digest. Only that
// member is dropped, and those before and after it are still written.
TEST_F(PreDownload, MemberWithAWrongDigestIsNotWritten) {
    int b = site.bundle("paket/temel.pak");
    site.file("ui/good.png", "good", b);
    site.file("ui/bad.png", "evil", b);
    // back() is the file added just above, so this line has to stay between the two file() calls.
    site.files.back().listedMd5 = rt::md5Hex("what the list expects");
    site.file("ui/after.png", "after", b);
    site.serve(server);
    start();
    ASSERT_TRUE(finished()) << logText();
    EXPECT_TRUE(logged("VuskPack: bundle file does not match the list, not saved: ui/bad.png"));
    EXPECT_FALSE(fs::exists(storage("harita/ui/bad.png")));
    EXPECT_EQ(readFile(storage("harita/ui/good.png")), "good");
    EXPECT_EQ(readFile(storage("harita/ui/after.png")), "after");
    EXPECT_EQ(VuskPack::rejected, 1);
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(PreDownload, ShippedBundleIsUnpackedOnlyWhenItsSizeMatches) {
    int b = site.bundle("paket/temel.pak");
    site.file("ui/a.png", "aaaa", b);
    site.file("ui/b.png", "bbbbbb", b);
    site.serve(server);
    struct Case {
        std::string shipped;
        bool fromNetwork;
    };
    // The exact bytes are unpacked from the install folder without a request; one byte more makes
    // the size differ from the list, and the bundle comes from the network.
    for (const Case& c : {Case{site.bundleBytes(b), false}, Case{site.bundleBytes(b) + "x", true}}) {
        freshRun();
        writeFile(root / "install/onbellek/paket/temel.pak", c.shipped);
        server.clearRequests();
        start();
        ASSERT_TRUE(finished()) << logText();
        EXPECT_EQ(requestsFor("/resource/paket/temel.pak"), c.fromNetwork ? 1u : 0u);
        // The opposite of fromNetwork: a shipped bundle of the wrong size is not counted as one to
        // unpack.
        EXPECT_TRUE(logged(std::string("shipped bundles to unpack: ") + (c.fromNetwork ? "0" : "1")));
        EXPECT_EQ(readFile(storage("harita/ui/b.png")), "bbbbbb");
    }
}

// One bundle is shipped and one is not, so a single run shows both timings.
TEST_F(PreDownload, ShippedBundlesGoAtOnceTheNetworkAfterTheStartDelay) {
    int shippedBundle = site.bundle("paket/temel.pak");
    int networkBundle = site.bundle("paket/ek.pak");
    site.file("ui/a.png", "aaaa", shippedBundle);
    site.file("ui/b.png", "bbbb", networkBundle);
    site.file("s/one.txt", "one");
    site.serve(server);
    writeFile(root / "install/onbellek/paket/temel.pak", site.bundleBytes(shippedBundle));
    start();
    ASSERT_TRUE(waitFor("bundle paket/temel.pak: 1 files"));
    // Taken from the loop's clock, the one that advance() moves, so the test does not depend on
    // real time.
    double unpacked = loop.now();
    ASSERT_TRUE(finished()) << logText();
    EXPECT_EQ(requestsFor("/resource/paket/ek.pak"), 1u);
    // The 100 allows for the start delay having begun slightly before the unpacking was noticed.
    EXPECT_GE(loop.now() - unpacked, VuskPack::START_DELAY_MS - 100);
}

TEST_F(PreDownload, NetworkBundlesWaitForTheLoaderToBeIdle) {
    int b = site.bundle("paket/temel.pak");
    site.file("ui/a.png", "aaaa", b);
    site.serve(server);
    start();
    ASSERT_TRUE(waitFor("shipped bundles to unpack"));
    // The loader keeps mapping for 20 s past the start delay.
    for (int i = 0; i < 35; ++i) {
        // Each round maps once after 1000 of loop time, so the loader is never quiet for longer
        // than that. The mapped file is not on the site's list; the call itself counts as
        // activity.
        loop.advance(1000);
        VuskPack::map(base() + "/client/busy.dat");
    }
    EXPECT_EQ(requestsFor("/resource/paket/temel.pak"), 0u);
    ASSERT_TRUE(finished());
    EXPECT_EQ(requestsFor("/resource/paket/temel.pak"), 1u);
}

// Pins how often the closing line appears: twice for one or two single files, once for three or
// five. A change in how downloads are started or ended may show up here first.
TEST_F(PreDownload, FinishedLineOnceOrTwice) {
    struct Case {
        int singles;
        int lines;
    };
    for (Case c : {Case{1, 2}, Case{2, 2}, Case{3, 1}, Case{5, 1}}) {
        SCOPED_TRACE(c.singles);
        freshRun();
        site = SiteContent{};
        for (int i = 0; i < c.singles; ++i)
            site.file("s/f" + std::to_string(i) + ".txt", "content " + std::to_string(i));
        site.serve(server);
        start();
        // Does not use finished(), since the line may come a second time; an empty queue is part
        // of the condition, and the steps below give a late line time to appear before the count.
        ASSERT_TRUE(runUntil([&] { return state().running == 0 && logged("finished") && state().queue.empty(); }));
        settle();
        loop.advance(100);
        EXPECT_EQ(count("VuskPack: pre-download finished: "), c.lines) << logText();
        EXPECT_TRUE(logged("pre-download finished: " + std::to_string(c.singles) + " files"));
    }
}

TEST_F(PreDownload, FailuresStopTheChainsAtTheLimit) {
    // Sixty files have to outnumber MAX_FAILURES + PARALLEL, or the upper bound below would prove
    // nothing.
    for (int i = 0; i < 60; ++i)
        site.file("gone/f" + std::to_string(i) + ".txt", "x");
    site.serve(server);
    for (int i = 0; i < 60; ++i)
        server.route("/resource/gone/f" + std::to_string(i) + ".txt", {.status = 404});
    start();
    ASSERT_TRUE(runUntil([&] { return state().failures >= VuskPack::MAX_FAILURES && state().running == 0; }));
    settle();
    size_t asked = 0;
    for (const auto& r : server.requests())
        asked += r.path.starts_with("/resource/gone/");
    // Downloads in flight when the limit is reached still finish.
    EXPECT_GE(asked, size_t(VuskPack::MAX_FAILURES));
    // Strictly less: one of the PARALLEL downloads is the one that reaches the limit, so at most
    // PARALLEL - 1 others are still in flight.
    EXPECT_LT(asked, size_t(VuskPack::MAX_FAILURES + VuskPack::PARALLEL));
    EXPECT_FALSE(logged("pre-download finished"));
}

// Another live process holding the lock: its flock on the lock file, its stamp just now.
struct OtherOwner {
    int fd = -1;
    // The stamp goes to harita/lock.txt in storage whatever path is passed, so callers must pass
    // that same file.
    explicit OtherOwner(const fs::path& lock) {
        fs::create_directories(lock.parent_path());
        std::ofstream(lock) << "1";
        devicecache::stampWithLoopClock(rt::FileRef::storage("harita/lock.txt"));
        // A flock belongs to the open file description, not to the process, so this second
        // descriptor conflicts with the cache's own even within one test process.
        fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
        ::flock(fd, LOCK_EX | LOCK_NB);
    }
    // Closing the descriptor gives up the flock but leaves the file, which is how a test can stage
    // a lock without an owner.
    ~OtherOwner() { ::close(fd); }
};

TEST_F(PreDownload, SecondWindowUsesWhatIsStoredUntilTheLockIsStale) {
    site.file("s/one.txt", "one");
    site.serve(server);
    OtherOwner other(storage("harita/lock.txt"));
    start();
    ASSERT_TRUE(waitFor("list: "));
    EXPECT_TRUE(logged("VuskPack: another window is downloading; using what is already on the device"));
    EXPECT_TRUE(downloadLockHeldElsewhere());
    settle();
    // Past the start delay, when a run that had the lock would already have asked for the file.
    loop.advance(VuskPack::START_DELAY_MS + 1000);
    EXPECT_EQ(requestsFor("/resource/s/one.txt"), 0u);
    // 90 s after the other process's last refresh, a new start takes the lock.
    loop.advance(LOCK_STALE_MS);
    // The other owner still has its flock here, so it is the age of the stamp alone that lets this
    // start take over. The log is cleared because the earlier "another window" line would fail the
    // check below.
    VuskPack::forget();
    log.clear();
    start();
    ASSERT_TRUE(finished()) << logText();
    EXPECT_FALSE(logged("another window"));
    EXPECT_EQ(readFile(storage("harita/s/one.txt")), "one");
}

TEST_F(PreDownload, LockOfAProcessThatIsGoneIsStaleAtOnceAndAnEndedRunLeavesNone) {
    site.file("s/one.txt", "one");
    site.file("s/two.txt", "two");
    site.serve(server);
    // A killed process's lock: stamped just now, but nobody holds it.
    { OtherOwner gone(storage("harita/lock.txt")); }
    // The fresh stamp does not count without a flock behind it.
    EXPECT_FALSE(downloadLockHeldElsewhere());
    start();
    ASSERT_TRUE(waitFor("shipped bundles to unpack"));
    EXPECT_FALSE(logged("another window"));
    EXPECT_TRUE(fs::exists(storage("harita/lock.txt")));
    // The run ends before the downloads are done: the lock goes with it.
    VuskPack::bitir();
    EXPECT_FALSE(fs::exists(storage("harita/lock.txt")));
}

// The order of the members matters: the first is written, the second fails, and the third shows
// that the bundle is not continued after a failure.
TEST_F(PreDownload, FailedWriteLeavesNoCopyAndNoIndexLine) {
    int b = site.bundle("paket/temel.pak");
    site.file("ui/a.png", "aaaa", b);
    site.file("ui/blocked/b.png", "bbbbbb", b);
    site.file("ui/c.png", "cc", b);
    site.serve(server);
    // A file where a folder must go makes the second write fail.
    writeFile(storage("harita/ui/blocked"), "not a folder");
    start();
    ASSERT_TRUE(finished()) << logText();
    EXPECT_TRUE(logged("VuskPack: write failed in paket/temel.pak: "));
    std::string index = readFile(storage("harita/index.txt"));
    // An exact comparison: the index names only the copy that was really written, so neither the
    // failed member nor the one after it is taken for present.
    EXPECT_EQ(index, "ui/a.png\t" + rt::md5Hex("aaaa") + "\n");
    EXPECT_FALSE(fs::exists(storage("harita/ui/c.png")));
    for (const auto& e : fs::recursive_directory_iterator(storage("harita")))
        EXPECT_EQ(e.path().string().find(".yaz"), std::string::npos) << e.path();
}

TEST_F(PreDownload, WritesTornByAKillAreRemovedAtStartAndLiveOnesKept) {
    site.file("s/one.txt", "one");
    site.serve(server);
    // No process has this id (above any pid_max); ours is running.
    writeFile(storage("harita/ui/a.png.yaz999999999"), "torn");
    writeFile(storage("harita/kalici/ui/b_12345678.png.yaz999999999"), "torn");
    // The number after .yaz is a process id; with our own, which is alive, the file passes for a
    // write in progress and is not among the two removed.
    const std::string own = "harita/ui/c.png.yaz" + std::to_string(::getpid());
    writeFile(storage(own), "being written");
    start();
    ASSERT_TRUE(waitFor("VuskPack: torn writes removed: 2")) << logText();
    EXPECT_FALSE(fs::exists(storage("harita/ui/a.png.yaz999999999")));
    EXPECT_FALSE(fs::exists(storage("harita/kalici/ui/b_12345678.png.yaz999999999")));
    EXPECT_TRUE(fs::exists(storage(own)));
}
