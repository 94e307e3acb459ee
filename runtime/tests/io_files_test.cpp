/*
 * Exercises file references against real files in a scratch directory: which paths are refused,
 * reading, writing, moving and deleting, appending whole lines, the read-only installation side,
 * and the sweep of leftover temporary files. Each test runs on the same fixture, which points the
 * process-wide directories at a fresh tree beforehand and deletes that tree afterwards. Paths are
 * then given relative to storage or installation, and checked either through the same interface or
 * directly on disk.
 */
#include "runtime/io/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Files : ::testing::Test {
    // The process id keeps test processes running at the same time out of each other's tree; SetUp
    // still clears the path, since an id can come round again after an aborted run.
    fs::path root = fs::temp_directory_path() / ("vorna-files-" + std::to_string(::getpid()));
    void SetUp() override {
        fs::remove_all(root);
        fs::create_directories(root / "install" / "onbellek");
        rt::AppDirectories::instance().setStorage(root / "storage");
        rt::AppDirectories::instance().setInstall(root / "install");
    }
    void TearDown() override { fs::remove_all(root); }
};

TEST_F(Files, PathsThatLeaveTheirDirectoryAreRefused) {
    for (const char* bad : {"..", "../x", "a/../../x", "/etc/passwd", "harita/../../.."}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(rt::FileRef::storage(bad), rt::SecurityError);
        EXPECT_THROW(rt::FileRef::install(bad), rt::SecurityError);
    }
    EXPECT_THROW(rt::FileRef::storage("harita").resolve("../../x"), rt::SecurityError);
    EXPECT_THROW(rt::FileRef::storage("harita").resolve("/etc"), rt::SecurityError);
    EXPECT_EQ(rt::FileRef::storage("harita/kalici").resolve("../index.txt").relativePath(),
              "harita/index.txt");
    EXPECT_THROW(rt::FileRef::fromAddress("app-storage:/../x"), rt::SecurityError);
    // The explicit length keeps the zero byte and the b; a bare literal would end at a, an
    // acceptable path.
    EXPECT_THROW(rt::FileRef::storage(std::string_view("a\0b", 3)), rt::ArgumentError);
    EXPECT_THROW(rt::FileRef::fromAddress("http://x/y"), rt::ArgumentError);
    // Staying inside is fine, and the result is in normal form.
    EXPECT_EQ(rt::FileRef::storage("a/./b/../c//d").relativePath(), "a/c/d");
    EXPECT_EQ(rt::FileRef::fromAddress("app-storage:/harita/kalici/x.png?v=3").relativePath(),
              "harita/kalici/x.png");
    EXPECT_EQ(rt::FileRef::fromAddress("app:/onbellek/p1.dat").nativePath(),
              root / "install/onbellek/p1.dat");
    EXPECT_EQ(rt::FileRef::storage("pencere.txt").address(), "app-storage:/pencere.txt");
}

TEST_F(Files, ReadWriteAppendMoveDelete) {
    auto log = rt::FileRef::storage("vorna-shell.log");
    EXPECT_FALSE(log.exists());
    EXPECT_THROW(log.size(), rt::IOError);
    EXPECT_THROW(log.readAll(), rt::IOError);
    log.append("12:00:00 a\r\n");
    log.append("12:00:01 b\r\n");
    EXPECT_EQ(log.readText(), "12:00:00 a\r\n12:00:01 b\r\n");
    // Each line is 8 + 1 + 1 + 2 = 12 bytes, counting \r\n, so the two make 24.
    EXPECT_EQ(log.size(), 24);
    EXPECT_GT(log.modificationTime(), 1.6e12);
    EXPECT_EQ(log.readText(5), "12:00");

    // A write creates its directories; a move replaces an existing target.
    auto tmp = rt::FileRef::storage("harita/kalici/xml/tempinfos.xml.yaz123");
    auto target = rt::FileRef::storage("harita/kalici/xml/tempinfos.xml");
    target.write("old");
    tmp.write("new");
    EXPECT_THROW(tmp.moveTo(target), rt::IOError);
    tmp.moveTo(target, true);
    EXPECT_FALSE(tmp.exists());
    EXPECT_EQ(target.readText(), "new");
    target.writeAtomic(std::vector<uint8_t>{'x'});
    EXPECT_EQ(target.readText(), "x");

    auto dir = rt::FileRef::storage("harita/kalici");
    EXPECT_TRUE(dir.isDirectory());
    // The single entry is the directory xml; the file within it does not count, so the listing
    // goes one level deep.
    EXPECT_EQ(dir.list().size(), 1u);
    EXPECT_THROW(dir.deleteDirectory(false), rt::IOError);
    dir.deleteDirectory(true);
    EXPECT_FALSE(dir.exists());
    log.deleteFile();
    EXPECT_THROW(log.deleteFile(), rt::IOError);
    rt::FileRef::storage("a/b/c").createDirectory();
    EXPECT_TRUE(rt::FileRef::storage("a/b/c").isDirectory());
}

