// Persistent copies: MD5-named files the loader asked for, fetched again by the cache
// while the loader is idle, tested against their names and kept in "harita/kalici".
#include "devicecache/cache_state.h"
#include "devicecache/index_file.h"
#include "devicecache/md5_name.h"
#include "devicecache/safe_write.h"
#include "devicecache/scheduling.h"

#include "contracts/game_site.h"

#include "runtime/io/files.h"

#include <cmath>

namespace devicecache {

namespace {

// Delay before the first tick and between ticks, in milliseconds.
constexpr double PUMP_MS = 500;

std::string kpath(const std::string& name) {
    return std::string(KDIR) + "/" + name;
}

// With a content encoding, Content-Length counts the encoded bytes, so kalNext must not compare it
// with the length of the body it holds.
bool encoded(const FetchResult& res) {
    std::string enc = res.header("content-encoding");
    if (enc.empty()) return false;
    for (auto& c : enc)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return enc != "identity";
}

void kalNext();

// Starts downloads only while the loader is idle, up to KALICI_PARALLEL at once, then schedules
// itself again. It stops only when the queue is empty and nothing is running, so a busy loader
// just delays the queue.
void pumpTick() {
    auto& s = state();
    if (!s.kPumpRunning) return;
    if (!loaderBusy()) {
        while (s.kRunning < VuskPack::KALICI_PARALLEL && !s.kQueue.empty())
            kalNext();
    }
    if (s.kQueue.empty() && s.kRunning == 0) {
        s.kPumpRunning = false;
        return;
    }
    later(PUMP_MS, pumpTick);
}

} // namespace

// The file is written before its index line, so a failed write leaves no line that names it. An
// exception is logged and not passed on, so callers are not told that the copy was not kept.
void storePersistent(const std::string& r, std::span<const std::uint8_t> body) {
    auto& s = state();
    try {
        std::int64_t length = std::int64_t(body.size());
        writeThroughTemp(rt::FileRef::storage(kpath(r)), body);
        std::string line = r + "\t" + std::to_string(length) + "\n";
        appendIndexLines(rt::FileRef::storage(kpath(INDEX)), line);
        // A replaced copy's old size comes off the total before the new one is added: 100 bytes
        // replaced by 150 leaves kBytes 50 higher, not 150.
        if (s.kHave.count(r)) s.kBytes -= s.kSize[r];
        s.kHave.insert(r);
        s.kSize[r] = length;
        s.kOk[r] = length;
        // emplace leaves an existing entry alone, so a copy already marked as served keeps that
        // mark.
        s.kTrustedNow.emplace(r, false);
        appendIndexLines(rt::FileRef::storage(kpath(VERIFIED)), line);
        s.kBytes += length;
    } catch (const std::exception& e) {
        say("save failed " + r + ": " + errorMessage(e));
    }
}

namespace {

// A listed file that is on the device in the pre-download directory.
bool preDownloaded(const std::string& r) {
    // The stored digest must equal the one in the current list; a file kept under an older digest
    // does not count as present.
    auto& s = state();
    auto w = s.want.find(r);
    if (w == s.want.end()) return false;
    auto h = s.have.find(r);
    return h != s.have.end() && h->second == w->second.md5;
}

// Takes one entry off the queue, which must not be empty, and either drops it or starts its
// download. Each call removes an entry, so the loop in pumpTick ends even when all of them are
// dropped.
void kalNext() {
    auto& s = state();
    std::string remainder = std::move(s.kQueue.front());
    s.kQueue.pop_front();
    // The address keeps the case the loader used, while every lookup and the stored name use the
    // lowercased r.
    std::string r = remainder;
    for (auto& c : r)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    // The loader's own download may have been kept in the meantime.
    if (s.kHave.count(r) || preDownloaded(r)) return;
    // Counted before fetch, because fetch can call back at once when the request cannot be made,
    // and the callback takes the count down again.
    ++s.kRunning;
    fetch(s.base + contracts::site::RESOURCE + remainder, true, {}, [r](FetchResult& res) {
        auto& st = state();
        // A body cut short fails as an I/O error that still carries what came and its status.
        const bool partial = res.kind == FetchResult::IoError && res.status == 200 && res.body;
        if (partial || (res.kind == FetchResult::Complete && (res.status == 200 || res.status == 0) && res.body &&
                        res.body->length() > 0)) {
            std::int64_t length = std::int64_t(res.body->length());
            std::string expected = res.header("content-length");
            std::int64_t want = parseSize(expected);
            // A missing Content-Length is not held against a complete body, but an unreadable one
            // parses to -1 and fails the comparison. With a header of 1000 and 900 bytes received,
            // the copy is rejected before its name is even checked.
            if (partial || (!encoded(res) && !expected.empty() && want != length)) {
                ++VuskPack::rejected;
                sorun("download cut short, not saved: " + r + " (" + std::to_string(length) + " of " +
                      (expected.empty() ? "?" : expected) + " bytes)");
            } else if (st.refused.count(r)) {
                say("refused in this run, not saved: " + r);
            } else if (!nameMatches(r, res.body->bytes())) {
                ++VuskPack::rejected;
                sorun("download does not match its name, not saved: " + r + " (" + std::to_string(length) + " bytes)");
            } else {
                storePersistent(r, res.body->bytes());
            }
        } else {
            say("persistent download failed: " + r + " (" + res.why() + ")");
            // Only 404 and 410 mark the file as absent; other failures, such as a 500 or a lost
            // connection, leave no mark.
            if (res.kind == FetchResult::IoError && (res.status == 404 || res.status == 410)) st.yok.insert(r);
        }
        --st.kRunning;
        if (!st.kQueue.empty()) startPump();
    });
}

} // namespace

// Rebuilds the sizes, the total and the verified list by replaying both index files in order, so
// later lines override earlier ones. The files themselves are not looked at here.
void openPersistentStore() {
    auto& s = state();
    try {
        std::string index = readIndexText(rt::FileRef::storage(kpath(INDEX)));
        forEachIndexLine(index, [&](std::string_view k, std::string_view v) {
            std::int64_t size = parseSize(v);
            std::string key(k);
            auto old = s.kSize.find(key);
            // A later line of size 0 cancels the copy (it was dropped).
            if (size <= 0 || !isSafeRelativePath(key)) {
                // Only a readable 0 cancels a copy; an unreadable size gives -1 and leaves the
                // earlier line in force. Lines of 100, 150 and 0 for one key take its share of
                // kBytes to 100, 150 and 0.
                if (size == 0 && old != s.kSize.end()) {
                    s.kBytes -= old->second;
                    s.kSize.erase(old);
                    s.kHave.erase(key);
                }
                return;
            }
            if (old != s.kSize.end()) s.kBytes -= old->second;
            s.kHave.insert(key);
            s.kSize[key] = size;
            s.kBytes += size;
        });
        std::string verified = readIndexText(rt::FileRef::storage(kpath(VERIFIED)));
        forEachIndexLine(verified, [&](std::string_view k, std::string_view v) {
            std::int64_t size = parseSize(v);
            if (size >= 0) s.kOk[std::string(k)] = size;
        });
        s.kdirOpen = true;
        say("device cache: " + std::to_string(s.kHave.size()) + " saved files, " +
            std::to_string(std::llround(double(s.kBytes) / 1048576.0)) + " MB");
    } catch (const std::exception& e) {
        say("device cache unavailable: " + errorMessage(e));
        // A failure can come after part of the index was applied, so everything read is cleared
        // and the store stays closed with no copies.
        s.kdirOpen = false;
        s.kHave.clear();
        s.kSize.clear();
        s.kOk.clear();
        s.kBytes = 0;
    }
}

// Takes the path in its original case, since kalNext builds the address from it. Duplicates are
// not filtered here.
void queuePersistent(const std::string& remainder) {
    state().kQueue.push_back(remainder);
    startPump();
}

// The flag allows one chain of timers at a time, so this can be called after each queued file or
// finished download without adding a second.
void startPump() {
    auto& s = state();
    if (s.kPumpRunning) return;
    s.kPumpRunning = true;
    later(PUMP_MS, pumpTick);
}

} // namespace devicecache
