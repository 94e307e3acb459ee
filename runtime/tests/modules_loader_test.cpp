/*
 * Exercises loading of signed code modules through rt::CodeLoader, from the checks on the
 * container to running, failing and unloading the module's code. A Host owns one loader and
 * records its events, while the fixture supplies the trust set-up, a captured runtime log and the
 * bytes of hello.vmod. Events are delivered by the event loop, so a test starts a load, runs the
 * loop through settle() and then reads the record. The shared definition space and the run counter
 * in the environment belong to the process, so tests compare them with values taken beforehand.
 */
#include "runtime/core/definition_space.h"
#include "runtime/core/error.h"
#include "runtime/loop/event_loop.h"
#include "runtime/modules/code_loader.h"
#include "runtime/modules/container.h"
#include "runtime/tests/modules_test_support.h"
#include "runtime/util/zlib.h"
#include "runtime/tests/support/test_runtime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

using rt::Bytes;

// An unset variable counts as 0. Tests take a reading before a load and compare with it
// afterwards, because the count can carry over from one test to the next in the same process.
int helloRuns() {
    const char* v = std::getenv("VORNA_MODTEST_HELLO_RUNS");
    return v ? std::atoi(v) : 0;
}

// A module host with a record of what it reported.
struct Host {
    rt::CodeLoaderPtr loader = std::make_shared<rt::CodeLoader>("test-host");
    std::vector<std::string> events;
    std::string ioText;
    std::vector<std::string> uncaught;
    rt::ListenerGroup listeners;
    // Kept because the destructor needs this id to take the listener off the error scope again.
    uint64_t scopeListener;

    Host() {
        auto info = loader->contentLoaderInfo();
        for (const char* type : {"init", "complete", "unload"})
            listeners += info->addEventListener(type, [this](rt::Event& e) { events.push_back(e.type()); });
        listeners += info->addEventListener("ioError", [this](rt::Event& e) {
            events.push_back(e.type());
            ioText = static_cast<rt::ErrorEvent&>(e).text;
        });
        scopeListener = loader->uncaughtErrorScope()->addListener(
            [this](rt::UncaughtErrorEvent& e) { uncaught.push_back(e.error->message()); });
    }
    // The listener captures this and writes to uncaught, so it is removed while the members still
    // exist; the destructor body runs before they are destroyed.
    ~Host() { loader->uncaughtErrorScope()->removeListener(scopeListener); }

    // Runs the loop until the record holds "complete" or "ioError", and returns false if neither
    // came within the limit. The whole record is searched, so the end of an earlier load would
    // satisfy it at once: use a new Host for each load.
    bool settle() {
        return rt::EventLoop::instance().runUntil(
            [&] {
                return std::find_if(events.begin(), events.end(), [](auto& e) {
                           return e == "complete" || e == "ioError";
                       }) != events.end();
            },
            5000);
    }
    // The default context is built anew for each call, so two hosts loaded this way do not share a
    // child space. A failed ASSERT here returns from load() alone; the calling test goes on to its
    // next statement.
    void load(const Bytes& bytes, rt::LoadContext ctx = rt::LoadContext::childOfShared()) {
        loader->loadBytes(bytes, std::move(ctx));
        ASSERT_TRUE(settle());
    }
};

class ModulesLoader : public ::testing::Test {
protected:
    void SetUp() override {
        // The callback writes into this fixture's log, so TearDown has to unset it before the
        // fixture is destroyed.
        rt::setRuntimeLog([this](const std::string& line) { log.push_back(line); });
    }
    void TearDown() override { rt::setRuntimeLog(nullptr); }
    rt::test::TestRuntime runtime;
    modtest::DevTrust trust;
    std::vector<std::string> log;
    // Read again for each test, since gtest builds a new fixture object every time.
    Bytes hello = modtest::readFile(modtest::testModule("hello.vmod"));
};