TEST_F(Files, AppendedLinesNeverJoinALineTornByACrash) {
    struct Case {
        const char* before; // nullptr: no file yet
        const char* after;
    };
    for (const Case& c : {Case{nullptr, "c\td\n"}, Case{"", "c\td\n"}, Case{"a\tb\n", "a\tb\nc\td\n"},
                          Case{"a\tb\nhalf/pa", "a\tb\nhalf/pa\nc\td\n"}}) {
        SCOPED_TRACE(c.before ? c.before : "(none)");
        auto index = rt::FileRef::storage("harita/index.txt");
        // Each case starts without the file, whatever the one before left, so nullptr means the
        // same wherever it stands in the list.
        if (index.exists()) index.deleteFile();
        if (c.before) index.write(std::string_view(c.before));
        index.appendLines("c\td\n");
        EXPECT_EQ(index.readText(), c.after);
    }
}

TEST_F(Files, InstallationDirectoryIsReadOnly) {
    auto shipped = rt::FileRef::install("onbellek/p1.dat");
    {
        std::FILE* f = std::fopen((root / "install/onbellek/p1.dat").c_str(), "w");
        std::fputs("bundle", f);
        std::fclose(f);
    }
    EXPECT_EQ(shipped.readText(), "bundle");
    EXPECT_THROW(shipped.write("x"), rt::SecurityError);
    EXPECT_THROW(shipped.deleteFile(), rt::SecurityError);
    EXPECT_THROW(shipped.moveTo(rt::FileRef::storage("p1.dat")), rt::SecurityError);
    EXPECT_EQ(shipped.readText(), "bundle");
}

} // namespace

namespace {

TEST_F(Files, StaleTemporaryFilesOfDeadWritersGoAtStart) {
    // A child that has exited and been waited for yields a process id that no longer belongs to a
    // running process. _exit keeps the child from running the parent's exit handlers.
    pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    // Must come before waitpid: a failed fork gives -1, which would there mean any child.
    ASSERT_GT(dead, 0);
    ::waitpid(dead, nullptr, 0);
    const fs::path dir = root / "storage" / "#kvstore" / "5tarn";
    fs::create_directories(dir);
    auto make = [&](const std::string& name) {
        std::ofstream(dir / name) << "x";
        return dir / name;
    };
    const std::string d = std::to_string(dead);
    fs::path stale = make("files.kv.tmp" + d + "-123456");
    fs::path staleTop = root / "storage" / ("vorna-shell.log.tmp" + d + "-7");
    std::ofstream(staleTop) << "x";
    fs::path ours = make("a.kv.tmp" + std::to_string(::getpid()) + "-5");
    fs::path living = make("b.kv.tmp1-9"); // pid 1 is always there
    // Has the dead id but lacks the dash and number after it, so the name does not match.
    fs::path unlike = make("notes.tmp" + d);
    fs::path kept = make("files.kv");

    // Two go, stale and staleTop: one lies in a nested directory and the other at the top, so the
    // sweep must descend.
    EXPECT_EQ(rt::removeStaleTemporaryFiles(root / "storage"), 2u);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(staleTop));
    for (auto& p : {ours, living, unlike, kept})
        EXPECT_TRUE(fs::exists(p)) << p;
}

} // namespace
