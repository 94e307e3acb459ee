/*
 * Pins down the rules of the load queue: which request starts next, which ones share a fetch, what
 * is retried, stored or remembered as missing, and what clearing removes. Each test issues loads,
 * answers their fetches by hand and compares the order of addresses or of log entries. Because an
 * answer runs the completion calls and starts the next load before it returns, most tests need no
 * loop. Many begin by filling the eight ordinary lanes, since ordering and sharing only show among
 * requests that have to wait.
 */
#include "loader/data/LoaderPriority.h"
#include "loader/tests/fake_net.h"
#include "runtime/util/zlib.h"
#include "game-loader/Framework.h"

using fakenet::QueueTest;
using loader::LoaderInfo;
using loader::LoaderManagerII;
using Log = std::vector<std::string>;

namespace {

// Occupies the eight ordinary lanes with "busyN.bin".
void fillLanes(QueueTest& t, LoaderManagerII& q, Log& log, rt::Value cb) {
    // Priority 8 is an ordinary one, so all eight start at once and the next ordinary request has
    // to wait until one of them is answered.
    for (int i = 0; i < 8; ++i)
        q.load("busy" + std::to_string(i) + ".bin", LoaderInfo::BYTE_LOADER, 8, cb);
}

} // namespace

class LoadQueue : public QueueTest {};

// high.bin has the same priority as a, b and c, and goes first only because it was requested last.
// low.bin was requested after c.bin but has priority 4, so it starts after all the requests at 8.
TEST_F(LoadQueue, EqualPrioritiesStartNewestFirstUnderBusyLanes) {
    Log log;
    auto cb = recorder(log, "x");
    fillLanes(*this, queue(), log, cb);
    EXPECT_EQ(net->openFetches().size(), 8u);
    for (const char* n : {"a.bin", "b.bin", "c.bin"})
        queue().load(n, LoaderInfo::BYTE_LOADER, 8, cb);
    queue().load("low.bin", LoaderInfo::BYTE_LOADER, 4, cb);
    queue().load("high.bin", LoaderInfo::BYTE_LOADER, 8, cb);
    EXPECT_EQ(net->openFetches().size(), 8u);
    std::vector<std::string> started;
    for (int i = 0; i < 5; ++i) {
        // Each answer frees one lane and the next load starts within that call, so the last
        // recorded fetch is the one it let in.
        net->complete(site("busy" + std::to_string(i) + ".bin"), "x");
        started.push_back(net->fetches.back()->url);
    }
    EXPECT_EQ(started, (std::vector<std::string>{site("high.bin"), site("c.bin"), site("b.bin"),
                                                 site("a.bin"), site("low.bin")}));
}

// Priority 0 is the immediate lane, which runs one load at a time. While one is running or waiting
// there, no ordinary load may start, even with ordinary lanes free.
TEST_F(LoadQueue, ImmediateLaneHoldsBackOrdinaryStarts) {
    Log log;
    queue().load("ord1.bin", LoaderInfo::BYTE_LOADER, 8, recorder(log, "ord1"));
    queue().load("imd1.bin", LoaderInfo::BYTE_LOADER, 0, recorder(log, "imd1"));
    queue().load("imd2.bin", LoaderInfo::BYTE_LOADER, 0, recorder(log, "imd2"));
    queue().load("ord2.bin", LoaderInfo::BYTE_LOADER, 8, recorder(log, "ord2"));
    // Only the load that started before the immediate one runs beside it.
    EXPECT_EQ(net->openUrls(), (std::vector<std::string>{site("ord1.bin"), site("imd1.bin")}));
    // Finishing ord1 lets nothing in: imd2 waits for imd1, and ord2 waits for both.
    net->complete(site("ord1.bin"), "1");
    EXPECT_EQ(log, (Log{"ord1:1"}));
    EXPECT_EQ(net->openUrls(), (std::vector<std::string>{site("imd1.bin")}));
    net->complete(site("imd1.bin"), "2");
    EXPECT_EQ(net->openUrls(), (std::vector<std::string>{site("imd2.bin")}));
    // Only when the immediate lane is empty does the ordinary request get its turn.
    net->complete(site("imd2.bin"), "3");
    EXPECT_EQ(net->openUrls(), (std::vector<std::string>{site("ord2.bin")}));
}

