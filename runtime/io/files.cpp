/*
 * Maps relative paths onto the storage and installation directories and does the file work there
 * with POSIX calls and std::filesystem. Text from outside passes through normaliseRelative before
 * it becomes a FileRef, so a stored relative path has no leading slash and no ".." part.
 * nativePath then joins it to a root held by the shared AppDirectories object, which creates the
 * storage directory on demand. Methods that change files call requireWritable first; the native
 * helpers at the end take full paths and make no such check. Failures with an errno value go
 * through ioFail, which picks the error number.
 */
#include "runtime/io/files.h"

#include "runtime/core/error.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace rt {

namespace {

// Callers pass err by value, saved before any cleanup, because close or unlink may overwrite
// errno. ENOENT alone selects FileNotFound; other codes become FileIO with the system's text.
[[noreturn]] void ioFail(const std::string& what, const fs::path& p, int err) {
    if (err == ENOENT) throw IOError("File or directory does not exist: " + p.string(), errnum::FileNotFound);
    throw IOError("File I/O Error: " + what + " " + p.string() + ": " + std::strerror(err), errnum::FileIO);
}

[[noreturn]] void escapes(std::string_view relative) {
    throw SecurityError("Security sandbox violation: path leaves its directory: " + std::string(relative),
                        errnum::SecuritySandbox);
}

// Writes everything or throws; handles short writes and EINTR.
void writeAllFd(int fd, std::span<const std::uint8_t> bytes, const fs::path& p) {
    // On failure the descriptor is closed here before the throw, so a caller that catches the
    // error must not close it again. After a short write the loop goes on from off: 100 bytes with
    // 60 taken leaves 40 for the next call.
    size_t off = 0;
    while (off < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            ioFail("write", p, e);
        }
        off += size_t(n);
    }
}

// Opens for writing (creating the file and its directories) with `flags` added.
int openForWrite(const fs::path& p, int flags) {
    // An error from create_directories is not reported here; if the directory is really missing,
    // the open below fails and names the cause.
    std::error_code ec;
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    int fd = ::open(p.c_str(), flags | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) ioFail("open", p, errno);
    return fd;
}

// flags says how existing content is treated: O_TRUNC replaces it, O_APPEND adds to it. The result
// of close is checked because some file systems report a failed write only there.
void writeWithFlags(const fs::path& p, std::span<const std::uint8_t> bytes, int flags) {
    int fd = openForWrite(p, flags | O_WRONLY);
    writeAllFd(fd, bytes, p);
    if (::close(fd) != 0) ioFail("close", p, errno);
}

// The span borrows the text's memory, so the text must outlive its use.
std::span<const std::uint8_t> asBytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

} // namespace

AppDirectories::AppDirectories() : storage_(defaultStorage()), install_(defaultInstall()) {}

// Both cached answers belong to the old directory, so they are cleared with the change; the next
// storage() call creates the new one.
void AppDirectories::setStorage(fs::path dir) {
    if (dir.empty()) return;
    storage_ = fs::absolute(dir).lexically_normal();
    storageReady_ = false;
    storageWritable_.reset();
}

bool AppDirectories::storageWritable() {
    if (!storageWritable_) {
        // Actually creating a file and writing one byte also catches a read-only mount or a full
        // disk, which permission bits would not show. O_EXCL keeps the probe from touching a file
        // that already has this name. Failure is cached as well, until setStorage is called with
        // another directory.
        const fs::path probe = storage() / (".yazilabilir-" + std::to_string(::getpid()));
        int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        storageWritable_ = fd >= 0 && ::write(fd, "1", 1) == 1;
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.c_str());
        }
    }
    return *storageWritable_;
}

void AppDirectories::setInstall(fs::path dir) {
    if (dir.empty()) return;
    install_ = fs::absolute(dir).lexically_normal();
}

// A failed creation leaves storageReady_ false, so the next call tries again; the path is returned
// either way and later file operations report the error.
const fs::path& AppDirectories::storage() {
    if (!storageReady_) {
        std::error_code ec;
        fs::create_directories(storage_, ec);
        storageReady_ = !ec;
    }
    return storage_;
}

fs::path AppDirectories::defaultStorage() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, since it would make the storage place depend on the
    // working directory.
    if (xdg && *xdg == '/') return fs::path(xdg) / "vorna";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / ".local" / "share" / "vorna";
}

