/*
 * Checks rt::HttpLoader against a scripted local server, and against local files and refused
 * addresses. Each test sets up routes, attaches watch() to a loader and calls run(), which starts
 * the load, drives the event loop to a closing event and returns the events as short text lines.
 * Most expectations are therefore plain lists of strings in delivery order. The loader, the loop
 * and the server share one fixture, while the HTTP settings, the transfer statistics and the
 * application directories are process-wide and are put back or counted down to zero where a test
 * touches them.
 */
#include "runtime/io/files.h"
#include "runtime/loop/event_loop.h"
#include "runtime/net/http.h"
#include "runtime/util/zlib.h"
#include "runtime/tests/support/http_test_server.h"
#include "runtime/tests/support/test_runtime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using rt::test::HttpTestServer;
using rt::test::Reset;
using rt::test::ScriptedResponse;

struct Http : ::testing::Test {
    rt::test::TestRuntime runtime;
    // Refers into runtime, so runtime has to be declared, and thereby constructed, first.
    rt::EventLoop& loop = runtime.loop();
    HttpTestServer server;
    std::vector<std::string> log;

    // Runs once before the first test of the suite. It keeps a proxy configured in the environment
    // from taking the requests meant for the loopback server.
    static void SetUpTestSuite() { ::setenv("no_proxy", "127.0.0.1,localhost", 1); }

    // Records every event of a loader as a short line.
    void watch(rt::HttpLoader& l) {
        // Watch a loader once: a second call would add a second set of listeners and log each
        // event twice.
        for (const char* type : {"open", "progress", "httpResponseStatus", "httpStatus", "complete",
                                 "ioError", "securityError"}) {
            l.addEventListener(type, [this](rt::Event& e) {
                std::string line = e.type();
                // One listener serves all types, so the casts pick out the extra detail. A status
                // event becomes "httpStatus 404", an error becomes "ioError #2032", and the others
                // keep their bare type.
                if (auto* s = dynamic_cast<rt::HTTPStatusEvent*>(&e)) line += " " + std::to_string(s->status);
                if (auto* err = dynamic_cast<rt::ErrorEvent*>(&e))
                    line += " #" + std::to_string(err->errorID);
                // Progress events in a row are logged as one line, because their number depends on
                // how the body is split on the way. Without this the exact lists below would vary
                // from run to run.
                if (line != "progress" || log.empty() || log.back() != "progress") log.push_back(line);
            });
        }
    }
    // Looks at the last line alone. Errors carry a "#" number after the type, hence the prefix
    // test, while "complete" stands by itself.
    bool finished() const {
        return !log.empty() && (log.back() == "complete" || log.back().starts_with("ioError") ||
                                log.back().starts_with("securityError"));
    }
    // Needs a loader that went through watch(), or the log stays empty and the wait runs into its
    // limit. Clearing the log first matters when a loader is used again: an old "complete" would
    // end the wait at once.
    std::vector<std::string> run(rt::HttpLoader& l, rt::HttpRequestPtr req) {
        log.clear();
        l.load(req);
        EXPECT_TRUE(log.empty()) << "events must not be delivered inside load()";
        EXPECT_TRUE(loop.runUntil([&] { return finished(); }, 10000));
        return log;
    }
};

using Events = std::vector<std::string>;

