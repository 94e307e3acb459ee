/*
 * Checks the stored copies against their index lines and MD5 names, deletes those that do not
 * match, and adds index lines that are missing. verifyCacheCommand() prints the totals of
 * verifyCache(), which runs three passes of one Checker: temporary files, pre-downloaded copies,
 * persistent copies. The passes share the output stream and the running summary. A file that
 * cannot be read or deleted is counted as failed and the pass goes on.
 */
#include "devicecache/verify_cache.h"

#include "devicecache/cache_list.h"
#include "devicecache/cache_state.h"
#include "devicecache/download_lock.h"
#include "devicecache/index_file.h"
#include "devicecache/md5_name.h"
#include "devicecache/safe_write.h"

#include "runtime/io/files.h"
#include "runtime/util/md5.h"

#include <chrono>
#include <filesystem>
#include <map>

namespace devicecache {

namespace {

namespace fs = std::filesystem;

// Index files are only appended to here, so a key can occur several times and the last line
// counts. This is what lets the passes below correct an entry by adding a line. Keys and values
// are copied because the text they point into is gone after the call.
std::map<std::string, std::string> readLastWins(const rt::FileRef& file) {
    std::map<std::string, std::string> out;
    forEachIndexLine(readIndexText(file), [&](std::string_view k, std::string_view v) { out[std::string(k)] = std::string(v); });
    return out;
}

// Built as {out, {}}, so the order of the two fields matters.
struct Checker {
    std::ostream& out;
    VerifySummary sum;

    // Does not pass on a failed deletion, so callers can go on with the next file; removed is
    // raised only once the file is really gone.
    void remove(const rt::FileRef& f, const std::string& why) {
        try {
            f.deleteFile();
            ++sum.removed;
            out << "removed " << f.relativePath() << " (" << why << ")\n";
        } catch (const std::exception& e) {
            ++sum.failed;
            out << "could not remove " << f.relativePath() << ": " << errorMessage(e) << "\n";
        }
    }

    // Pre-downloaded copies: their content against the digest of their index line.
    void preDownloaded() {
        rt::FileRef index = rt::FileRef::storage(std::string(DIR) + "/" + INDEX);
        auto have = readLastWins(index);
        auto verified = readLastWins(rt::FileRef::storage(std::string(DIR) + "/" + VERIFIED));
        // Lines for the VERIFIED file only; the index already has them.
        std::string missingLines;
        for (const auto& [path, md5] : have) {
            // An index line that names the cache's own files (from an older list) is no copy.
            if (!isSafeRelativePath(path) || isReservedCachePath(path)) continue;
            rt::FileRef f = rt::FileRef::storage(std::string(DIR) + "/" + path);
            // An index line without a file is skipped and not counted as checked.
            if (!f.exists() || f.isDirectory()) continue;
            ++sum.checked;
            try {
                rt::ByteArray bytes = f.readAll();
                sum.bytes += std::int64_t(bytes.length());
                if (rt::md5Hex(bytes.bytes()) != md5) {
                    remove(f, "md5 does not match the index");
                    continue;
                }
                ++sum.good;
                auto v = verified.find(path);
                // Also true when VERIFIED has an older digest for the path: the new line is
                // appended after it and wins at the next reading.
                if (v == verified.end() || v->second != md5) missingLines += path + "\t" + md5 + "\n";
            } catch (const std::exception& e) {
                ++sum.failed;
                out << "could not read " << f.relativePath() << ": " << errorMessage(e) << "\n";
            }
        }
        // MD5-named copies that no index line names (a write whose line was lost): recorded
        // when their bytes match their name.
        std::string orphanLines;
        fs::path root = rt::FileRef::storage(DIR).nativePath();
        std::error_code ec;
        // With the error code a missing folder gives no exception but ends the loop at once. The
        // same ec is set or cleared by each call in the loop, which is why it is tested right
        // after relative().
        for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            // Forward slashes on each platform, as in the index keys it is compared with.
            std::string rel = fs::relative(it->path(), root, ec).generic_string();
            if (ec) break;
            // This folder is left out as a whole; its entries are no pre-downloaded copies.
            if (it->is_directory(ec) && rel == "kalici") {
                it.disable_recursion_pending();
                continue;
            }
            // Names in have were dealt with above. Of the rest only MD5-named files can be judged,
            // since without an index line the name is the only record of what the bytes should be.
            if (!it->is_regular_file(ec) || have.count(rel) || isReservedCachePath(rel) || !isMd5Named(rel) ||
                !isSafeRelativePath(rel))
                continue;
            rt::FileRef f = rt::FileRef::storage(std::string(DIR) + "/" + rel);
            ++sum.checked;
            try {
                rt::ByteArray bytes = f.readAll();
                sum.bytes += std::int64_t(bytes.length());
                std::string md5 = rt::md5Hex(bytes.bytes());
                if (!nameMatchesDigest(rel, md5)) {
                    remove(f, "md5 does not match the name");
                    continue;
                }
                // Counted as repaired, not good, because the index has to change.
                ++sum.repaired;
                orphanLines += rel + "\t" + md5 + "\n";
                out << "recorded " << f.relativePath() << " (" << bytes.length() << " bytes, no index line)\n";
            } catch (const std::exception& e) {
                ++sum.failed;
                out << "could not read " << f.relativePath() << ": " << errorMessage(e) << "\n";
            }
        }
        appendIndexLines(index, orphanLines);
        // Orphans go into both files, the lines of missingLines only here.
        appendIndexLines(rt::FileRef::storage(std::string(DIR) + "/" + VERIFIED), missingLines + orphanLines);
    }