fs::path AppDirectories::defaultInstall() {
    std::error_code ec;
    // For a program at /opt/x/bin/prog this gives /opt/x/share/vorna. When the link cannot be
    // read, the working directory stands in for the program's parent.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path() / "share" / "vorna";
    return (exe.parent_path() / ".." / "share" / "vorna").lexically_normal();
}

// Works on the text alone and never looks at the disk, so symbolic links are not resolved.
// "a/./b//../c" drops "." and the empty part, ".." removes b, and the result is "a/c". The root
// itself comes out as the empty string.
std::string normaliseRelative(std::string_view relative) {
    if (relative.find('\0') != std::string_view::npos)
        throw ArgumentError("A path may not contain a NUL byte.", errnum::NullArgument);
    if (!relative.empty() && relative.front() == '/') escapes(relative);
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        std::string_view part = relative.substr(start, end - start);
        if (part == "..") {
            // Checked at each step, not at the end: "a/../../b" is refused at its second "..",
            // although b follows.
            if (parts.empty()) escapes(relative);
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (auto p : parts) {
        if (!out.empty()) out += '/';
        out += p;
    }
    return out;
}

// An empty normal form returns root unchanged, because joining an empty path would add a trailing
// separator.
fs::path resolveBelow(const fs::path& root, std::string_view relative) {
    std::string norm = normaliseRelative(relative);
    return norm.empty() ? root : root / norm;
}

FileRef FileRef::storage(std::string_view relative) {
    return FileRef(FileRoot::Storage, normaliseRelative(relative));
}

FileRef FileRef::install(std::string_view relative) {
    return FileRef(FileRoot::Install, normaliseRelative(relative));
}

bool FileRef::isLocalAddress(std::string_view a) {
    return a.starts_with("app-storage:") || a.starts_with("app:");
}

FileRef FileRef::fromAddress(std::string_view a) {
    // Queries and fragments have no meaning for a file.
    auto cut = a.find_first_of("?#");
    if (cut != std::string_view::npos) a = a.substr(0, cut);
    if (a.starts_with("app-storage:")) {
        a.remove_prefix(12);
        // normaliseRelative refuses a leading slash, but address() writes one after the colon, so
        // the slashes are removed first: "app:/a/b" becomes "a/b".
        while (a.starts_with("/"))
            a.remove_prefix(1);
        return storage(a);
    }
    if (a.starts_with("app:")) {
        a.remove_prefix(4);
        while (a.starts_with("/"))
            a.remove_prefix(1);
        return install(a);
    }
    throw ArgumentError("Not a local file address: " + std::string(a));
}

// For the storage root this also creates the storage directory if needed, so even a query such as
// exists() can have that effect.
fs::path FileRef::nativePath() const {
    const fs::path& base = root_ == FileRoot::Storage ? AppDirectories::instance().storage()
                                                      : AppDirectories::instance().install();
    return relative_.empty() ? base : base / relative_;
}

std::string FileRef::address() const {
    return (root_ == FileRoot::Storage ? "app-storage:/" : "app:/") + relative_;
}

std::string FileRef::name() const {
    auto slash = relative_.rfind('/');
    return slash == std::string::npos ? relative_ : relative_.substr(slash + 1);
}

// Treats this path as a directory: "../c" resolved from "a/b" is joined to "a/b/../c" and gives
// "a/c". The leading slash needs its own check, since after joining it would be just an empty part
// and be dropped.
FileRef FileRef::resolve(std::string_view relative) const {
    std::string joined = relative_;
    if (!joined.empty()) joined += '/';
    joined += relative;
    // The new path must stay below this root, not just below this file.
    if (!relative.empty() && relative.front() == '/') escapes(relative);
    return FileRef(root_, normaliseRelative(joined));
}

// The parent of "a/b" is "a"; both "a" and the root itself give the root.
FileRef FileRef::parent() const {
    auto slash = relative_.rfind('/');
    return FileRef(root_, slash == std::string::npos ? std::string() : relative_.substr(0, slash));
}

// Follows symbolic links, and any stat failure counts as absent, including a directory on the way
// that may not be searched.
bool FileRef::exists() const {
    struct stat st;
    return ::stat(nativePath().c_str(), &st) == 0;
}

bool FileRef::isDirectory() const {
    struct stat st;
    return ::stat(nativePath().c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::int64_t FileRef::size() const {
    struct stat st;
    auto p = nativePath();
    if (::stat(p.c_str(), &st) != 0) ioFail("stat", p, errno);
    return st.st_size;
}

double FileRef::modificationTime() const {
    struct stat st;
    auto p = nativePath();
    if (::stat(p.c_str(), &st) != 0) ioFail("stat", p, errno);
    // Seconds and nanoseconds both become milliseconds: 10 s and 500000000 ns give 10500.
    return double(st.st_mtim.tv_sec) * 1000.0 + double(st.st_mtim.tv_nsec) / 1e6;
}

std::vector<FileRef> FileRef::list() const {
    std::vector<FileRef> out;
    std::error_code ec;
    auto p = nativePath();
    // An error during the walk ends the loop and is thrown below, so a partial list is never
    // returned. Entries come in the order the file system gives them, unsorted.
    for (auto it = fs::directory_iterator(p, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        out.push_back(resolve(it->path().filename().string()));
    if (ec) ioFail("list", p, ec.value());
    return out;
}

void FileRef::requireWritable() const {
    if (root_ == FileRoot::Install)
        throw SecurityError("Security sandbox violation: the installation directory is read-only: " +
                                address(),
                            errnum::SecuritySandbox);
}

void FileRef::createDirectory() const {
    requireWritable();
    std::error_code ec;
    auto p = nativePath();
    fs::create_directories(p, ec);
    if (ec) ioFail("mkdir", p, ec.value());
}

void FileRef::deleteFile() const {
    requireWritable();
    auto p = nativePath();
    if (isDirectory()) ioFail("delete (is a directory)", p, EISDIR);
    if (::unlink(p.c_str()) != 0) ioFail("delete", p, errno);
}

void FileRef::deleteDirectory(bool recursive) const {
    requireWritable();
    // An empty relative path is the storage root; without this check a recursive delete would take
    // everything the application has stored.
    if (relative_.empty())
        throw SecurityError("The storage directory itself cannot be deleted.", errnum::SecuritySandbox);
    auto p = nativePath();
    if (!isDirectory()) ioFail("rmdir", p, exists() ? ENOTDIR : ENOENT);
    std::error_code ec;
    // Without recursive, fs::remove refuses a directory that still has entries, and that error is
    // thrown below.
    if (recursive)
        fs::remove_all(p, ec);
    else
        fs::remove(p, ec);
    if (ec) ioFail("rmdir", p, ec.value());
}

void FileRef::moveTo(const FileRef& dest, bool overwrite) const {
    requireWritable();
    dest.requireWritable();
    auto from = nativePath();
    auto to = dest.nativePath();
    // The source is checked before anything changes, so moving a missing file neither creates
    // directories nor removes the target.
    if (!exists()) ioFail("move", from, ENOENT);
    if (!overwrite && dest.exists()) ioFail("move (target exists)", to, EEXIST);
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    // rename(2) replaces a file atomically; a directory target must go first.
    if (overwrite && dest.isDirectory() && !isDirectory()) fs::remove_all(to, ec);
    if (::rename(from.c_str(), to.c_str()) != 0) ioFail("move", from, errno);
}

ByteArray FileRef::readAll() const {
    return readNativeFile(nativePath());
}

std::string FileRef::readText(std::size_t maxBytes) const {
    return readNativeFile(nativePath(), maxBytes).toString();
}

void FileRef::write(std::span<const std::uint8_t> bytes) const {
    requireWritable();
    // Truncates in place, so a reader or a crash can meet a half-written file; writeAtomic avoids
    // that.
    writeWithFlags(nativePath(), bytes, O_TRUNC);
}

void FileRef::write(std::string_view text) const {
    write(asBytes(text));
}

void FileRef::append(std::span<const std::uint8_t> bytes) const {
    requireWritable();
    writeWithFlags(nativePath(), bytes, O_APPEND);
}

void FileRef::append(std::string_view text) const {
    append(asBytes(text));
}

void FileRef::appendLines(std::string_view lines) const {
    requireWritable();
    const fs::path p = nativePath();
    // Opened for reading too, because pread needs it to fetch the last byte; O_APPEND still sends
    // the writes to the end.
    int fd = openForWrite(p, O_RDWR | O_APPEND);
    struct stat st {};
    char last = '\n';
    // An empty file, or one whose last byte cannot be read, counts as ending in a line feed, so
    // nothing is put before the lines.
    if (::fstat(fd, &st) == 0 && st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) != 1) last = '\n';
    if (last != '\n') {
        // The line feed and the lines share one buffer so they go out together: "a\nb" plus "c\n"
        // becomes "a\nb\nc\n".
        std::string joined;
        joined.reserve(lines.size() + 1);
        joined.append(1, '\n').append(lines);
        writeAllFd(fd, asBytes(joined), p);
    } else {
        writeAllFd(fd, asBytes(lines), p);
    }
    if (::close(fd) != 0) ioFail("close", p, errno);
}

void FileRef::writeAtomic(std::span<const std::uint8_t> bytes) const {
    requireWritable();
    writeNativeFileAtomic(nativePath(), bytes);
}

ByteArray readNativeFile(const fs::path& p, std::size_t maxBytes) {
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) ioFail("open", p, errno);
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        ioFail("read (is a directory)", p, EISDIR);
    }
    std::vector<std::uint8_t> out;
    // The reported size is only a hint for the reservation; the loop reads to the end of the file,
    // as a file may grow or, like those in /proc, report size 0.
    if (st.st_size > 0) out.reserve(std::min<size_t>(size_t(st.st_size), maxBytes));
    std::uint8_t buf[65536];
    while (out.size() < maxBytes) {
        // Each read asks for no more than is still allowed: with maxBytes 70000 and a full first
        // read of 65536, the second asks for 4464.
        ssize_t n = ::read(fd, buf, std::min(sizeof buf, maxBytes - out.size()));
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            ioFail("read", p, e);
        }
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    ::close(fd);
    return ByteArray(std::move(out));
}

namespace {
// The writer's process id in "<name>.tmp<pid>-<n>", or 0 when the name is not of that form.
pid_t temporaryFileOwner(const std::string& name) {
    size_t at = name.rfind(".tmp");
    if (at == std::string::npos) return 0;
    std::string_view rest = std::string_view(name).substr(at + 4);
    size_t dash = rest.find('-');
    // Both numbers must be present, and at most nine digits are taken for the process id, so the
    // conversion below cannot overflow. "save.dat.tmp412-77" yields 412.
    if (dash == 0 || dash == std::string_view::npos || dash > 9 || dash + 1 == rest.size()) return 0;
    auto digits = [](std::string_view d) {
        return std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1))) return 0;
    return pid_t(std::stol(std::string(rest.substr(0, dash))));
}

bool processAlive(pid_t pid) {
    // Signal 0 delivers nothing and only tests whether the process exists; EPERM means it does but
    // belongs to another user.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}
} // namespace

std::size_t removeStaleTemporaryFiles(const fs::path& dir) {
    std::size_t removed = 0;
    std::error_code ec;
    fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        pid_t owner = temporaryFileOwner(it->path().filename().string());
        // Zero marks a name of another form, and such files stay. If a dead writer's id has since
        // gone to a new process, its file stays too, until a later call finds that id unused.
        if (owner <= 0 || owner == ::getpid() || processAlive(owner)) continue;
        std::error_code rm;
        if (fs::remove(it->path(), rm)) ++removed;
    }
    return removed;
}

void writeNativeFileAtomic(const fs::path& p, std::span<const std::uint8_t> bytes) {
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    static std::mt19937_64 rng{std::random_device{}()};
    fs::path tmp = p;
    // Same directory as the target, because rename cannot cross file systems. temporaryFileOwner
    // parses this name, so the two must change together.
    tmp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(rng() % 1000000000);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) ioFail("open", tmp, errno);
    try {
        // writeAllFd has already closed the descriptor when it throws, so the handler only removes
        // the partial file.
        writeAllFd(fd, bytes, tmp);
    } catch (...) {
        ::unlink(tmp.c_str());
        throw;
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int e = errno;
        ::unlink(tmp.c_str());
        ioFail("sync", tmp, e);
    }
    // Comes last, after the sync, so the target's name never points at content that has not
    // reached the disk; on failure the old target is untouched.
    if (::rename(tmp.c_str(), p.c_str()) != 0) {
        int e = errno;
        ::unlink(tmp.c_str());
        ioFail("rename", p, e);
    }
}

} // namespace rt