TEST_F(Http, EventOrderForSuccessErrorStatusAndBrokenConnections) {
    std::string big(200000, 'x');
    // 200000 bytes in chunks of 50000 arrive as four pieces, 5 ms apart, which still count as a
    // single "progress" line.
    server.route(
        "/ok",
        ScriptedResponse{.headers = {{"X-Tag", "abc"}}, .body = big, .chunkBytes = 50000, .chunkDelayMs = 5});
    server.route("/gone", ScriptedResponse{.status = 404, .body = "missing"});
    server.route("/reset", ScriptedResponse{.reset = Reset::BeforeHeaders});
    server.route("/midbody", ScriptedResponse{.body = big, .reset = Reset::MidBody});
    // Promises 10 bytes and sends 3, so the failure can be noticed only at the end of the body.
    server.route("/short", ScriptedResponse{.body = "abc", .contentLength = 10});

    struct Case {
        std::string path;
        Events expected;
    };
    // "httpStatus" comes right before the closing event in every row, and is 0 when no response
    // arrived. "httpResponseStatus" appears only when headers came. A 404 ends in an error without
    // any "progress", even though it has a body.
    const Case cases[] = {
        {"/ok", {"open", "httpResponseStatus 200", "progress", "httpStatus 200", "complete"}},
        {"/gone", {"open", "httpResponseStatus 404", "httpStatus 404", "ioError #2032"}},
        {"/reset", {"open", "httpStatus 0", "ioError #2032"}},
        {"/midbody", {"open", "httpResponseStatus 200", "progress", "httpStatus 200", "ioError #2032"}},
        {"/short", {"open", "httpResponseStatus 200", "progress", "httpStatus 200", "ioError #2032"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto loader = std::make_shared<rt::HttpLoader>();
        watch(*loader);
        EXPECT_EQ(run(*loader, std::make_shared<rt::HttpRequest>(server.url(c.path))), c.expected);
        if (c.path == "/ok") {
            EXPECT_EQ(loader->data.toString(), big);
            EXPECT_EQ(loader->bytesLoaded, 200000);
            EXPECT_EQ(loader->bytesTotal, 200000);
        }
        if (c.path == "/short") {
            // A short body fails, yet the caller still sees what came and its status.
            EXPECT_EQ(loader->status(), 200);
            ASSERT_TRUE(loader->bodyBytes());
            EXPECT_EQ(loader->bodyBytes()->toString(), "abc");
        }
    }

    // Nobody listens on port 1.
    auto loader = std::make_shared<rt::HttpLoader>();
    watch(*loader);
    EXPECT_EQ(run(*loader, std::make_shared<rt::HttpRequest>("http://127.0.0.1:1/x")),
              (Events{"open", "httpStatus 0", "ioError #2032"}));
}

TEST_F(Http, ErrorTextNamesTheAddressAndHeadersArriveEarly) {
    server.route("/h", ScriptedResponse{.headers = {{"ETag", "\"v1\""}}, .body = "b"});
    auto loader = std::make_shared<rt::HttpLoader>();
    std::string etag, text;
    loader->addEventListener("httpResponseStatus", [&](rt::Event& e) {
        // The server sends "ETag" and the lookup asks for "etag", so header names are matched
        // without regard to case.
        etag = static_cast<rt::HTTPStatusEvent&>(e).header("etag");
    });
    loader->addEventListener("ioError", [&](rt::Event& e) { text = static_cast<rt::ErrorEvent&>(e).text; });
    watch(*loader);
    run(*loader, std::make_shared<rt::HttpRequest>(server.url("/h")));
    // Checked before the next run, whose own response would overwrite the value.
    EXPECT_EQ(etag, "\"v1\"");
    // No route exists for this path, so the load fails and fills text.
    run(*loader, std::make_shared<rt::HttpRequest>(server.url("/nothing-here")));
    EXPECT_EQ(text, "Error #2032: Stream Error. URL: " + server.url("/nothing-here"));
}

TEST_F(Http, VariablesHeadersAndBodiesAsTheServerSawThem) {
    server.route("/form", ScriptedResponse{.body = "user=ada&n=1"});
    auto loader = std::make_shared<rt::HttpLoader>();
    watch(*loader);

    auto vars = std::make_shared<rt::HttpVariables>();
    vars->setVariable("user", "Ada Lovelace");
    // Covers the characters that need escaping: "&" becomes %26, "=" becomes %3D, "/" becomes %2F,
    // and "ü" is sent as its two UTF-8 bytes, %C3%BC. The space in the other value becomes "+".
    vars->setVariable("pass", "a&b=c/ü");
    auto post = std::make_shared<rt::HttpRequest>(server.url("/form"));
    post->method = "POST";
    post->data = vars;
    post->addRequestHeader("X-Client", "vorna");
    post->bypassCache = true;
    // Governs how the response is decoded, not how the request is sent. It stays set for all three
    // runs, so the last response is also turned into variables.
    loader->dataFormat = "variables";
    run(*loader, post);

    auto get = std::make_shared<rt::HttpRequest>(server.url("/form?r=5"));
    // With GET the variables go into the address. It already has a query, so they are joined to
    // "r=5" with "&".
    get->data = vars;
    run(*loader, get);

    auto raw = std::make_shared<rt::HttpRequest>(server.url("/form"));
    raw->method = "POST";
    raw->contentType = "text/plain";
    // A string is sent as it stands, with the content type given above and no form encoding.
    raw->data = std::string("{\"app\":\"air\"}");
    run(*loader, raw);

    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 3u);
    EXPECT_EQ(reqs[0].method, "POST");
    EXPECT_EQ(reqs[0].body, "user=Ada+Lovelace&pass=a%26b%3Dc%2F%C3%BC");
    EXPECT_EQ(reqs[0].header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(reqs[0].header("x-client"), "vorna");
    EXPECT_EQ(reqs[0].header("cache-control"), "no-cache");
    EXPECT_EQ(reqs[0].header("pragma"), "no-cache");
    EXPECT_EQ(reqs[1].method, "GET");
    EXPECT_EQ(reqs[1].query, "r=5&user=Ada+Lovelace&pass=a%26b%3Dc%2F%C3%BC");
    // An absent header reads as an empty string; this request did not ask to bypass the cache.
    EXPECT_EQ(reqs[1].header("cache-control"), "");
    EXPECT_EQ(reqs[2].body, "{\"app\":\"air\"}");
    EXPECT_EQ(reqs[2].header("content-type"), "text/plain");

    // Decoded response variables.
    auto got = loader->data.as<rt::HttpVariables>();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->variable("user").toString(), "ada");
    EXPECT_EQ(got->variable("n").toString(), "1");
}

TEST_F(Http, BinaryBodiesAndConnectionReuse) {
    // The length is given explicitly because the first byte is zero: built from the literal alone,
    // the string would be empty.
    std::string bin("\x00\x01\xff\x7f", 4);
    server.route("/bin", ScriptedResponse{.body = bin});
    auto loader = std::make_shared<rt::HttpLoader>();
    loader->dataFormat = "binary";
    watch(*loader);
    for (int i = 0; i < 3; ++i)
        run(*loader, std::make_shared<rt::HttpRequest>(server.url("/bin")));
    auto bytes = loader->data.bytes();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->toString().size(), 4u);
    // Compares through pointer and length, so the zero byte cannot cut the comparison short.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes->data()), bytes->length()), bin);
    // Three loads in a row are expected to share one connection, which the server counts.
    EXPECT_EQ(server.connectionCount(), 1u);
}

