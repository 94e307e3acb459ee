/*
 * Exercises the local file store from its key and version rules up to real files on disk. Most
 * tests run over an in-memory backend: they seed an index and file stores, call setup(), then
 * load, cache or update and look at what the index and stores hold. A cached file waits in memory
 * until saveFilesToLocal(), or a long enough queue, starts the writing, which proceeds as frames
 * pass. The manager is static, so state a test changes outside its own runtime, such as
 * OPEN_SHARED or a listener, is put back. The last two tests use the runtime's stores instead of
 * the in-memory ones.
 */
#include "loader/KeyValueBackend.h"
#include "loader/LoaderSavingManager.h"
#include "loader/UpdateList.h"
#include "runtime/core/xml.h"
#include "runtime/io/files.h"
#include "runtime/loop/event_loop.h"
#include "runtime/store/key_value_store.h"
#include "runtime/util/byte_array.h"
#include "runtime/util/md5.h"
#include "runtime/tests/support/test_runtime.h"

#include <gtest/gtest.h>

#include <optional>

#include <filesystem>

#include <unistd.h>

using loader::LoaderSavingManager;
using Store = loader::MemoryKeyValueBackend::Store;

namespace {

// Makes a fresh buffer on each call, so a test can compare contents without two stores sharing one
// buffer.
rt::BytesPtr bytesOf(std::string_view s) {
    return std::make_shared<rt::ByteArray>(s);
}

// The MD5 name content-named files carry.
std::string nameOf(std::string_view content) {
    // Takes the 8 hex digits from position 8 of the 32. The MD5 of empty content,
    // d41d8cd98f00b204e9800998ecf8427e, would give 8f00b204.
    return rt::md5Hex(content).substr(8, 8);
}

// Gives each test an empty in-memory backend. A test seeds the stores first and calls setup()
// afterwards, because setup() is what reads the index.
class SavingManager : public ::testing::Test {
protected:
    // A run of its own for each test; restart() ends it and starts the next over the same stores.
    std::optional<rt::test::TestRuntime> run{std::in_place};
    // Held apart from the run, so its stores outlive restart() as files on a disk would.
    std::shared_ptr<loader::MemoryKeyValueBackend> backend =
        std::make_shared<loader::MemoryKeyValueBackend>();
    // Looks the loop up each time because restart() replaces the runtime; a reference kept across
    // it would dangle.
    rt::EventLoop& loop() { return run->loop(); }

    void SetUp() override { loader::KeyValueBackend::setCurrent(backend); }
    // Removes the test's backend before the fixture is destroyed, so that none of its stores stays
    // current for the next test.
    void TearDown() override { loader::KeyValueBackend::setCurrent(nullptr); }
    // setup() is left to the test, which may first change the stores that the new run is to find.
    void restart() {
        run.reset();
        run.emplace();
    }
    // Null until something has opened the index store, so it is used only after setup() or
    // seeding.
    std::shared_ptr<Store> indexStore() { return backend->find(LoaderSavingManager::INDEX_STORE_NAME); }
    // A device that has run before: an index exists, so files are accepted at once.
    void startWithIndex(rt::MapPtr index = std::make_shared<rt::ValueMap>()) {
        // The index map sits under "data" in its own store, and each file has a store named after
        // its key with the bytes under "data" too.
        backend->getLocal(LoaderSavingManager::INDEX_STORE_NAME, "/")->setData("data", index);
        LoaderSavingManager::setup();
        // A fatal check inside a helper leaves only the helper; the calling test still goes on.
        ASSERT_TRUE(LoaderSavingManager::cacheAble());
    }
    // Converts frames to milliseconds at the loop's current rate. At 25 frames a second, 2 frames
    // would be 80 ms.
    void runFrames(int n) { loop().advance(n * 1000.0 / loop().frameRate()); }
};

} // namespace