// Priorities 9 and 10 hold the queue for themselves. With a 9 in flight only 9 and 10 may start,
// and with a 10 only another 10; even an immediate request (0) has to wait. An ordinary 8 does not
// hold back a 1.
TEST_F(LoadQueue, MonopolisingLoadsHoldBackLowerPriorities) {
    struct Case {
        int inFlight;
        int requested;
        bool starts;
    } cases[] = {{9, 8, false},  {9, 9, true},   {9, 10, true},  {9, 0, false},
                 {10, 9, false}, {10, 0, false}, {10, 10, true}, {8, 1, true}};
    for (const auto& c : cases) {
        gameloader::Framework::current().loadQueue.reset(); // each case on a queue of its own
        // Fetches from the previous case are still open, and an old second.bin would make find
        // succeed for the wrong reason.
        net->fetches.clear();
        queue().load("first.bin", LoaderInfo::BYTE_LOADER, c.inFlight, {});
        queue().load("second.bin", LoaderInfo::BYTE_LOADER, c.requested, {});
        EXPECT_EQ(net->find(site("second.bin")) != nullptr, c.starts)
            << c.inFlight << " in flight, " << c.requested << " requested";
    }
}

// Both spellings are one address once it is lower-cased and its query dropped, so a single fetch
// serves them.
TEST_F(LoadQueue, WaitingRequestsOfOneAddressShareOneFetch) {
    Log log;
    auto cb = recorder(log, "busy");
    fillLanes(*this, queue(), log, cb);
    rt::Value first, second;
    // Keeps the value itself and not its text, so that the test can check that both requesters
    // received the same object.
    auto keep = [&](rt::Value& slot) {
        return LoaderManagerII::completeCall(
            [&slot](const loader::LoaderInfoPtr&, const rt::Value& c) { slot = c; });
    };
    queue().load("Shared.BIN", LoaderInfo::BYTE_LOADER, 8, keep(first));
    queue().load("shared.bin?x=1", LoaderInfo::BYTE_LOADER, 8, keep(second));
    net->complete(site("busy0.bin"), "x");
    EXPECT_EQ(net->countFor(site("shared.bin")), 1u);
    net->complete(site("shared.bin"), "body");
    ASSERT_TRUE(first.bytes());
    // Requesters served by one fetch share one byte array, not copies, so a change made by one is
    // seen by the other.
    EXPECT_TRUE(first.strictEquals(second));
    EXPECT_EQ(net->countFor(site("shared.bin")), 1u);
    // The second request was taken off the waiting list when the first was answered; left there,
    // it would start a fetch of its own.
    EXPECT_EQ(queue().waitingCount(), 0u);
}

// Unlike byte loads, compressed text is not shared between requesters. The newer request, b,
// starts first and gets "hello"; a then makes its own fetch and is answered separately.
TEST_F(LoadQueue, CompressedTextRequestsAreFetchedSeparately) {
    Log log;
    auto cb = recorder(log, "busy");
    fillLanes(*this, queue(), log, cb);
    queue().load("t.dat", LoaderInfo::COMPRESS_TEXT_LOADER, 8, recorder(log, "a"));
    queue().load("t.dat", LoaderInfo::COMPRESS_TEXT_LOADER, 8, recorder(log, "b"));
    net->complete(site("busy0.bin"), "x");
    auto z = rt::zlibCompress(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("hello"), 5));
    net->completeBytes(site("t.dat"), std::make_shared<rt::ByteArray>(z));
    // The other one was not served by that load: it starts a fetch of its own.
    EXPECT_EQ(log.back(), "b:hello");
    EXPECT_EQ(net->countFor(site("t.dat")), 2u);
    // Data that cannot be unpacked still completes, only without content.
    net->complete(site("t.dat"), "not zlib");
    EXPECT_EQ(log.back(), "a:none");
}

