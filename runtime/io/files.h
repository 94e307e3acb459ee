#pragma once
// The application's two directories and the files inside them. The storage directory
// is writable and per application; the installation directory is read-only. Every
// path given from outside is relative to one of them and may never leave it.
//
// Errors: a path that leaves its directory ("..", an absolute part) raises
// SecurityError #2048; a NUL byte in a path raises ArgumentError; writing below the
// installation directory raises SecurityError #2048; a missing file raises IOError
// #3003; any other failure of the file system raises IOError #2038.
#include "runtime/core/error.h"
#include "runtime/util/byte_array.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

namespace errnum {
inline constexpr int FileIO = 2038;       // "File I/O Error."
inline constexpr int FileNotFound = 3003; // "File or directory does not exist."
} // namespace errnum

class AppDirectories {
public:
    static AppDirectories& instance();

    // Set at start-up from the options; empty paths keep the defaults.
    void setStorage(std::filesystem::path dir);
    void setInstall(std::filesystem::path dir);
    // The storage directory is created when first asked for.
    const std::filesystem::path& storage();
    // Whether a file can be written there (tried once per directory). A run on a storage
    // that takes nothing plays on without storing.
    bool storageWritable();
    const std::filesystem::path& install() const { return install_; }

    // $XDG_DATA_HOME/vorna, else ~/.local/share/vorna.
    static std::filesystem::path defaultStorage();
    // <dir of the running program>/../share/vorna.
    static std::filesystem::path defaultInstall();

private:
    friend class Runtime;
    AppDirectories();
    std::filesystem::path storage_;
    std::filesystem::path install_;
    bool storageReady_ = false;
    std::optional<bool> storageWritable_;
};

// Lexically resolves `relative` below `root`. "." and empty parts are dropped; ".." is
// allowed only while it stays inside. Throws as described at the top.
std::filesystem::path resolveBelow(const std::filesystem::path& root, std::string_view relative);
// The relative path in normal form ("a/b/c"), with the same checks.
std::string normaliseRelative(std::string_view relative);

enum class FileRoot { Storage, Install };

// A file or directory below one of the two roots.
class FileRef {
public:
    static FileRef storage(std::string_view relative = {});
    static FileRef install(std::string_view relative = {});
    // "app-storage:/x" or "app:/x"; ArgumentError for any other address.
    static FileRef fromAddress(std::string_view address);
    static bool isLocalAddress(std::string_view address);

    FileRoot root() const { return root_; }
    const std::string& relativePath() const { return relative_; }
    // Full path on this machine.
    std::filesystem::path nativePath() const;
    std::string address() const; // "app-storage:/a/b" or "app:/a/b"
    std::string name() const;
    FileRef resolve(std::string_view relative) const;
    FileRef parent() const;

    bool exists() const;
    bool isDirectory() const;
    // Bytes; IOError #3003 when missing.
    std::int64_t size() const;
    // Milliseconds since the epoch; IOError #3003 when missing.
    double modificationTime() const;
    std::vector<FileRef> list() const;

    void createDirectory() const; // with its parents; existing is fine
    void deleteFile() const;      // IOError #3003 when missing
    void deleteDirectory(bool recursive = false) const;
    // Moves onto `dest`, replacing an existing file when `overwrite`; IOError otherwise.
    void moveTo(const FileRef& dest, bool overwrite = false) const;

    ByteArray readAll() const;
    std::string readText(std::size_t maxBytes = SIZE_MAX) const;
    // Creates the parent directories as needed.
    void write(std::span<const std::uint8_t> bytes) const;
    void write(std::string_view text) const;
    void append(std::span<const std::uint8_t> bytes) const;
    void append(std::string_view text) const;
    // Appends whole lines in one write. When the file does not end in a line feed (its
    // last line was torn by a crash), a line feed goes first, so new lines never join it.
    void appendLines(std::string_view lines) const;
    // Writes a temporary file beside the target, syncs it and renames it over the target,
    // so a reader sees the old content or the new one, never a mix.
    void writeAtomic(std::span<const std::uint8_t> bytes) const;

private:
    FileRef(FileRoot root, std::string relative) : root_(root), relative_(std::move(relative)) {}
    void requireWritable() const;
    FileRoot root_;
    std::string relative_;
};

// Whole-file helpers on native paths, used by the services themselves.
ByteArray readNativeFile(const std::filesystem::path& path, std::size_t maxBytes = SIZE_MAX);
void writeNativeFileAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
// Removes, anywhere below dir, the temporary files that writeNativeFileAtomic left when
// its process died mid-write (those of living processes stay). Returns how many went.
std::size_t removeStaleTemporaryFiles(const std::filesystem::path& dir);

} // namespace rt