// Major version 21 closes the store, with or without a platform prefix. "LNX 210,0" guards against
// comparing only the leading digits, and a text without a version leaves the store open.
TEST(SavingManagerRules, RuntimeVersionSwitchesTheStoreOff) {
    struct Case {
        const char* version;
        bool open;
    } cases[] = {{"LNX 21,0,0,1", false},  {"WIN 21,2", false}, {"21,0", false},
                 {"AND 32,0,0,182", true}, {"LNX 210,0", true}, {"garbage", true}};
    for (const auto& c : cases) {
        LoaderSavingManager::checkOpen_shared(c.version);
        EXPECT_EQ(LoaderSavingManager::OPEN_SHARED, c.open) << c.version;
    }
    // A static that the other tests rely on being true, so it is set explicitly and not left to
    // whichever case happens to be last.
    LoaderSavingManager::OPEN_SHARED = true;
}

// An http address loses its scheme, host, port and query, whatever the case of its letters, and
// the separators left become dashes. Other addresses keep everything: in the https case the colon
// and two slashes give three dashes, and the host stays in the key.
TEST(SavingManagerRules, FileKeys) {
    struct Case {
        const char* address;
        const char* key;
    } cases[] = {
        {"http://cdn.site:8080/res/a.png?v=1", "res-a-png"},
        {"http://cdn.site:8080/res/a.png", "res-a-png"},
        {"HTTP://Cdn.Site/res/a.png", "res-a-png"},
        {"https://cdn.site/res/a.png", "https---cdn-site-res-a-png"},
        {"ui/tr/xml.png", "ui-tr-xml-png"},
        {"x|y:z", "x-y-z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoaderSavingManager::getPath(c.address), c.key) << c.address;
}

// Follows one address through a change of content: served under name a, dropped when b is asked
// for, then stored again under b.
TEST_F(SavingManager, CopyUnderAnOlderNameIsForgottenAndTheNewOneStored) {
    const std::string a = nameOf("old"), b = nameOf("new");
    auto index = std::make_shared<rt::ValueMap>();
    // The entry's value is the name its copy was stored under, which is what a request's name is
    // compared with. The version number lives in the same map, under "version".
    index->set("res-a-png", a);
    index->set("version", 4);
    backend->getLocal("res-a-png", "/")->setData("data", bytesOf("old"));
    startWithIndex(index);
    EXPECT_EQ(LoaderSavingManager::updateVersion(), 4);

    // The query is not part of the key, so this address finds the copy stored as res-a-png.
    auto hit = LoaderSavingManager::loadCachedFile("http://h/res/a.png?x", a);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->toString(), "old");

    // The index says a and the caller wants b, so the copy does not count. The entry goes as well,
    // which the next check shows and which lets the new file in, since an existing copy would not
    // be replaced.
    EXPECT_EQ(LoaderSavingManager::loadCachedFile("http://h/res/a.png", b), nullptr);
    EXPECT_FALSE(LoaderSavingManager::checkIsCached("http://h/res/a.png"));

    // The name must fit the bytes: b is computed from "new", the content passed here.
    LoaderSavingManager::cacheFile("http://h/res/a.png", bytesOf("new"), b);
    // Answered from memory before it is written.
    EXPECT_EQ(LoaderSavingManager::loadCachedFile("http://h/res/a.png", b)->toString(), "new");
    LoaderSavingManager::saveFilesToLocal();
    // Writing happens as frames run, not inside saveFilesToLocal(). Two frames are enough for the
    // one pending file to go out and for saving to end.
    runFrames(2);
    EXPECT_FALSE(LoaderSavingManager::saving());
    EXPECT_EQ(LoaderSavingManager::index()->get("res-a-png").toString(), b);
    // Index and file store must agree: an index entry naming b over the old bytes would serve the
    // wrong content.
    EXPECT_EQ(backend->find("res-a-png")->data("data").bytes()->toString(), "new");
}

// An address that carries the MD5 name lets the manager check the bytes themselves, both when
// reading a copy and when accepting a fetched file.
TEST_F(SavingManager, ACopyThatNoLongerMatchesItsMd5NameIsRemovedAndFetchedAgain) {
    const std::string body = "the stored file";
    const std::string m = nameOf(body);
    std::string flipped = body;
    // Flips the lowest bit of the fourth byte, turning the space into an exclamation mark. The
    // length stays the same, so only the hash can tell the two apart.
    flipped[3] ^= 0x01;
    auto index = std::make_shared<rt::ValueMap>();
    // The key is what getPath makes of .../res/a_<name>.png: slashes and the dot become dashes,
    // and the underscore stays.
    index->set("res-a_" + m + "-png", m);
    index->set("res-plain-png", "5tarn");
    backend->getLocal("res-a_" + m + "-png", "/")->setData("data", bytesOf(flipped));
    backend->getLocal("res-plain-png", "/")->setData("data", bytesOf("no name to check"));
    startWithIndex(index);

    // The index entry matches the name asked for, so the refusal comes from hashing the stored
    // bytes.
    EXPECT_EQ(LoaderSavingManager::loadCachedFile("http://h/res/a_" + m + ".png", m), nullptr);
    EXPECT_FALSE(LoaderSavingManager::checkIsCached("http://h/res/a_" + m + ".png"));
    // The store itself still exists, but its bytes are gone, so the damaged copy cannot be picked
    // up later.
    EXPECT_TRUE(backend->find("res-a_" + m + "-png")->data("data").isNullish());
    // This address has no MD5 name in it, so there is nothing to check the bytes against and the
    // copy is served as stored.
    ASSERT_TRUE(LoaderSavingManager::loadCachedFile("http://h/res/plain.png", "5tarn"));

    // A fetched file that does not match its name is not kept either; the right one is.
    LoaderSavingManager::cacheFile("http://h/res/a_" + m + ".png", bytesOf(flipped), m);
    // The damaged bytes must be turned away before they queue. Once pending, they would be
    // answered from memory and would keep the right file out.
    EXPECT_EQ(LoaderSavingManager::pendingCount(), 0u);
    LoaderSavingManager::cacheFile("http://h/res/a_" + m + ".png", bytesOf(body), m);
    EXPECT_EQ(LoaderSavingManager::loadCachedFile("http://h/res/a_" + m + ".png", m)->toString(), body);
}

// Empty or null content is ignored without an error, and the first content queued for a key wins.
TEST_F(SavingManager, StoredCopiesAreNotReplacedAndEmptyFilesNotTaken) {
    startWithIndex();
    LoaderSavingManager::cacheFile("a.png", bytesOf(""), "m");
    LoaderSavingManager::cacheFile("a.png", nullptr, "m");
    EXPECT_EQ(LoaderSavingManager::pendingCount(), 0u);
    LoaderSavingManager::cacheFile("a.png", bytesOf("1"), "m");
    // Same key and name but other bytes: the pending copy stays, so the count is still 1 and "1"
    // is what loads. "m" is not a hash of either text, and the file is taken all the same.
    LoaderSavingManager::cacheFile("a.png", bytesOf("2"), "m");
    EXPECT_EQ(LoaderSavingManager::pendingCount(), 1u);
    EXPECT_EQ(LoaderSavingManager::loadCachedFile("a.png", "m")->toString(), "1");
}

// Without a stored index the manager starts one but takes no files until a flush has shown that
// the platform will store them.
TEST_F(SavingManager, FirstRunAcceptsFilesOnlyAfterASuccessfulFlush) {
    LoaderSavingManager::setup();
    EXPECT_TRUE(LoaderSavingManager::hasIndex());
    EXPECT_FALSE(LoaderSavingManager::cacheAble());
    LoaderSavingManager::cacheFile("a.png", bytesOf("1"), "m");
    // A file offered too early is dropped, not held back for later.
    EXPECT_EQ(LoaderSavingManager::pendingCount(), 0u);
    // The result tells how the flush went: 2 when it was written, 1 when the platform is still
    // asking, 0 when it threw.
    EXPECT_EQ(LoaderSavingManager::checkCloseShardObject(), 2);
    EXPECT_TRUE(LoaderSavingManager::cacheAble());
    // Makes the next flush answer "pending" once, which the manager announces as SO_OPEN.
    indexStore()->pendingFlushes = 1;
    std::vector<std::string> sent;
    auto h = LoaderSavingManager::eventDispatcher().addEventListener(
        LoaderSavingManager::SO_OPEN, [&](rt::Event& e) { sent.push_back(e.type()); });
    EXPECT_EQ(LoaderSavingManager::checkCloseShardObject(), 1);
    indexStore()->throwingFlushes = 1;
    auto h2 = LoaderSavingManager::eventDispatcher().addEventListener(
        LoaderSavingManager::SO_FAILED, [&](rt::Event& e) { sent.push_back(e.type()); });
    EXPECT_EQ(LoaderSavingManager::checkCloseShardObject(), 0);
    // Both listeners share one list, so this checks the order too. The first flush came before
    // they were added and is not in it.
    EXPECT_EQ(sent, (std::vector<std::string>{LoaderSavingManager::SO_OPEN, LoaderSavingManager::SO_FAILED}));
    // The dispatcher outlives the test and the listeners refer to the local list, so they are
    // removed before it goes out of scope.
    h.remove();
    h2.remove();
}

TEST_F(SavingManager, AnIndexThatIsNotWhatWasWrittenIsNotTrusted) {
    // Not a map at all: a new index is started.
    backend->getLocal(LoaderSavingManager::INDEX_STORE_NAME, "/")->setData("data", "garbage");
    // Text where a map belongs must neither throw nor be kept; an empty index takes its place.
    LoaderSavingManager::setup();
    ASSERT_TRUE(LoaderSavingManager::hasIndex());
    EXPECT_EQ(LoaderSavingManager::index()->size(), 0u);

    // A map with foreign values: those entries are dropped, the others kept.
    restart();
    // Three kinds of entry: a plausible name, an array where a name belongs, and a version that is
    // not a number. Each is judged by itself, so one bad value does not cost the whole index.
    auto index = std::make_shared<rt::ValueMap>();
    index->set("good-png", "m1");
    index->set("odd-png", rt::Value::array());
    index->set("version", "seven");
    backend->getLocal("good-png", "/")->setData("data", rt::Value::map()); // not bytes
    backend->getLocal(LoaderSavingManager::INDEX_STORE_NAME, "/")->setData("data", index);
    LoaderSavingManager::setup();
    EXPECT_TRUE(LoaderSavingManager::index()->has("good-png"));
    EXPECT_FALSE(LoaderSavingManager::index()->has("odd-png"));
    // "seven" cannot be read as a number, so the version is 0, as if nothing had been applied yet.
    EXPECT_EQ(LoaderSavingManager::updateVersion(), 0);
    // The file store holds no bytes: not a copy, and the entry is forgotten.
    EXPECT_EQ(LoaderSavingManager::loadCachedFile("good.png", "m1"), nullptr);
    // Forgetting the entry matters, because otherwise the index would go on claiming a file that
    // cannot be read.
    EXPECT_FALSE(LoaderSavingManager::index()->has("good-png"));
}

// The limit is crossed only by the 201st file: 200 pending writes wait for an explicit save, and
// one more starts it.
TEST_F(SavingManager, MoreThan200PendingWritesSaveOnePerFrame) {
    startWithIndex();
    for (int i = 0; i < 200; ++i)
        LoaderSavingManager::cacheFile("f" + std::to_string(i) + ".png", bytesOf("x"), "m");
    EXPECT_FALSE(LoaderSavingManager::saving());
    LoaderSavingManager::cacheFile("last.png", bytesOf("x"), "m");
    EXPECT_TRUE(LoaderSavingManager::saving());
    runFrames(10);
    // 201 files less one for each of 10 frames leaves 191.
    EXPECT_EQ(LoaderSavingManager::pendingCount(), 191u);
    EXPECT_TRUE(backend->find("f0-png"));
    // Files go out in the order they were queued: after 10 frames f0 to f9 are stored, and f10 is
    // next.
    EXPECT_FALSE(backend->find("f10-png"));
    // 191 frames would do; the extra ones let saving come to its end.
    runFrames(200);
    EXPECT_EQ(LoaderSavingManager::pendingCount(), 0u);
    EXPECT_FALSE(LoaderSavingManager::saving());
    EXPECT_FALSE(LoaderSavingManager::hasFileToSave());
    EXPECT_EQ(LoaderSavingManager::index()->size(), 201u);
}

TEST_F(SavingManager, AFrameWaitsWhileThePlatformAsksForRoom) {
    startWithIndex();
    LoaderSavingManager::cacheFile("a.png", bytesOf("x"), "m");
    // Three flushes will answer "pending". Each frame uses one up and keeps the file queued, so
    // the write succeeds in the fourth.
    indexStore()->pendingFlushes = 3;
    LoaderSavingManager::saveFilesToLocal();
    runFrames(3);
    EXPECT_EQ(LoaderSavingManager::pendingCount(), 1u);
    runFrames(1);
    EXPECT_EQ(LoaderSavingManager::pendingCount(), 0u);
}

// The file at the head of the queue stays and is still answered from memory, while the later ones
// are dropped. hasFileToSave() is false despite it, since storing is off.
TEST_F(SavingManager, SwitchingStorageOffKeepsOnlyTheOldestPendingWrite) {
    startWithIndex();
    for (const char* n : {"a.png", "b.png", "c.png"})
        LoaderSavingManager::cacheFile(n, bytesOf(n), "m");
    LoaderSavingManager::setCacheAble(false);
    EXPECT_EQ(LoaderSavingManager::pendingCount(), 1u);
    EXPECT_TRUE(LoaderSavingManager::checkIsCached("a.png"));
    EXPECT_FALSE(LoaderSavingManager::checkIsCached("b.png"));
    EXPECT_FALSE(LoaderSavingManager::hasFileToSave());
}

// Flush results can also arrive later as status reports. One failure is met with another flush, a
// second in a row stops storing, and a success opens it again.
TEST_F(SavingManager, TwoFailedFlushesInARowSwitchStoringOff) {
    startWithIndex();
    int failed = 0, succeeded = 0;
    auto h1 = LoaderSavingManager::eventDispatcher().addEventListener(LoaderSavingManager::SO_FAILED,
                                                                      [&](rt::Event&) { ++failed; });
    auto h2 = LoaderSavingManager::eventDispatcher().addEventListener(LoaderSavingManager::SO_SUCCESS,
                                                                      [&](rt::Event&) { ++succeeded; });
    auto store = indexStore();
    // Stands for the platform's late answer; the in-memory store delivers it to the manager
    // straight away.
    store->report(loader::kvstatus::FLUSH_FAILED);
    EXPECT_EQ(store->flushCount, 1); // answered by one more flush
    EXPECT_TRUE(LoaderSavingManager::cacheAble());
    store->report(loader::kvstatus::FLUSH_FAILED);
    EXPECT_FALSE(LoaderSavingManager::cacheAble());
    // Two failures were reported but only one SO_FAILED went out, so listeners are not told of
    // both.
    EXPECT_EQ(failed, 1);
    store->report(loader::kvstatus::FLUSH_SUCCESS);
    EXPECT_TRUE(LoaderSavingManager::cacheAble());
    EXPECT_EQ(succeeded, 1);
    // Both handlers count into locals, so they must be off the shared dispatcher before the test
    // ends.
    h1.remove();
    h2.remove();
}

// The step 3 to 5 meets an index in three positions. Version 2 is before its start, so the whole
// index is replaced; version 4 lies inside, so only the listed file goes; version 5 is already at
// the end, so nothing changes.
TEST_F(SavingManager, UpdateStepsByVersion) {
    struct Case {
        int version;
        // Counts file entries only; the check below adds one for the version entry.
        size_t keysLeft;
        int versionAfter;
    } cases[] = {{2, 0, 5}, {4, 1, 5}, {5, 2, 5}};
    for (const auto& c : cases) {
        // Each case needs a run of its own, because setup() has to read the index written for that
        // case.
        restart();
        auto index = std::make_shared<rt::ValueMap>();
        index->set("res-ui-a-png", "m");
        index->set("res-ui-b-png", "m");
        index->set("version", c.version);
        backend->getLocal(LoaderSavingManager::INDEX_STORE_NAME, "/")->setData("data", index);
        LoaderSavingManager::setup();
        LoaderSavingManager::applyUpdate(3, 5, {"http://h/res/ui/a.png"});
        // From 5 to 5 does not advance, so b must survive it. Were it applied, cases 4 and 5 would
        // each lose one more key.
        LoaderSavingManager::applyUpdate(5, 5, {"http://h/res/ui/b.png"}); // not a step forward
        // "version" is one of the keys.
        EXPECT_EQ(LoaderSavingManager::index()->size(), c.keysLeft + 1) << c.version;
        EXPECT_EQ(LoaderSavingManager::updateVersion(), c.versionAfter);
    }
}

// Versions nested inside each other over one set of files: each file is kept once and
// the steps share it (a list of V such versions over F files used to store V x F).
TEST_F(SavingManager, NestedVersionsShareTheirFilesAndApplyInOrder) {
    // Version v runs from v+1 to v+2, so the nested chain leads from 1 to 201. All 300 files sit
    // in the innermost element and so belong to each enclosing version.
    constexpr int kVersions = 200, kFiles = 300;
    std::string list = "<list>";
    for (int v = 0; v < kVersions; ++v)
        list += "<version from='" + std::to_string(v + 1) + "' to='" + std::to_string(v + 2) + "'>";
    for (int f = 0; f < kFiles; ++f)
        list += "<file value='http://h/res/f" + std::to_string(f) + ".png'/>";
    for (int v = 0; v < kVersions; ++v)
        list += "</version>";
    // A separate version after the nest, with one file of its own. It comes last in the list
    // although it starts at 1.
    list += "<version from='1' to='3'><file value='http://h/res/late.png'/></version></list>";

    auto doc = rt::XmlValue::parse(list);
    loader::UpdateList read = loader::readUpdateList(doc->node());
    // 200 nested steps and the late one make 201, and 300 shared files and the late one make 301.
    ASSERT_EQ(read.steps.size(), size_t(kVersions) + 1);
    EXPECT_EQ(read.files.size(), size_t(kFiles) + 1);
    for (int v = 0; v < kVersions; ++v) {
        // A step holds no files itself but a range into the common list, with endFile one past the
        // last. All nested steps have the range 0 to 300.
        EXPECT_EQ(read.steps[size_t(v)].firstFile, 0u);
        EXPECT_EQ(read.steps[size_t(v)].endFile, size_t(kFiles));
    }
    // The late file follows the 300 shared ones, so its range begins at index 300.
    EXPECT_EQ(read.steps.back().firstFile, size_t(kFiles));
    EXPECT_EQ(read.steps.back().from, 1);

    // Applied as one step after the other: the files of every step go, the version ends
    // at the last step that applied, and a step behind it changes nothing.
    auto index = std::make_shared<rt::ValueMap>();
    // Two files from the nest, the late step's file, and one that no step names.
    for (const char* k : {"res-f7-png", "res-f299-png", "res-late-png", "res-kept-png"})
        index->set(k, "m");
    index->set("version", 1);
    startWithIndex(index);
    EXPECT_TRUE(LoaderSavingManager::parseUpdate(rt::Value(list)));
    auto idx = LoaderSavingManager::index();
    EXPECT_FALSE(idx->has("res-f7-png"));
    EXPECT_FALSE(idx->has("res-f299-png"));
    // By the time the step 1 to 3 is reached the index stands at 201, so that step is behind it
    // and its file stays.
    EXPECT_TRUE(idx->has("res-late-png"));
    EXPECT_TRUE(idx->has("res-kept-png"));
    EXPECT_EQ(LoaderSavingManager::updateVersion(), kVersions + 1);

    // A step that finds the index older than its start replaces it, whatever follows.
    LoaderSavingManager::parseUpdate(rt::Value("<list><version from='500' to='501'/>"
                                               "<version from='501' to='502'><file value='http://h/x.png'/></version></list>"));
    // 201 is below the start at 500, so the index is replaced and stands at 501. The next step
    // then applies from there and brings it to 502.
    EXPECT_EQ(LoaderSavingManager::updateVersion(), 502);
    EXPECT_FALSE(LoaderSavingManager::index()->has("res-kept-png"));
    EXPECT_EQ(LoaderSavingManager::index()->get("version").toInt(), 502);
}

// A star in an update address stands for varying text in the file key, and version and file
// elements are found even when wrapped in other elements.
TEST_F(SavingManager, StarPatternsAndUpdateLists) {
    auto index = std::make_shared<rt::ValueMap>();
    // The first two keys should match; the others differ by a missing underscore, a longer word,
    // or another folder and ending.
    for (const char* k : {"res-ui-hero_1a-png", "res-ui-hero_2b-png", "res-ui-hero-png",
                          "res-ui-heroes-x-png", "res-map-hero_1a-jpg"})
        index->set(k, "m");
    index->set("version", 1);
    startWithIndex(index);
    bool changed = LoaderSavingManager::parseUpdate(
        rt::Value("<list><group><version from='1' to='2'><x><file value='http://h/res/ui/hero_*.png'/></x>"
                  "</version></group></list>"));
    EXPECT_TRUE(changed);
    auto idx = LoaderSavingManager::index();
    // The address becomes a key pattern, res-ui-hero_*-png, in which the star covers "1a" here and
    // "2b" in the next key.
    EXPECT_FALSE(idx->has("res-ui-hero_1a-png"));
    EXPECT_FALSE(idx->has("res-ui-hero_2b-png"));
    EXPECT_TRUE(idx->has("res-ui-hero-png"));
    EXPECT_TRUE(idx->has("res-ui-heroes-x-png"));
    EXPECT_TRUE(idx->has("res-map-hero_1a-jpg"));
    EXPECT_EQ(idx->get("version").toInt(), 2);

    // A step whose number is past an int's range takes the range's end.
    LoaderSavingManager::parseUpdate(rt::Value("<list><version from='2' to='99999999999'/></list>"));
    // 99999999999 does not fit an int and becomes 2147483647. The step still applies because the
    // index stands at 2, its start.
    EXPECT_EQ(LoaderSavingManager::updateVersion(), 2147483647);

    // A list that cannot be read empties the index.
    EXPECT_TRUE(LoaderSavingManager::parseUpdate(rt::Value("<list><version from='x'")));
    // The -1 is kept outside the index, which is left with no entries at all, not even a version.
    EXPECT_EQ(LoaderSavingManager::updateVersion(), -1);
    EXPECT_EQ(LoaderSavingManager::index()->size(), 0u);
}

// Entries holding the marker text "5tarn" or a plain true have no MD5 name yet and take the one
// given for their address. An entry that already has another name keeps it.
TEST_F(SavingManager, VersionlessEntriesTakeTheirMd5Name) {
    auto index = std::make_shared<rt::ValueMap>();
    index->set("a-png", "5tarn");
    index->set("b-png", true);
    index->set("c-png", "old");
    startWithIndex(index);
    LoaderSavingManager::updateVersionToMD5({{"a.png", "m1"}, {"b.png", "m2"}, {"c.png", "m3"}, {"", "m4"}});
    EXPECT_EQ(LoaderSavingManager::index()->get("a-png").toString(), "m1");
    EXPECT_EQ(LoaderSavingManager::index()->get("b-png").toString(), "m2");
    EXPECT_EQ(LoaderSavingManager::index()->get("c-png").toString(), "old");
}

// OPEN_SHARED gates both reading and queuing without touching what is stored: once it is true
// again, the old copy is served.
TEST_F(SavingManager, SwitchedOffStoreNeitherAnswersNorTakes) {
    auto index = std::make_shared<rt::ValueMap>();
    index->set("a-png", "m");
    backend->getLocal("a-png", "/")->setData("data", bytesOf("x"));
    startWithIndex(index);
    LoaderSavingManager::OPEN_SHARED = false;
    EXPECT_EQ(LoaderSavingManager::loadCachedFile("a.png", "m"), nullptr);
    LoaderSavingManager::cacheFile("b.png", bytesOf("y"), "m");
    EXPECT_EQ(LoaderSavingManager::pendingCount(), 0u);
    LoaderSavingManager::OPEN_SHARED = true;
    EXPECT_EQ(LoaderSavingManager::loadCachedFile("a.png", "m")->toString(), "x");
}

// Two runs over one directory: what the first saved must be found by the second with nothing
// carried over in memory.
TEST(SavingManagerOnDisk, FilesSurviveARestartInTheRuntimeStores) {
    rt::test::TestRuntime disk; // holds the storage directory both runs use
    const auto dir = disk.storage();
    // Held by pointer so that the first run can be ended in the middle of the test.
    auto run = std::make_unique<rt::test::TestRuntime>();
    rt::AppDirectories::instance().setStorage(dir);
    // Belongs to the first run and must not be used after run.reset().
    auto& loop = run->loop();
    loader::KeyValueBackend::setCurrent(nullptr); // the runtime's stores

    // First run: no index yet; files are accepted once a flush of the index succeeded.
    LoaderSavingManager::setup();
    // Opens the store for files; a result of 2 means that the new index was written.
    EXPECT_EQ(LoaderSavingManager::checkCloseShardObject(), 2);
    LoaderSavingManager::cacheFile("http://h/res/a.png?v=1", bytesOf("stored bytes"), "m1");
    LoaderSavingManager::saveFilesToLocal();
    // Gives the loop 200 ms of frames in which to write the file and its index entry.
    loop.advance(200);
    EXPECT_FALSE(LoaderSavingManager::saving());

    // Second run reads the index and the file back from disk.
    run.reset(); // the first run ends before the second begins
    run = std::make_unique<rt::test::TestRuntime>();
    // Repeated for the second runtime, which must also be pointed at the common directory before
    // setup() reads the index.
    rt::AppDirectories::instance().setStorage(dir);
    LoaderSavingManager::setup();
    // True without another checkCloseShardObject(), because setup() found an index from the run
    // before.
    EXPECT_TRUE(LoaderSavingManager::cacheAble());
    auto hit = LoaderSavingManager::loadCachedFile("http://h/res/a.png", "m1");
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->toString(), "stored bytes");
    EXPECT_EQ(LoaderSavingManager::loadCachedFile("http://h/res/a.png", "m2"), nullptr);
}