// Shows which variables reach the network. A plain address keeps the caller's own, a text load
// without any gets a random rnd, a byte load without any sends an empty set, and an MD5-named
// address gets its version in place of the caller's.
TEST_F(LoadQueue, VariablesRule) {
    using ui::ComponentSetting;
    ComponentSetting::md5Dic[ComponentSetting::versionKey("ui/hero.png")] =
        std::make_shared<ui::FileVo>("1a2b3c4d", 0);
    // Versions are looked up by MD5 name, not by address; this value becomes ver=77 below.
    queue().verFiles->set("1a2b3c4d", "77");

    auto vars = std::make_shared<rt::HttpVariables>();
    vars->setVariable("rnd", 5);
    queue().load("Assets/UI.PNG?x=1", LoaderInfo::BYTE_LOADER, 8, {}, {}, {}, {}, vars);
    queue().load("plain.txt", LoaderInfo::COMPRESS_TEXT_LOADER, 8, {});
    queue().load("plain.bin", LoaderInfo::BYTE_LOADER, 8, {});
    auto other = std::make_shared<rt::HttpVariables>();
    other->setVariable("a", 1);
    queue().load("http://cdn.test/resource/UI/hero.png", LoaderInfo::BYTE_LOADER, 8, {}, {}, {}, {}, other);

    auto f1 = net->find(site("assets/ui.png"));
    ASSERT_TRUE(f1);
    EXPECT_EQ(f1->variables, "rnd=5");
    auto f2 = net->find(site("plain.txt"));
    ASSERT_TRUE(f2);
    // The number is a random fraction below 1, which prints as plain 0 in the rare case that it is
    // zero.
    EXPECT_TRUE(f2->variables.starts_with("rnd=0.") || f2->variables == "rnd=0") << f2->variables;
    // Empty text means that a variables object was passed with nothing in it. A fetch given no
    // object at all would be recorded as "-".
    EXPECT_EQ(net->find(site("plain.bin"))->variables, "");
    auto f4 = net->find("http://cdn.test/resource/ui/hero_1a2b3c4d.png");
    ASSERT_TRUE(f4);
    // The caller's a=1 is gone: for an MD5-named file the version is the only variable sent.
    EXPECT_EQ(f4->variables, "ver=77");
    EXPECT_EQ(queue().getMd5PathByUrl("http://cdn.test/resource/ui/hero.png"),
              "http://cdn.test/resource/ui/hero_1a2b3c4d.png");
}

// A request is tried four times in all. Only the first attempt uses the caller's method and
// variables; the retries are plain GETs without any. Both calls come once, after the last attempt.
TEST_F(LoadQueue, FourAttemptsOn404ThenTheFailureCallBeforeAnEmptyCompletion) {
    Log log;
    auto vars = std::make_shared<rt::HttpVariables>();
    vars->setVariable("user", "u");
    auto err = LoaderManagerII::completeCall([&](const loader::LoaderInfoPtr& i, const rt::Value& c) {
        log.push_back(std::string("error:") + (c.isNullish() ? "none" : "some"));
    });
    queue().load("Missing.bin", LoaderInfo::BYTE_LOADER, 8, recorder(log, "done"), {}, err, {}, vars, "POST");
    for (int attempt = 0; attempt < 4; ++attempt) {
        auto f = net->find(site("missing.bin"));
        ASSERT_TRUE(f) << attempt;
        if (attempt == 0) {
            EXPECT_EQ(f->method, "POST");
            EXPECT_EQ(f->variables, "user=u");
        } else {
            EXPECT_EQ(f->method, "GET");
            EXPECT_EQ(f->variables, "-");
        }
        // The next attempt is opened within this call, so find at the top of the loop already sees
        // the new fetch.
        net->status(site("missing.bin"), 404);
    }
    EXPECT_EQ(net->countFor(site("missing.bin")), 4u);
    EXPECT_TRUE(net->openFetches().empty());
    EXPECT_EQ(log, (Log{"error:none", "done:none"}));
    // Remembered in lower case, so the differently spelled request below meets the same entry.
    EXPECT_TRUE(queue().notExist->has("missing.bin"));

    // A plain address that failed is answered inside load, without the failure call.
    log.clear();
    queue().load("missing.BIN", LoaderInfo::BYTE_LOADER, 8, recorder(log, "again"), {}, err);
    EXPECT_EQ(log, (Log{"again:none"}));
    EXPECT_EQ(net->countFor(site("missing.bin")), 4u);
}