TEST_F(Http, CloseInFlightStopsEveryEvent) {
    // 40 chunks at 10 ms each take about 400 ms, so the transfer is still under way when the first
    // progress event closes it.
    server.route("/slow",
                 ScriptedResponse{.body = std::string(40000, 'y'), .chunkBytes = 1000, .chunkDelayMs = 10});
    auto loader = std::make_shared<rt::HttpLoader>();
    watch(*loader);
    // Closes from inside an event handler. Capturing the pointer by reference keeps the loader
    // from owning itself through its own listener.
    loader->addEventListener("progress", [&](rt::Event&) { loader->close(); });
    loader->load(std::make_shared<rt::HttpRequest>(server.url("/slow")));
    ASSERT_TRUE(loop.runUntil([&] { return !log.empty() && log.back() == "progress"; }));
    // The predicate is never true, so the loop runs for the full time and a late event would have
    // its chance to show up in the log.
    loop.runUntil([] { return false; }, 300);
    EXPECT_EQ(log, (Events{"open", "httpResponseStatus 200", "progress"}));
    EXPECT_FALSE(loader->loading());
    // The counter covers the process, so zero means that the closed transfer was really given up
    // and not merely silenced.
    EXPECT_EQ(rt::httpStats().inFlight, 0u);

    // Closing before anything was delivered: not even "open".
    log.clear();
    loader->load(std::make_shared<rt::HttpRequest>(server.url("/slow")));
    loader->close();
    loop.runUntil([] { return false; }, 100);
    EXPECT_TRUE(log.empty());

    // A loader that goes away in flight leaves nothing behind.
    {
        // Not watched, and owned by this block alone: leaving it destroys the loader while its
        // request is in flight.
        auto other = std::make_shared<rt::HttpLoader>();
        other->load(std::make_shared<rt::HttpRequest>(server.url("/slow")));
    }
    loop.runUntil([] { return false; }, 50);
    EXPECT_EQ(rt::httpStats().inFlight, 0u);
}

