// The resource road against the demo game site: version tables from the site's own zlib
// and XML, MD5-named fetches with their size tests, the size-prefixed template list and a
// compressed text file.
#include "loader/KeyValueBackend.h"
#include "loader/LoaderManagerII.h"
#include "loader/LoaderSavingManager.h"
#include "loader/Md5Versions.h"
#include "loaderii/ByteFetcher.h"
#include "runtime/loop/event_loop.h"
#include "runtime/util/byte_array.h"
#include "ui/ComponentSetting.h"
#include "runtime/tests/support/test_runtime.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the site
// inherits the test's environment.
extern char** environ;

using loader::LoaderInfo;
using loader::LoaderManagerII;
using ui::ComponentSetting;

namespace {

// The demo site on a free loopback port, stopped with the test.
class DemoSite {
public:
    // Starts the site and reads its base address from the first line it prints. Every failure path
    // leaves base_ empty, which the test takes as a reason to skip. Port 0 lets the system choose
    // a free port, so parallel runs do not collide.
    DemoSite() {
        std::string run = std::string(VORNA_SOURCE_DIR) + "/demo/site/run";
        if (!std::filesystem::exists(run) || !std::filesystem::exists("/usr/bin/python3")) return;
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // The child's standard output becomes the write end of the pipe; the read end stays with
        // the test.
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        std::vector<std::string> args = {"/usr/bin/python3", run, "--port", "0", "--time-limit", "120"};
        // argv points into the strings of args, so args must stay alive and unchanged until the
        // spawn call returns.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // On failure the pid is not to be relied on, so it is set to -1; the destructor signals
        // and waits for any positive pid.
        if (posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        // The parent has to give up its write end before reading. Otherwise a child that exits
        // without printing would never produce end of file, and fgets would block.
        close(out[1]);
        if (pid_ <= 0) {
            close(out[0]);
            return;
        }
        FILE* f = fdopen(out[0], "r");
        char line[256] = {};
        if (f && fgets(line, sizeof line, f)) base_ = line;
        // Line endings go so that paths can be appended directly to the address.
        while (!base_.empty() && (base_.back() == '\n' || base_.back() == '\r'))
            base_.pop_back();
        out_ = f;
    }
    // Asks the site to stop, then waits so that no zombie remains. The pipe is closed last, so the
    // child does not write to a pipe without a reader while it shuts down.
    ~DemoSite() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        if (out_) fclose(out_);
    }
    const std::string& base() const { return base_; }

private:
    pid_t pid_ = -1;
    std::string base_;
    FILE* out_ = nullptr;
};

} // namespace

TEST(DemoSiteRoad, VersionTablesThenMd5NamedAndTemplateFiles) {
    DemoSite site;
    if (site.base().empty()) GTEST_SKIP() << "demo site not available";
    rt::test::TestRuntime runtime({.virtualClock = false});
    auto& loop = runtime.loop();
    // Clears any factory set before, so that fetches reach the real site.
    loaderii::ByteFetcher::setFactory(nullptr);
    // A fresh in-memory store holds no earlier copies, so the files below have to come from the
    // site.
    loader::KeyValueBackend::setCurrent(std::make_shared<loader::MemoryKeyValueBackend>());
    ComponentSetting::REQUEST_PATH = site.base() + "/";
    ComponentSetting::RESOURCE_PATH = site.base() + "/resource/";
    ComponentSetting::TEMPLATE_PATH = site.base() + "/xml/";
    ComponentSetting::LANGUAGE = "tr";
    ComponentSetting::initWorkedResourcePath();

    bool tables = false;
    // The tables must be in place before the loads below, because the MD5 name and the expected
    // size of background.jpg are looked up in them.
    auto versions = Md5Versions::create(rt::Value::function("done", [&](rt::Args) -> rt::Value {
        tables = true;
        return {};
    }));
    ASSERT_TRUE(loop.runUntil([&] { return tables; }, 20000));
    ASSERT_FALSE(ComponentSetting::md5Dic.empty());
    const std::string background = ComponentSetting::RESOURCE_PATH + "background.jpg";
    std::string m = ComponentSetting::getUrlMd5(background);
    ASSERT_EQ(m.size(), 8u) << m;

    std::vector<std::string> got;
    // name is captured by value because the call runs after keep has returned; got is shared by
    // reference. Bytes are logged as their length, other content as text.
    auto keep = [&](const std::string& name) {
        return LoaderManagerII::completeCall(
            [&got, name](const loader::LoaderInfoPtr& i, const rt::Value& c) {
                std::string text = c.isNullish() ? "none"
                                   : c.bytes()   ? std::to_string(c.bytes()->length())
                                                 : c.toString();
                got.push_back(name + ":" + text);
            });
    };
    auto& q = LoaderManagerII::instance();
    q.load(background, LoaderInfo::BYTE_LOADER, 8, keep("background"));
    q.load(ComponentSetting::templatePath(), LoaderInfo::UN_COMPRESS_TEXT_LOADER, 8, keep("tempinfos"));
    q.load(ComponentSetting::LanguagePath(), LoaderInfo::COMPRESS_TEXT_LOADER, 8, keep("language"));
    ASSERT_TRUE(loop.runUntil([&] { return got.size() == 3; }, 20000));
    // Completions arrive in any order. Sorting puts them in alphabetical order: background,
    // language, tempinfos.
    std::sort(got.begin(), got.end());
    auto vo = ComponentSetting::getFileVo(background);
    ASSERT_TRUE(vo);
    // The received length must equal the size listed in the version table.
    EXPECT_EQ(got[0], "background:" + std::to_string(vo->size));
    EXPECT_NE(got[1], "language:none");
    ASSERT_TRUE(got[2].starts_with("tempinfos:")) << got[2];
    // "tempinfos:" is ten characters long, so position 10 is the first character of the content.
    EXPECT_EQ(got[2].substr(10, 1), "<") << got[2].substr(0, 40); // the length prefix is gone
    // Looked up under the MD5-named path, since that is the address actually fetched.
    EXPECT_FALSE(q.notExist->has(ComponentSetting::getMD5FilePathByUrl(background)));

    loader::KeyValueBackend::setCurrent(nullptr);
}
