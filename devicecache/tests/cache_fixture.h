/*
 * Gives the device cache tests an invented site and a clean run for each test. A SiteContent is
 * filled first: bundle() hands out the index that file() takes, and serve() turns the whole into
 * the list, the bundle bodies and the single files on the test server. CacheTest clears the
 * cache's static state and sets up new directories in SetUp(), and start() begins the run. Tests
 * then drive the event loop with runUntil(), waitFor() or settle(), and judge by the log lines,
 * the stored files and the requests the server saw.
 */
#pragma once
// A device cache against a loopback site, on the virtual clock, with its own storage
// and installation directories.
#include "devicecache/cache_state.h"
#include "devicecache/vusk_pack.h"

#include "runtime/core/definition_space.h"
#include "runtime/io/files.h"
#include "runtime/loop/event_loop.h"
#include "runtime/net/http.h"
#include "runtime/platform/runtime_facts.h"
#include "runtime/tests/support/http_test_server.h"
#include "runtime/util/md5.h"
#include "runtime/tests/support/test_runtime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace devicecache::test {

namespace fs = std::filesystem;

// The site's cache list with its files and bundles, served by the test server.
struct SiteContent {
    struct File {
        std::string path, content;
        int bundle = -1;
        // file() leaves this empty; a test sets it on an entry of `files` to list a digest that
        // the content does not have.
        std::string listedMd5; // empty: the content's digest
    };
    struct Bundle {
        std::string path, group;
    };
    std::vector<Bundle> bundles;
    std::vector<File> files;

    int bundle(std::string path, std::string group = "temel") {
        bundles.push_back({std::move(path), std::move(group)});
        // The index is also the position of the bundle's P line, which the file lines refer to by
        // number.
        return int(bundles.size()) - 1;
    }
    void file(std::string path, std::string content, int inBundle = -1) {
        files.push_back({std::move(path), std::move(content), inBundle, {}});
    }
    // Joins the files in the order they were added, the same order in which list() adds up the
    // offsets, so the two agree.
    std::string bundleBytes(int b) const {
        std::string out;
        for (const auto& f : files)
            if (f.bundle == b) out += f.content;
        return out;
    }
    std::string list() const {
        std::string out = "# test list\n";
        for (size_t b = 0; b < bundles.size(); ++b)
            out += "P\t" + bundles[b].path + "\t" + std::to_string(bundleBytes(int(b)).size()) + "\t" + bundles[b].group + "\n";
        // Running offset per bundle, starting at 0 on first use. Files of 4, 6 and 2 bytes in one
        // bundle get the offsets 0, 4 and 10, and its P line gives 12.
        std::map<int, size_t> offsets;
        for (const auto& f : files) {
            std::string md5 = f.listedMd5.empty() ? rt::md5Hex(f.content) : f.listedMd5;
            out += f.path + "\t" + std::to_string(f.content.size()) + "\t" + md5;
            if (f.bundle >= 0) {
                out += "\t" + std::to_string(f.bundle) + "\t" + std::to_string(offsets[f.bundle]);
                offsets[f.bundle] += f.content.size();
            }
            out += "\n";
        }
        return out;
    }
    // The bodies are built at the time of the call, so entries added later need another one. Files
    // of a bundle get an address of their own as well, because the cache may fetch them one by
    // one.
    void serve(rt::test::HttpTestServer& server) const {
        server.route("/client/harita-listesi.txt", {.body = list()});
        for (size_t b = 0; b < bundles.size(); ++b)
            server.route("/resource/" + bundles[b].path, {.body = bundleBytes(int(b))});
        for (const auto& f : files)
            server.route("/resource/" + f.path, {.body = f.content});
    }
};

struct CacheTest : ::testing::Test {
    rt::test::TestRuntime runtime;
    // Has to stand after `runtime`: members are initialised in the order of their declaration.
    rt::EventLoop& loop = runtime.loop();
    rt::test::HttpTestServer server;
    fs::path root;
    std::vector<std::string> log;
    std::vector<std::string> reports;

    void SetUp() override {
        VuskPack::forget();
        static int serial = 0;
        // The process number keeps test processes that run side by side apart, the serial number
        // the tests within one process.
        root = fs::temp_directory_path() /
               ("vorna-cache-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        fs::remove_all(root);
        fs::create_directories(root / "storage");
        fs::create_directories(root / "install");
        rt::AppDirectories::instance().setStorage(root / "storage");
        rt::AppDirectories::instance().setInstall(root / "install");
        rt::RuntimeFacts::instance().reset();
        // By default the site has no template; tests that need one route their own answer.
        server.route("/xml/tempinfos.xml", {.status = 404});
        VuskPack::rapor = rt::Value::function("rapor", [this](rt::Args a) -> rt::Value {
            reports.push_back(a[0].toString());
            return {};
        });
    }
    void TearDown() override {
        VuskPack::forget();
        rt::RuntimeFacts::instance().reset();
        std::error_code ec;
        // The form with an error code does not throw when the directory cannot be deleted.
        fs::remove_all(root, ec);
    }

    // A new run on an empty storage directory.
    void freshRun() {
        // The installation directory, the reports and the server's routes and recorded requests
        // stay as they are.
        VuskPack::forget();
        log.clear();
        fs::remove_all(root / "storage");
        fs::create_directories(root / "storage");
    }
    std::string base() const { return server.url(""); }
    VuskPack::LogFunction logger() {
        return [this](const std::string& line) { log.push_back(line); };
    }
    // Reports carry the error text as their body.
    void start() {
        VuskPack::init(base(), logger(), [](const std::string&, const std::string& error) { return error; });
    }

    // Runs the loop (the virtual clock jumps over idle stretches) until `done` holds.
    bool runUntil(const std::function<bool()>& done, double wallMs = 8000) { return loop.runUntil(done, wallMs); }
    bool waitFor(const std::string& line) {
        return runUntil([&] { return logged(line); });
    }
    void settle() {
        // The result is ignored, so after 3000 ms of wall time the test simply goes on. Only
        // requests already in flight are waited for; a download that a timer starts later needs
        // loop.advance() first.
        runUntil([] { return rt::httpStats().inFlight == 0; }, 3000);
    }
    bool logged(const std::string& part) const { return count(part) > 0; }
    int count(const std::string& part) const {
        int n = 0;
        // Counts lines, not occurrences: a line that holds the text twice adds one.
        for (const auto& l : log)
            n += l.find(part) != std::string::npos;
        return n;
    }
    std::string logText() const {
        std::string out;
        for (const auto& l : log)
            out += l + "\n";
        return out;
    }

    fs::path storage(const std::string& rel) const { return root / "storage" / rel; }
    void writeFile(const fs::path& p, const std::string& content) {
        fs::create_directories(p.parent_path());
        // The temporary stream is closed at the end of the statement, so the content is complete
        // on disk when the cache looks.
        std::ofstream(p, std::ios::binary) << content;
    }
    std::string readFile(const fs::path& p) const {
        // A missing file reads as an empty string, so a test that must tell the two apart checks
        // fs::exists().
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    size_t requestsFor(const std::string& path) const {
        size_t n = 0;
        for (const auto& r : server.requests())
            n += r.path == path;
        return n;
    }
};

// An MD5-named path for content: name + "_" + characters 9 to 16 of its digest + ext.
inline std::string md5Named(const std::string& stem, const std::string& content, const std::string& ext = ".png") {
    return stem + "_" + rt::md5Hex(content).substr(8, 8) + ext;
}

} // namespace devicecache::test