// The failed address is remembered here as well, but for an MD5-named file the entry does not
// block a new request: after four failures the second load makes a fifth fetch.
TEST_F(LoadQueue, AnMd5NamedAddressThatFailedIsFetchedAgain) {
    using ui::ComponentSetting;
    ComponentSetting::md5Dic[ComponentSetting::versionKey("a.png")] = std::make_shared<ui::FileVo>("m1", 0);
    Log log;
    const std::string address = "http://cdn.test/resource/a.png";
    queue().load(address, LoaderInfo::BYTE_LOADER, 8, recorder(log, "1"));
    for (int i = 0; i < 4; ++i)
        net->fail("http://cdn.test/resource/a_m1.png");
    EXPECT_TRUE(queue().notExist->has("http://cdn.test/resource/a_m1.png"));
    queue().load(address, LoaderInfo::BYTE_LOADER, 8, recorder(log, "2"));
    EXPECT_EQ(net->countFor("http://cdn.test/resource/a_m1.png"), 5u);
}

// The first load brings the file in over the network; the count of 1 at the end shows that neither
// later request went out again.
TEST_F(LoadQueue, StoredFilesAnswerWithoutTheNetwork) {
    Log log;
    queue().load("stored.bin", LoaderInfo::BYTE_LOADER, 8, recorder(log, "1"));
    net->complete(site("stored.bin"), "kept");
    EXPECT_TRUE(queue().isLoaded("stored.bin"));
    EXPECT_TRUE(loader::LoaderSavingManager::checkIsCached("stored.bin"));
    // Answered inside load.
    queue().load("stored.bin", LoaderInfo::BYTE_LOADER, 8, recorder(log, "2"));
    // With reload: not answered inside load, but its start attempt serves the copy.
    queue().load("stored.bin", LoaderInfo::BYTE_LOADER, 8, recorder(log, "3"), {}, {}, {}, nullptr, "GET",
                 true);
    EXPECT_EQ(log, (Log{"1:kept", "2:kept", "3:kept"}));
    EXPECT_EQ(net->countFor(site("stored.bin")), 1u);

    // Version tables and text are never stored.
    queue().load("code_md5.dat", LoaderInfo::BYTE_LOADER, 8, {});
    net->complete(site("code_md5.dat"), "table");
    queue().load("x.txt", LoaderInfo::UN_COMPRESS_TEXT_LOADER, 8, {});
    net->complete(site("x.txt"), "text");
    queue().load("m/1.maps", LoaderInfo::BYTE_LOADER, 8, {});
    net->complete(site("m/1.maps"), "map");
    EXPECT_FALSE(loader::LoaderSavingManager::checkIsCached("code_md5.dat"));
    EXPECT_FALSE(loader::LoaderSavingManager::checkIsCached("x.txt"));
    EXPECT_FALSE(loader::LoaderSavingManager::checkIsCached("m/1.maps"));
}

// Module requests for one address share a fetch, and the address is listed once. The bytes are not
// a module, so both requesters complete without content, the newer one first.
TEST_F(LoadQueue, ModuleRequestsShareOneFetchAndAreRememberedOnce) {
    Log log;
    fillLanes(*this, queue(), log, recorder(log, "busy"));
    queue().load("mod.vmod", LoaderInfo::MODULE_LOADER, 8, recorder(log, "a"));
    queue().load("mod.vmod", LoaderInfo::MODULE_LOADER, 8, recorder(log, "b"));
    net->complete(site("busy0.bin"), "x");
    net->complete(site("mod.vmod"), "not a module");
    // The failed module reports through the loop and not within the answer, so the loop has to
    // move on before the log is read.
    loop.advance(1);
    EXPECT_EQ(net->countFor(site("mod.vmod")), 1u);
    // busy0's own entry is ahead of these in the log, so only the last two are compared.
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()), (Log{"b:none", "a:none"}));
    EXPECT_EQ(queue().moduleList(), (std::vector<std::string>{"mod.vmod"}));
    // A module whose completion ran is answered at once, even with no content.
    queue().load("mod.vmod", LoaderInfo::MODULE_LOADER, 8, recorder(log, "c"));
    EXPECT_EQ(log.back(), "c:none");
    EXPECT_EQ(net->countFor(site("mod.vmod")), 1u);
}