// The index file may be changed by another process while this one holds its own copy in memory.
// Saving must join the two and still leave out what was forgotten here.
TEST(SavingManagerOnDisk, AnotherProcessesEntriesAreKeptAndForgottenOnesStayForgotten) {
    rt::test::TestRuntime runtime;
    const auto dir = runtime.storage();
    auto& loop = runtime.loop();
    loader::KeyValueBackend::setCurrent(nullptr); // the runtime's stores
    // The file behind the store "5tarn/files", opened directly so that the test can act as the
    // other process.
    const auto indexFile = dir / "#kvstore" / "5tarn" / "files.kv";
    {
        // Both processes start from one stored index.
        rt::KeyValueStore first("5tarn/files", "/", indexFile);
        auto index = std::make_shared<rt::ValueMap>();
        index->set("stale-png", "m-old");
        first.data()->set("data", index);
        // Written out before setup(), which finds an index on disk and therefore accepts files at
        // once.
        first.flush();
    }
    LoaderSavingManager::setup();
    ASSERT_TRUE(LoaderSavingManager::cacheAble());
    {
        // The other process stores 150 files of its own meanwhile.
        rt::KeyValueStore other("5tarn/files", "/", indexFile);
        // Read from disk, so this index still lists stale-png, and the flush below writes it out
        // again along with the 150 new entries.
        auto index = other.data()->get("data").mapValue();
        for (int i = 0; i < 150; ++i)
            index->set("other-" + std::to_string(i) + "-png", "m");
        other.flush();
    }
    EXPECT_EQ(LoaderSavingManager::loadCachedFile("stale.png", "m-new"), nullptr); // forgotten here
    LoaderSavingManager::cacheFile("http://h/ours.png", bytesOf("ours"), "m1");
    LoaderSavingManager::saveFilesToLocal();
    loop.advance(200);
    EXPECT_FALSE(LoaderSavingManager::saving());

    // A new store object reads the file itself, so the checks see what reached the disk and not
    // the manager's memory.
    rt::KeyValueStore reread("5tarn/files", "/", indexFile);
    auto stored = reread.data()->get("data").mapValue();
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->has("ours-png"));
    EXPECT_TRUE(stored->has("other-0-png"));
    EXPECT_TRUE(stored->has("other-149-png"));
    // The other process had written this entry back, so a plain union of both indexes would revive
    // it; the removal has to be remembered until the save.
    EXPECT_FALSE(stored->has("stale-png"));
}