    // Persistent copies: size against the index, content against the MD5 name. A good
    // MD5-named copy that no index line names (a write whose line was lost) is recorded.
    void persistent() {
        // In this folder the value of an index line is a size, not a digest.
        auto sizes = readLastWins(rt::FileRef::storage(std::string(KDIR) + "/" + INDEX));
        std::string lines;
        fs::path root = rt::FileRef::storage(KDIR).nativePath();
        std::error_code ec;
        if (!fs::is_directory(root, ec)) return;
        for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (ec) break;
            if (!it->is_regular_file(ec)) continue;
            std::string rel = fs::relative(it->path(), root, ec).generic_string();
            if (ec || !isMd5Named(rel)) continue;
            rt::FileRef f = rt::FileRef::storage(std::string(KDIR) + "/" + rel);
            ++sum.checked;
            try {
                rt::ByteArray bytes = f.readAll();
                sum.bytes += std::int64_t(bytes.length());
                auto recorded = sizes.find(rel);
                // No file has length -1, so a copy without an index line cannot count as good and
                // goes on to be recorded.
                std::int64_t want = recorded == sizes.end() ? -1 : parseSize(recorded->second);
                // The name is tested first, because the content decides whether a copy stays; the
                // size only corrects the index. A copy of 12 bytes that matches its name but is
                // listed with 10 is kept, and a line with 12 is added.
                if (!nameMatches(rel, bytes.bytes())) {
                    remove(f, "md5 does not match the name");
                } else if (want == std::int64_t(bytes.length())) {
                    ++sum.good;
                } else if (bytes.length() > 0) {
                    lines += rel + "\t" + std::to_string(bytes.length()) + "\n";
                    ++sum.repaired;
                    out << "recorded " << f.relativePath() << " (" << bytes.length() << " bytes, index said "
                        << (want < 0 ? std::string("nothing") : std::to_string(want)) << ")\n";
                } else {
                    // Reached by an empty copy that matches its name but is not listed with size
                    // 0.
                    remove(f, "empty");
                }
            } catch (const std::exception& e) {
                ++sum.failed;
                out << "could not read " << f.relativePath() << ": " << errorMessage(e) << "\n";
            }
        }
        appendIndexLines(rt::FileRef::storage(std::string(KDIR) + "/" + INDEX), lines);
        appendIndexLines(rt::FileRef::storage(std::string(KDIR) + "/" + VERIFIED), lines);
    }

    // Temporary files of writes cut short by a process that is gone; a running client's
    // writes in progress are left alone.
    void temporaries() {
        fs::path root = rt::FileRef::storage(DIR).nativePath();
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (ec) break;
            // Judged by the file name alone, in all subfolders.
            if (!it->is_regular_file(ec) || !isTornWrite(it->path().filename().string())) continue;
            // Relative to the storage root, not to the cache folder, because storage() below takes
            // it from there.
            std::string rel = fs::relative(it->path(), rt::FileRef::storage().nativePath(), ec).generic_string();
            if (ec) continue;
            remove(rt::FileRef::storage(rel), "unfinished write");
        }
    }
};

} // namespace

VerifySummary verifyCache(std::ostream& out) {
    Checker c{out, {}};
    // Without a cache folder there is nothing to check: all passes are skipped and nothing is
    // printed.
    if (!rt::FileRef::storage(DIR).isDirectory()) return c.sum;
    try {
        // Only a notice; the passes run all the same.
        if (downloadLockHeldElsewhere()) out << "a client is downloading: its writes in progress are left alone\n";
        c.temporaries();
        c.preDownloaded();
        c.persistent();
    } catch (const std::exception& e) {
        // An exception that leaves a pass also skips the passes after it, but the counts so far
        // are kept.
        ++c.sum.failed;
        out << "verify failed: " << errorMessage(e) << "\n";
    }
    return c.sum;
}

int verifyCacheCommand(std::ostream& out) {
    VerifySummary s = verifyCache(out);
    // Removed temporary files are in removed but not in checked, so the parts can add up to more
    // than checked.
    out << "checked " << s.checked << ", good " << s.good << ", repaired " << s.repaired << ", removed " << s.removed
        << ", bytes " << s.bytes;
    if (s.failed) out << ", not repaired " << s.failed;
    out << "\n";
    // Removed or repaired copies alone still give 0; only something that could not be dealt with
    // gives 1.
    return s.failed ? 1 : 0;
}

} // namespace devicecache