TEST_F(ModulesLoader, DevSignedModuleRegistersItsDefinitionsAndBuildsItsDocument) {
    Host host;
    const int runsBefore = helloRuns();
    // Another test loads the same module into the shared space, so the check further down is
    // "unchanged by this load" rather than "absent".
    const bool sharedHadIt = rt::DefinitionSpace::shared().hasDefinition("modtest.hello.Helper");
    auto ctx = rt::LoadContext::childOfShared();
    // Held so that the test can look into the very space the load used, and compare it with the
    // one LoaderInfo reports.
    auto space = ctx.space;
    // This one value is looked for in two places after the load: as a property of the document and
    // in the parameters of its LoaderInfo.
    ctx.parameters.set("user", "alice");
    host.loader->loadBytes(hello, ctx);
    EXPECT_TRUE(host.events.empty()) << "events come from the loop, not from loadBytes";
    ASSERT_TRUE(host.settle());

    EXPECT_EQ(host.events, (std::vector<std::string>{"init", "complete"}));
    EXPECT_EQ(helloRuns(), runsBefore + 1);
    auto content = host.loader->content();
    ASSERT_TRUE(content);
    EXPECT_EQ(content->qualifiedClassName(), "modtest.hello::HelloDocument");
    EXPECT_TRUE(content->is("vorna.display.Sprite"));
    EXPECT_EQ(host.loader->numChildren(), 1);
    EXPECT_EQ(host.loader->getChildAt(0), content);
    EXPECT_EQ(content->get("user").toString(), "alice");
    auto info = rt::LoaderInfo::of(content.get());
    ASSERT_EQ(info, host.loader->contentLoaderInfo());
    EXPECT_EQ(info->parameters()->get("user").toString(), "alice");
    EXPECT_EQ(info->contentType(), rt::LoaderInfo::MODULE_TYPE);
    EXPECT_EQ(info->definitionSpace(), space);

    // The definitions went into the child space only; the child still sees the shared ones.
    auto local = space->names();
    ASSERT_NE(std::find(local.begin(), local.end(), "modtest.hello.Helper"), local.end());
    EXPECT_EQ(rt::DefinitionSpace::shared().hasDefinition("modtest.hello.Helper"), sharedHadIt);
    EXPECT_TRUE(space->hasDefinition("vorna.display.CodeLoader"));
    // Finding a name would only prove registration. Building a Helper and getting 42 from
    // twice(21) shows that the module's code can be called through the space.
    auto helper = space->getClass("modtest.hello.Helper").construct({});
    EXPECT_EQ(helper->call("twice", {rt::Value(21)}).toInt(), 42);
}

TEST_F(ModulesLoader, RefusedModulesNeverRun) {
    // The same shared object signed with a key nobody trusts.
    auto stranger = modtest::makeKeyPair();
    // Cuts the compressed shared object out of the container: 8 bytes in front and 64 signature
    // bytes at the end make the 72 that are subtracted. For a container of 1000 bytes this takes
    // 928 bytes, from offset 8 to 935.
    Bytes so = rt::zlibInflate(std::span(hello).subspan(8, hello.size() - 72));
    // Same code and same module name as the original, so the signing key is what gets this one
    // refused.
    Bytes foreign = rt::packContainer(so, stranger.privatePem, "hello");

    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    };
    Bytes flipped = hello;
    // XOR with 1 changes the byte whatever its value, and the length stays the same, so the size
    // checks cannot be what refuses it.
    flipped[flipped.size() / 2] ^= 0x01;
    // Drops exactly the 64 signature bytes. What remains is still long enough to be examined, so
    // the expected reason is a bad signature and not truncation.
    Bytes unsigned_ = Bytes(hello.begin(), hello.end() - 64);
    // 60 bytes are fewer than the 8 leading and 64 signature bytes together, so this is refused
    // for its length.
    Bytes truncated = Bytes(hello.begin(), hello.begin() + 60);
    const Case cases[] = {
        {"one flipped byte", flipped, "bad signature"},         {"another key", foreign, "bad signature"},
        {"no signature", unsigned_, "bad signature"},           {"truncated", truncated, "truncated"},
        {"not a module", Bytes(500, 'x'), "not a code module"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        // The log belongs to the fixture and would otherwise pile up over the cases, while each
        // refusal is expected to add exactly one line.
        log.clear();
        const int runsBefore = helloRuns();
        Host host;
        host.load(tc.bytes);
        // The exact list matters: a refused module must not report "init" before its error.
        EXPECT_EQ(host.events, (std::vector<std::string>{"ioError"}));
        EXPECT_EQ(host.ioText, std::string("Error #2032: code module refused: ") + tc.reason);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find(tc.reason), std::string::npos) << log[0];
        EXPECT_FALSE(host.loader->content());
        EXPECT_EQ(helloRuns(), runsBefore);
    }
    // Signed by a trusted key for "hello": it never runs under another module's name.
    const int runsBefore = helloRuns();
    Host renamed;
    rt::LoadContext ctx = rt::LoadContext::childOfShared();
    // The bytes are the untouched hello container, so the name asked for is the sole reason for
    // the refusal.
    ctx.moduleName = "Loading-air";
    renamed.load(hello, std::move(ctx));
    EXPECT_EQ(renamed.ioText, "Error #2032: code module refused: signed for another module name");
    EXPECT_EQ(helloRuns(), runsBefore);
}