// Four requests wait behind full lanes. Clearing drops busy3 (8) and drop (5) but leaves keep1,
// which has priority 1, and keep2, which was requested as not clearable, so two remain.
TEST_F(LoadQueue, ClearingOperations) {
    Log log;
    fillLanes(*this, queue(), log, recorder(log, "busy"));
    auto cb = recorder(log, "w");
    queue().load("busy3.bin", LoaderInfo::BYTE_LOADER, 8, cb); // waits for the address in flight
    queue().load("keep1.bin", LoaderInfo::BYTE_LOADER, 1, cb);
    // The last argument marks the request as one that removeCanClearList must leave alone.
    queue().load("keep2.bin", LoaderInfo::BYTE_LOADER, 8, cb, {}, {}, {}, nullptr, "GET", false, false);
    queue().load("drop.bin", LoaderInfo::BYTE_LOADER, 5, cb);
    EXPECT_TRUE(queue().hasPrority(5));
    queue().removeCanClearList();
    EXPECT_FALSE(queue().hasPrority(5));
    EXPECT_TRUE(queue().hasPrority(1));
    EXPECT_EQ(queue().waitingCount(), 2u);
    // The address of the last dropped request is busy3.bin: its load in flight keeps
    // running but no longer calls back.
    net->complete(site("busy3.bin"), "x");
    // The completion call of the load in flight was dropped along with the waiting request for its
    // address, yet the bytes are still stored.
    EXPECT_TRUE(std::find(log.begin(), log.end(), "busy:x") == log.end());
    EXPECT_TRUE(loader::LoaderSavingManager::checkIsCached("busy3.bin"));

    queue().clearLoaderInfoBypriority(1);
    EXPECT_FALSE(queue().hasPrority(1));

    // A requester forgotten while its load is in flight is not called back; the bytes
    // are still stored.
    auto mine = recorder(log, "mine");
    queue().load("mine.bin", LoaderInfo::BYTE_LOADER, 8, mine);
    net->complete(site("busy4.bin"), "x"); // frees a lane: keep2 starts, then mine
    net->complete(site("busy5.bin"), "x");
    ASSERT_TRUE(net->find(site("mine.bin")));
    // The requester is recognised by its completion value, so it has to be the very one given to
    // load; a second recorder with the same name would not match.
    queue().clearLoaderInfoByCompleteFunction(mine);
    net->complete(site("mine.bin"), "bytes");
    EXPECT_TRUE(std::find(log.begin(), log.end(), "mine:bytes") == log.end());
    EXPECT_TRUE(loader::LoaderSavingManager::checkIsCached("mine.bin"));
}

// The completion call asks for another load and then throws. The error goes to the root error
// scope and not to the code that answered the fetch, and b.bin, queued just before the throw,
// still runs to its end.
TEST_F(LoadQueue, ACallBackMayLoadAgainAndAThrowingOneDoesNotStopTheQueue) {
    Log log;
    auto second = recorder(log, "second");
    auto first = LoaderManagerII::completeCall([&](const loader::LoaderInfoPtr&, const rt::Value& c) {
        log.push_back("first");
        queue().load("b.bin", LoaderInfo::BYTE_LOADER, 8, second);
        throw rt::Error("requester fault");
    });
    int uncaught = 0;
    // Counts the error at the root scope. The listener refers to a local variable, so it is
    // removed before the test returns.
    auto id = rt::ErrorScope::root()->addListener([&](rt::UncaughtErrorEvent&) { ++uncaught; });
    queue().load("a.bin", LoaderInfo::BYTE_LOADER, 8, first);
    net->complete(site("a.bin"), "1");
    net->complete(site("b.bin"), "2");
    rt::ErrorScope::root()->removeListener(id);
    EXPECT_EQ(log, (Log{"first", "second:2"}));
    EXPECT_EQ(uncaught, 1);
}

// The loaded and total amounts are written to the request's info before the progress call runs, so
// the call reads them from there: 10 of 40.
TEST_F(LoadQueue, ProgressReachesTheRequester) {
    std::vector<double> seen;
    auto progress = LoaderManagerII::progressCall([&](const loader::LoaderInfoPtr& i) {
        seen.push_back(i->bytesLoaded);
        seen.push_back(i->bytesTotal);
    });
    queue().load("p.bin", LoaderInfo::BYTE_LOADER, 8, {}, progress);
    auto f = net->find(site("p.bin"));
    f->handlers.progress(10, 40);
    EXPECT_EQ(seen, (std::vector<double>{10, 40}));
}
