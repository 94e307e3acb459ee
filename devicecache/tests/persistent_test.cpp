/*
 * Tests the persistent copies: how they are downloaded and checked, how the site's template is
 * revalidated, and how copies are dropped again. A mapping of an MD5-named path puts it in a
 * queue, and the cache fetches it itself once the loader has been idle; askAndWait() takes a path
 * through these steps and answer() shows the outcome. The later tests start from copies written
 * into storage, mark them as served by mapping them, and then call for a repair or a refusal.
 * Restarts are made with VuskPack::forget() where the storage has to survive, and with freshRun()
 * where it must not.
 */
#include "cache_fixture.h"

#include "runtime/backend/headless/headless_stage.h"
#include "runtime/display/stage.h"
#include "runtime/display/sprite.h"
#include "runtime/events/error_scope.h"
#include "runtime/util/zlib.h"

#include <zlib.h>

using namespace devicecache;
using namespace devicecache::test;

namespace {

// With the list answered by 404 no listed file is downloaded ahead, so what arrives on the device
// comes through the persistent queue.
struct Persistent : CacheTest {
    void SetUp() override {
        CacheTest::SetUp();
        server.route("/client/harita-listesi.txt", {.status = 404});
    }
    // The loader asks for the file once; the cache fetches it again when idle.
    void askAndWait(const std::string& r) {
        VuskPack::map(base() + "/resource/" + r);
        // The request count belongs to the condition because an empty queue with nothing running
        // also holds when the path was never queued. In that case the wait runs into its time
        // limit.
        runUntil([&] { return state().kQueue.empty() && state().kRunning == 0 && requestsFor("/resource/" + r) > 0; });
        settle();
    }
    // Not a plain query: the mapping records a served copy and may queue a path that has none.
    std::string answer(const std::string& r) { return VuskPack::map(base() + "/resource/" + r); }
};

std::string bigText(size_t n, char c) {
    return std::string(n, c);
}

// A gzip member of the text, as a server that compresses its answers sends it.
std::string gzip(const std::string& text) {
    std::span<const std::uint8_t> in(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    // The length is given because the header contains zero bytes; without it the string would end
    // at the first one.
    std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    auto deflated = rt::deflateRaw(in);
    out.append(deflated.begin(), deflated.end());
    auto le32 = [&](std::uint32_t v) {
        // Lowest byte first, as gzip wants it: 4000 is 0x0fa0 and goes out as a0 0f 00 00.
        for (int i = 0; i < 4; ++i)
            out.push_back(char((v >> (8 * i)) & 0xff));
    };
    // The trailer describes the text before compression: its checksum, then its length.
    le32(std::uint32_t(crc32(0, in.data(), uInt(in.size()))));
    le32(std::uint32_t(text.size()));
    return out;
}

} // namespace

// Sends the same path through five kinds of answer. Only a complete body whose digest fits the
// name may be stored, and the log line tells which check turned the others away.
TEST_F(Persistent, DownloadsAreTestedBeforeTheyAreStored) {
    const std::string body(4000, 'q');
    struct Case {
        const char* name;
        rt::test::ScriptedResponse response;
        bool stored;
        std::string line;
    };
    const std::string r = md5Named("ui/k", body);
    // The wrong content has the same 4000 bytes as the right one, so only the digest can tell them
    // apart. The cut one announces 5000 bytes and delivers 4000.
    const std::vector<Case> cases = {
        {"whole", {.body = body}, true, ""},
        {"cut short by the connection", {.body = body, .contentLength = 5000}, false,
         "download cut short, not saved: " + r + " (4000 of 5000 bytes)"},
        // The announced length is that of the compressed body, not of what it inflates to.
        {"encoded", {.headers = {{"Content-Encoding", "gzip"}}, .body = gzip(body)}, true, ""},
        {"wrong content", {.body = std::string(4000, 'w')}, false,
         "download does not match its name, not saved: " + r + " (4000 bytes)"},
        {"missing", {.status = 404}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the storage, so a copy stored by an earlier case cannot answer for this one.
        freshRun();
        server.route("/resource/" + r, c.response);
        server.clearRequests();
        start();
        settle();
        askAndWait(r);
        EXPECT_EQ(answer(r) == "app-storage:/harita/kalici/" + r, c.stored) << logText();
        if (!c.line.empty()) {
            EXPECT_TRUE(logged("VuskPack: " + c.line)) << logText();
        }
        if (c.stored) {
            EXPECT_EQ(readFile(storage("harita/kalici/" + r)), body);
            // The size in the index is that of the stored text, 4000, for the compressed answer
            // too. Exactly one line means the file was recorded once.
            EXPECT_EQ(readFile(storage("harita/kalici/index.txt")), r + "\t4000\n");
        }
    }
    // The 404 of the last case: answered locally as missing until the run ends.
    EXPECT_EQ(answer(r), "app-storage:/harita/kalici/__yok__");
    auto sent = server.requests();
    ASSERT_FALSE(sent.empty());
    // The requests were cleared when the last case began, and the queued download came after those
    // of the start, so the last entry is the cache's own fetch. The header keeps HTTP caches on
    // the way from answering without asking the site.
    EXPECT_EQ(sent.back().header("Cache-Control"), "no-cache");
}

// Seven files are more than KALICI_PARALLEL (3) allows at once, so some have to wait for a free
// place.
TEST_F(Persistent, WaitsWhileTheLoaderIsBusyAndKeepsThreeInFlight) {
    std::vector<std::string> paths;
    for (int i = 0; i < 7; ++i) {
        std::string body = "file " + std::to_string(i);
        paths.push_back(md5Named("p/f" + std::to_string(i), body));
        // The delay keeps the downloads from ending at once, so that they overlap.
        server.route("/resource/" + paths.back(), {.body = body, .delayMs = 200});
    }
    start();
    settle();
    for (const auto& p : paths)
        VuskPack::map(base() + "/resource/" + p);
    // 2500 ms is still short of IDLE_MS (3000) and nothing may run; the 1000 ms that follow go
    // past it.
    loop.advance(2500);
    EXPECT_EQ(state().kRunning, 0);
    loop.advance(1000);
    EXPECT_EQ(state().kRunning, VuskPack::KALICI_PARALLEL);
    ASSERT_TRUE(runUntil([&] { return state().kQueue.empty() && state().kRunning == 0; }));
    for (const auto& p : paths)
        EXPECT_EQ(answer(p), "app-storage:/harita/kalici/" + p);
}

// The site's template: its length (four bytes, big-endian), then the document.
std::string templateBody(const std::string& doc, std::int64_t declared = -1) {
    // Without a declared length the prefix is the true one; a test gives another to make the
    // prefix and the document disagree.
    std::uint32_t n = std::uint32_t(declared < 0 ? std::int64_t(doc.size()) : declared);
    // Highest byte first: 5000 is 0x1388 and becomes 00 00 13 88. The braces build the string from
    // four characters, so zero bytes are kept.
    std::string out{char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    return out + doc;
}

// Each case shows whether the template may be served from the device after the start. The document
// has 2023 bytes and 2027 with its prefix, the size named in the log lines.
TEST_F(Persistent, TemplateIsRevalidatedByItsTag) {
    const std::string doc = "<Templates>" + bigText(2000, 'x') + "</Templates>";
    const std::string xml = templateBody(doc);
    // The prefix is right, 2000, so this body gets past the length check and fails only when it is
    // parsed.
    const std::string garbage = templateBody(bigText(2000, '<'));
    struct Case {
        const char* name;
        std::string storedBefore;
        rt::test::ScriptedResponse response;
        bool local;
        std::string line;
    };
    // The refused answers each miss something: enough bytes, a tag to revalidate with, the
    // announced length, a document that parses, or a prefix that fits. In the two 304 cases the
    // stored copy decides, and only the good one may be served.
    const std::vector<Case> cases = {
        {"new copy", "", {.headers = {{"ETag", "\"v1\""}}, .body = xml}, true,
         "tempinfos.xml changed: new copy stored (" + std::to_string(xml.size()) + " bytes)"},
        {"unchanged", xml, {.status = 304, .headers = {{"ETag", "\"v1\""}}}, true,
         "tempinfos.xml unchanged: served from the device"},
        {"too small", "", {.headers = {{"ETag", "\"v1\""}}, .body = bigText(900, 'x')}, false, ""},
        {"no tag", "", {.body = xml}, false, ""},
        {"cut short", "", {.headers = {{"ETag", "\"v1\""}}, .body = xml, .contentLength = 3000}, false,
         "tempinfos.xml cut short, not stored (" + std::to_string(xml.size()) + " of 3000)"},
        {"not a document", "", {.headers = {{"ETag", "\"v1\""}}, .body = garbage}, false,
         "tempinfos.xml does not parse, not stored"},
        {"shorter than its prefix", "", {.headers = {{"ETag", "\"v1\""}}, .body = templateBody(doc, 5000)}, false,
         "tempinfos.xml length prefix 5000 of " + std::to_string(doc.size()) + " bytes, not stored"},
        // A bad copy kept by an older run is not revalidated: the site sends it anew.
        {"bad stored copy", garbage, {.status = 304, .headers = {{"ETag", "\"v1\""}}}, false,
         "stored tempinfos.xml does not parse: fetched again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshRun();
        // Copy and tag are written together, because the tag is what the conditional request sends
        // for the copy.
        if (!c.storedBefore.empty()) {
            writeFile(storage("harita/kalici/xml/tempinfos.xml"), c.storedBefore);
            writeFile(storage("harita/kalici/xml/tempinfos.etag"), "\"v1\"\n");
        }
        server.route("/xml/tempinfos.xml", c.response);
        server.clearRequests();
        start();
        settle();
        // settle() watches requests only, so the steps that follow an answer get a little virtual
        // time as well.
        loop.advance(10);
        EXPECT_EQ(state().tempLocal, c.local) << logText();
        if (!c.line.empty()) {
            EXPECT_TRUE(logged("VuskPack: " + c.line)) << logText();
        }
        auto reqs = server.requests();
        for (const auto& q : reqs)
            if (q.path == "/xml/tempinfos.xml") {
                // Only a stored copy that is good may send its tag. With the tag of a bad one the
                // site could answer 304 and the bad copy would stay, so there the header has to be
                // empty.
                EXPECT_EQ(q.header("If-None-Match"), c.storedBefore == xml ? "\"v1\"" : "");
            }
        if (c.local) {
            EXPECT_EQ(readFile(storage("harita/kalici/xml/tempinfos.xml")), xml);
            // The tag with its quotes is four characters long; a line end may follow it in the
            // file.
            EXPECT_EQ(readFile(storage("harita/kalici/xml/tempinfos.etag")).substr(0, 4), "\"v1\"");
        }
    }
}

// A repair needs copies served in this run and is allowed once in a day of virtual time.
TEST_F(Persistent, RepairDeletesServedCopiesOncePerDay) {
    std::vector<std::string> paths;
    for (int i = 0; i < 2; ++i) {
        std::string body = "code " + std::to_string(i);
        paths.push_back(md5Named("code/m" + std::to_string(i), body, ".dat"));
        writeFile(storage("harita/kalici/" + paths.back()), body);
        std::ofstream(storage("harita/kalici/index.txt"), std::ios::app) << paths.back() << "\t" << body.size() << "\n";
    }
    start();
    settle();
    // Nothing served yet: no repair.
    EXPECT_FALSE(VuskPack::onar());
    // Mapping marks both copies as served. That is what the repair goes by, and where its "2 of 2"
    // comes from.
    for (const auto& p : paths)
        ASSERT_EQ(answer(p), "app-storage:/harita/kalici/" + p);
    auto result = VuskPack::onar();
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, "2 of 2 used kalici copies deleted");
    EXPECT_TRUE(logged("VuskPack: repair: 2 of 2 used kalici copies deleted"));
    EXPECT_FALSE(fs::exists(storage("harita/kalici/" + paths[0])));
    // Switched off: nothing but the template is served any more.
    EXPECT_EQ(answer(paths[0]), base() + "/resource/" + paths[0]);
    // A restart within a day does not repair again.
    VuskPack::forget();
    // The same text as in the first round of the loop above, so its digest fits the name in
    // paths[0] again.
    std::string body = "code 0";
    writeFile(storage("harita/kalici/" + paths[0]), body);
    std::ofstream(storage("harita/kalici/index.txt"), std::ios::app) << paths[0] << "\t" << body.size() << "\n";
    start();
    settle();
    ASSERT_EQ(answer(paths[0]), "app-storage:/harita/kalici/" + paths[0]);
    // A copy has been served in this run, so it is the earlier repair that stands in the way. The
    // storage was kept over the restart for this reason.
    EXPECT_FALSE(VuskPack::onar());
    // One day in milliseconds and a second more. The copy mapped above still counts as served, so
    // the repair now has something to delete.
    loop.advance(86400000 + 1000);
    EXPECT_TRUE(VuskPack::onar());
}

// Follows an uncaught error from the event handler to its effects: the served copy is deleted, the
// cache switched off, one report sent and one notice put on the stage.
TEST_F(Persistent, ReferenceErrorRepairsOnceAndShowsTheNotice) {
    rt::HeadlessStage screen(2000, 1200, 1000, 600);
    rt::Stage& stage = screen.stage();
    stage.setScaleMode("noScale");
    // With "noScale" the stage takes the 2000 pixels of the screen as its width; the size of the
    // notice checked below depends on it.
    ASSERT_EQ(stage.stageWidth(), 2000);
    auto stagePtr = std::static_pointer_cast<rt::Stage>(stage.shared_from_this());
    std::string body = "served code";
    std::string r = md5Named("code/x", body, ".dat");
    writeFile(storage("harita/kalici/" + r), body);
    writeFile(storage("harita/kalici/index.txt"), r + "\t" + std::to_string(body.size()) + "\n");
    server.route("/client-error", {.status = 200});
    start();
    settle();
    state().stage = stagePtr;
    // Calls the cache's handler directly with a made-up event, so no script has to fail.
    auto uncaught = [](const std::string& message, int number) {
        rt::UncaughtErrorEvent e(std::make_shared<rt::ReferenceError>(message, number));
        uncaughtError(e);
    };
    int children = stage.numChildren();
    uncaught("Error #1009: null", 1009);
    // Error 1009 came before any copy was served and must not use up the single repair of the run.
    EXPECT_FALSE(state().repairHandled);
    // The copy has to be served first, since the repair deletes only copies that were used.
    ASSERT_EQ(VuskPack::map(base() + "/resource/" + r), "app-storage:/harita/kalici/" + r);
    uncaught("Error #1065: Variable zeltu.X is not defined.", 1065);
    settle();
    EXPECT_TRUE(state().off);
    EXPECT_FALSE(fs::exists(storage("harita/kalici/" + r)));
    ASSERT_EQ(stage.numChildren(), children + 1);
    auto notice = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(stage.getChildAt(stage.numChildren() - 1));
    ASSERT_TRUE(notice);
    // The second child of the notice is measured, with 3 pixels of tolerance.
    EXPECT_NEAR(notice->getChildAt(1)->width(), 920, 3);
    EXPECT_NEAR(notice->getChildAt(1)->height(), 420, 3);
    // This report reaches the server as a request, although SetUp() has installed a report
    // function.
    size_t sent = requestsFor("/client-error");
    EXPECT_EQ(sent, 1u);
    // The same error once more adds neither a second notice nor a second report.
    uncaught("Error #1065: again", 1065);
    settle();
    EXPECT_EQ(stage.numChildren(), children + 1);
    EXPECT_EQ(requestsFor("/client-error"), sent);
}

TEST_F(Persistent, ARefusedCopyIsDroppedForgottenAndNeverStoredAgainInTheRun) {
    const std::string body(3000, 'm');
    const std::string r = md5Named("2", body);
    server.route("/resource/" + r, {.body = body});
    start();
    settle();
    askAndWait(r);
    ASSERT_EQ(answer(r), "app-storage:/harita/kalici/" + r) << logText();
    // The address carries a query, yet the copy is found and logged under its plain path.
    VuskPack::tazele(base() + "/resource/" + r + "?v=1", true);
    EXPECT_FALSE(fs::exists(storage("harita/kalici/" + r)));
    EXPECT_TRUE(logged("VuskPack: refused code module dropped from the device: " + r)) << logText();
    // The next request goes to the network, and the cache does not fetch it again to keep.
    EXPECT_EQ(answer(r), base() + "/resource/" + r);
    // Far more than IDLE_MS (3000), so the cache would have fetched the file again by now if the
    // mapping above had queued it.
    loop.advance(10000);
    settle();
    EXPECT_FALSE(fs::exists(storage("harita/kalici/" + r)));
    // The next start does not count the dropped copy among the saved files.
    VuskPack::forget();
    // The first start also ran on an empty storage. Without clearing the log, its line could
    // satisfy the check below.
    log.clear();
    start();
    // Checked without settle(): the count has to be logged during start() itself.
    EXPECT_TRUE(logged("VuskPack: device cache: 0 saved files")) << logText();
}

// After a 404 the path is answered with the local __yok__ address, so the loader would not reach
// the network for it again in this run. The reload takes that mark away, and the next answer is
// the site's address.
TEST_F(Persistent, AReloadForgetsThatTheSiteHadNoSuchFile) {
    const std::string r = md5Named("2", "core");
    server.route("/resource/" + r, {.status = 404});
    start();
    settle();
    askAndWait(r);
    ASSERT_EQ(answer(r), "app-storage:/harita/kalici/__yok__");
    // The second argument is false here, unlike for the refused module above: the path is only
    // forgotten and may go to the network again.
    VuskPack::tazele(base() + "/resource/" + r, false);
    EXPECT_EQ(answer(r), base() + "/resource/" + r);
}