TEST_F(ModulesLoader, AVerifiedContainerRunsUnderItsSignedNameOnly) {
    rt::ContainerError e;
    // The test does the verification itself and hands the result to loadVerified(). The name is
    // still compared there, as the first host shows.
    auto verified = rt::verifyContainer(hello, e, "hello");
    ASSERT_TRUE(verified) << rt::describe(e);
    const int runsBefore = helloRuns();
    Host renamed;
    rt::LoadContext other = rt::LoadContext::childOfShared();
    other.moduleName = "Loading-air";
    renamed.loader->loadVerified(*verified, std::move(other));
    ASSERT_TRUE(renamed.settle());
    EXPECT_EQ(renamed.ioText, "Error #2032: code module refused: signed for another module name");
    EXPECT_EQ(helloRuns(), runsBefore);
    Host host;
    rt::LoadContext ctx = rt::LoadContext::childOfShared();
    ctx.moduleName = "hello";
    // The same verified result is used a second time, now under its signed name, so the earlier
    // refusal came from the name and not from the container.
    host.loader->loadVerified(*verified, std::move(ctx));
    EXPECT_TRUE(host.events.empty()) << "events come from the loop";
    ASSERT_TRUE(host.settle());
    EXPECT_EQ(host.events, (std::vector<std::string>{"init", "complete"}));
    EXPECT_EQ(helloRuns(), runsBefore + 1);
    // The total is the size of the whole container, signature included, even though the loader was
    // given the verified result and not the raw bytes.
    EXPECT_EQ(host.loader->contentLoaderInfo()->bytesTotal(), double(hello.size()));
}

TEST_F(ModulesLoader, SharedSpaceModulesLendTheirSymbolsToLaterModules) {
    Bytes uses = modtest::readFile(modtest::testModule("uses_hello.vmod"));
    auto& shared = rt::DefinitionSpace::shared();
    rt::LoadContext sharedCtx; // the shared space
    // The failing load can be shown only while the shared space lacks hello. If an earlier run in
    // this process put it there, this part is skipped.
    if (!shared.hasDefinition("modtest.hello.HelloDocument")) {
        // Child-space copies of the hello module lend nothing.
        Host child;
        child.load(hello);
        Host early;
        early.load(uses, sharedCtx);
        EXPECT_EQ(early.events, (std::vector<std::string>{"ioError"}));
        EXPECT_NE(early.ioText.find("could not be mapped"), std::string::npos) << early.ioText;
        // A load that fails at mapping must leave no definitions behind in the shared space.
        EXPECT_FALSE(shared.hasDefinition("modtest.uses.UsesHello"));
    }
    Host first;
    // Has to come before the next load of uses_hello.vmod, which can be mapped only once hello's
    // symbols are available from the shared space.
    first.load(hello, sharedCtx);
    ASSERT_EQ(first.events, (std::vector<std::string>{"init", "complete"}));
    EXPECT_TRUE(shared.hasDefinition("modtest.hello.HelloDocument"));

    Host later;
    later.load(uses, sharedCtx);
    ASSERT_EQ(later.events, (std::vector<std::string>{"init", "complete"})) << later.ioText;
    EXPECT_EQ(later.loader->content()->get("answer").toInt(), 42);
    EXPECT_TRUE(shared.hasDefinition("modtest.uses.UsesHello"));
}