TEST_F(Http, RedirectsFollowedOrDeliveredAsTheyAre) {
    server.route("/from", ScriptedResponse{.status = 302, .headers = {{"Location", "/to"}}});
    server.route("/to", ScriptedResponse{.body = "arrived"});
    auto loader = std::make_shared<rt::HttpLoader>();
    std::string responseUrl;
    loader->addEventListener("httpResponseStatus", [&](rt::Event& e) {
        responseUrl = static_cast<rt::HTTPStatusEvent&>(e).responseURL;
    });
    watch(*loader);
    // Index 1 is the line after "open". It already shows 200, so the 302 in between is not
    // reported when redirects are followed.
    EXPECT_EQ(run(*loader, std::make_shared<rt::HttpRequest>(server.url("/from"))).at(1),
              "httpResponseStatus 200");
    EXPECT_EQ(loader->data.toString(), "arrived");
    EXPECT_EQ(responseUrl, server.url("/to"));

    auto req = std::make_shared<rt::HttpRequest>(server.url("/from"));
    // Unfollowed, the 302 is an ordinary result that ends in "complete", unlike the 404 above.
    req->followRedirects = false;
    EXPECT_EQ(run(*loader, req),
              (Events{"open", "httpResponseStatus 302", "progress", "httpStatus 302", "complete"}));
}

TEST_F(Http, LocalAddressesAndRefusedSchemes) {
    // The process id keeps test programs running side by side out of each other's directories.
    auto root = std::filesystem::temp_directory_path() / ("vorna-http-" + std::to_string(::getpid()));
    rt::AppDirectories::instance().setStorage(root / "storage");
    rt::AppDirectories::instance().setInstall(root / "install");
    rt::FileRef::storage("harita/a.txt").write("stored");
    // The install directory exists but is empty, so "app:/missing" fails for want of the file and
    // not of the directory.
    std::filesystem::create_directories(root / "install");

    auto loader = std::make_shared<rt::HttpLoader>();
    watch(*loader);
    // A local file has no HTTP status, so a successful read shows no status events. A missing file
    // does report "httpStatus 0", the same as a failed connection.
    EXPECT_EQ(run(*loader, std::make_shared<rt::HttpRequest>("app-storage:/harita/a.txt")),
              (Events{"open", "progress", "complete"}));
    EXPECT_EQ(loader->data.toString(), "stored");
    EXPECT_EQ(run(*loader, std::make_shared<rt::HttpRequest>("app-storage:/harita/__yok__")),
              (Events{"open", "httpStatus 0", "ioError #2032"}));
    EXPECT_EQ(run(*loader, std::make_shared<rt::HttpRequest>("app:/missing")),
              (Events{"open", "httpStatus 0", "ioError #2032"}));
    // A path that climbs out of its root is refused after "open"; a scheme that is not allowed, as
    // in the next case, is refused before it.
    EXPECT_EQ(run(*loader, std::make_shared<rt::HttpRequest>("app-storage:/../etc/passwd")),
              (Events{"open", "securityError #2048"}));
    EXPECT_EQ(run(*loader, std::make_shared<rt::HttpRequest>("file:///etc/passwd")),
              (Events{"securityError #2048"}));
    // An address that came from the network never opens a local file.
    auto fromNetwork = std::make_shared<rt::HttpRequest>("app-storage:/harita/a.txt");
    // The address is the one that was read successfully above, so the flag alone makes the
    // difference.
    fromNetwork->networkOnly = true;
    EXPECT_EQ(run(*loader, fromNetwork), (Events{"securityError #2048"}));
    std::filesystem::remove_all(root);
}

TEST_F(Http, BodyLimitCountsDecodedBytesAndStalledTransfersFail) {
    // 8 MiB of zeros pack into a few kilobytes: the limit must hold after decoding.
    std::vector<uint8_t> zeros(size_t(8) << 20, 0);
    auto packed = rt::zlibCompress(zeros, 9);
    // The server sends the packed bytes and the header tells the loader to inflate them.
    server.route("/bomb", ScriptedResponse{.headers = {{"Content-Encoding", "deflate"}},
                                           .body = std::string(packed.begin(), packed.end())});
    server.route("/declared", ScriptedResponse{.body = std::string(300000, 'x')});
    server.route("/small", ScriptedResponse{.body = "fits"});
    // Two chunks of 10 bytes, 2500 ms apart: longer than the one-second stall limit set below.
    server.route("/stall", ScriptedResponse{.body = std::string(20, 'x'), .chunkBytes = 10, .chunkDelayMs = 2500});

    auto loader = std::make_shared<rt::HttpLoader>();
    watch(*loader);
    auto limited = [&](const char* path, size_t limit) {
        auto req = std::make_shared<rt::HttpRequest>(server.url(path));
        req->maxBodyBytes = limit;
        return req;
    };
    // Only the last event is compared here, since what comes before the limit is hit is not the
    // point. One MiB is far more than the packed size and far less than the decoded 8 MiB.
    EXPECT_EQ(run(*loader, limited("/bomb", 1 << 20)).back(), "ioError #2032");
    EXPECT_EQ(run(*loader, limited("/declared", 100000)).back(), "ioError #2032");
    // Four bytes against a limit of four: a body that exactly reaches the limit is accepted.
    EXPECT_EQ(run(*loader, limited("/small", 4)).back(), "complete");
    EXPECT_EQ(loader->data.toString(), "fits");
    // The same body passes once the limit is 9 MiB, so its earlier failure was due to the limit
    // and not to the decoding.
    EXPECT_EQ(run(*loader, limited("/bomb", size_t(9) << 20)).back(), "complete");

    rt::httpSettings().stallSeconds = 1;
    EXPECT_EQ(run(*loader, std::make_shared<rt::HttpRequest>(server.url("/stall"))),
              (Events{"open", "httpResponseStatus 200", "httpStatus 200", "ioError #2032"}));
    // The settings outlive the test, so the longer limit is put back for those that follow.
    rt::httpSettings().stallSeconds = 30;
}

TEST(HttpVariablesForm, DecodeAndEncode) {
    // Covers the odd inputs: a repeated name becomes an array, "+" becomes a space, %41 becomes
    // "A", the invalid escape %zz is left as text, and a name without "=" gets an empty value.
    rt::HttpVariables v("a=1&b=x+y&a=2&c=%41%zz&empty=&flag");
    EXPECT_EQ(v.variable("b").toString(), "x y");
    ASSERT_TRUE(v.variable("a").isArray());
    EXPECT_EQ(v.variable("a").arrayValue()->size(), 2u);
    EXPECT_EQ(v.variable("c").toString(), "A%zz");
    EXPECT_EQ(v.variable("flag").toString(), "");
    // Not the input again: both values of "a" are written together at the place of the first, the
    // literal "%" is escaped as %25, and "flag" gains its "=".
    EXPECT_EQ(v.toString(), "a=1&a=2&b=x+y&c=A%25zz&empty=&flag=");
}

} // namespace