TEST_F(ModulesLoader, ErrorsOfModuleCodeReachItsHostThenTheApplication) {
    Bytes faulty = modtest::readFile(modtest::testModule("faulty.vmod"));
    std::vector<std::string> atRoot;
    // The listener refers to the local atRoot, so it must be removed before the test returns. The
    // checks in between are EXPECTs for that reason to hold: an ASSERT among them could return
    // early and leave the listener registered.
    auto rootId = rt::ErrorScope::root()->addListener(
        [&](rt::UncaughtErrorEvent& e) { atRoot.push_back(e.error->message()); });

    Host inCtor;
    auto ctx = rt::LoadContext::childOfShared();
    ctx.parameters.set("mode", "constructor");
    // An exception in the document's constructor does not turn the load into an "ioError". The
    // load still completes, the error goes to the scope, and content() stays empty.
    inCtor.load(faulty, ctx);
    EXPECT_EQ(inCtor.uncaught, (std::vector<std::string>{"faulty document"}));
    EXPECT_EQ(inCtor.events, (std::vector<std::string>{"init", "complete"}));
    EXPECT_FALSE(inCtor.loader->content());

    Host inTimer;
    ctx = rt::LoadContext::childOfShared();
    ctx.parameters.set("mode", "timer");
    inTimer.load(faulty, ctx);
    // The load has settled before the timer fires, so this error arises in code running long after
    // "complete" and must still find its host.
    EXPECT_TRUE(inTimer.uncaught.empty());
    rt::EventLoop::instance().advance(20);
    EXPECT_EQ(inTimer.uncaught, (std::vector<std::string>{"faulty timer"}));
    EXPECT_TRUE(inCtor.uncaught.size() == 1) << "another host's errors stay there";
    // The root scope sees both errors, in the order they happened, after each host's own scope saw
    // its one.
    EXPECT_EQ(atRoot, (std::vector<std::string>{"faulty document", "faulty timer"}));
    rt::ErrorScope::root()->removeListener(rootId);
}

TEST_F(ModulesLoader, UnloadDropsTheContentAndKeepsTheDefinitions) {
    Host host;
    auto ctx = rt::LoadContext::childOfShared();
    auto space = ctx.space;
    host.load(hello, ctx);
    // A weak pointer, so the test does not itself keep the document alive. It expires below only
    // if the loader gave up the last strong reference.
    std::weak_ptr<rt::Object> content = host.loader->content();
    ASSERT_FALSE(content.expired());
    host.loader->unload();
    // Read without running the loop again, so "unload" has to be delivered inside unload() itself.
    EXPECT_EQ(host.events.back(), "unload");
    EXPECT_FALSE(host.loader->content());
    EXPECT_EQ(host.loader->numChildren(), 0);
    EXPECT_TRUE(content.expired());
    EXPECT_TRUE(space->hasDefinition("modtest.hello.HelloDocument"));

    // An unload before the loop ran the load cancels it without a word.
    Host cancelled;
    const int runsBefore = helloRuns();
    cancelled.loader->loadBytes(hello, rt::LoadContext::childOfShared());
    cancelled.loader->unload();
    // Gives the loop time to run a load that was still queued; neither an event nor a run of the
    // module may come out of it.
    rt::EventLoop::instance().advance(100);
    EXPECT_TRUE(cancelled.events.empty());
    EXPECT_EQ(helloRuns(), runsBefore);
}

TEST_F(ModulesLoader, CodeNeedsCodeImport) {
    Host host;
    // With false the context lacks permission to import code. The refusal is thrown straight from
    // loadBytes() and does not arrive as an "ioError" event.
    auto ctx = rt::LoadContext::childOfShared(false);
    EXPECT_THROW(host.loader->loadBytes(hello, ctx), rt::SecurityError);
}

TEST_F(ModulesLoader, StoredFormsWrittenByModpackReadBackToTheContainer) {
    Bytes scrambled = modtest::readFile(modtest::testModule("hello.scrambled.vmod"));
    Bytes headed = modtest::readFile(modtest::testModule("hello.md5header.vmod"));
    // Makes sure the stored form really differs from the plain container; otherwise reading it
    // back would prove nothing.
    EXPECT_NE(Bytes(scrambled.begin(), scrambled.begin() + 3), Bytes(hello.begin(), hello.begin() + 3));
    EXPECT_EQ(rt::readModuleBytes(scrambled), hello);
    // The lookup name is derived from the plain container, and the recovered body must equal that
    // container byte for byte.
    auto form = rt::readMd5HeaderForm(headed, rt::md5NameOf(hello));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->body, hello);

    // modpack undoes both forms itself too.
    for (const char* form : {"hello.scrambled.vmod", "hello.md5header.vmod"}) {
        std::string back = modtest::testModule(std::string(form) + ".back");
        // Runs the built command-line tool on each stored form and compares the file it writes
        // with the plain container. The output is removed afterwards.
        std::string cmd = std::string(VORNA_BINARY_DIR) + "/tools/modpack --read " +
                          modtest::testModule(form) + " --output " + back;
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        EXPECT_EQ(modtest::readFile(back), hello) << form;
        std::remove(back.c_str());
    }

    Host host;
    host.load(*rt::readModuleBytes(scrambled));
    EXPECT_EQ(host.events, (std::vector<std::string>{"init", "complete"}));
}

} // namespace
