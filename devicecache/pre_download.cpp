// Pre-download: the files of the cache list that are not on the device yet, in bundles
// where the list assigns them, else one by one. Only the process holding the lock
// downloads; network work gives way to the loader.
#include "devicecache/bundle_reader.h"
#include "devicecache/cache_state.h"
#include "devicecache/download_lock.h"
#include "devicecache/index_file.h"
#include "devicecache/safe_write.h"
#include "devicecache/scheduling.h"

#include "contracts/game_site.h"

#include "runtime/io/files.h"
#include "runtime/platform/runtime_facts.h"
#include "runtime/util/md5.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace devicecache {

namespace {

// One slice of unpacking stays well inside a frame.
constexpr double SLICE_BUDGET_MS = 4;
// The most Unpack::step hashes between two looks at the clock. A member of 600 KB takes three
// passes: 256, 256 and 88 KB.
constexpr std::size_t HASH_CHUNK = 256 * 1024;

// Only the text is lowered, so the word has to be given in lower case.
bool containsNoCase(std::string text, std::string_view word) {
    for (auto& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text.find(word) != std::string::npos;
}

void chain();
void nextBundle();

// A listed file that is on the device: a copy with the listed digest, or a persistent
// copy, which passed the test of its MD5 name.
bool onDevice(const std::string& path) {
    auto& s = state();
    auto w = s.want.find(path);
    auto h = s.have.find(path);
    return (w != s.want.end() && h != s.have.end() && h->second == w->second.md5) || s.kHave.count(path);
}

void finishedLine() {
    say("pre-download finished: " + std::to_string(VuskPack::downloaded) + " files");
}

// The lock stays refreshed while anything is left to do.
void lockTick() {
    auto& s = state();
    if (!s.lockHeld) return;
    // The queues alone do not show that the work is over. A bundle being fetched or unpacked has
    // already left s.bundles, and its failure would refill s.queue; a running single download has
    // likewise left the queue.
    if (s.bundles.empty() && s.queue.empty() && s.running == 0 && !s.bundleBusy) {
        s.lockHeld = false;
        releaseDownloadLock();
        return;
    }
    refreshDownloadLock();
    // Each tick schedules the next one, so the branch above ends the ticking by returning without
    // a new timer.
    later(LOCK_REFRESH_MS, lockTick);
}

// The shipped copy counts only when its size equals the listed one. An error while looking is
// answered with no, which sends the bundle to the network instead.
bool isShipped(const BundleLine& b) {
    try {
        rt::FileRef f = rt::FileRef::install(std::string(SHIPPED_DIR) + b.path);
        return f.exists() && !f.isDirectory() && f.size() == b.size;
    } catch (...) {
        say("shipped copy of " + b.path + " not usable: " + errorMessage(std::current_exception()));
        return false;
    }
}

std::string indexPath(const char* name) {
    return std::string(DIR) + "/" + name;
}

// Cuts one arrived bundle into its members over several slices, hashing in chunks so
// that no slice holds the event thread for long.
struct Unpack : std::enable_shared_from_this<Unpack> {
    BundleJob job;
    rt::BytesPtr bytes;
    std::chrono::steady_clock::time_point started;
    std::size_t member = 0;
    // How much of the current member md5 has taken in. Together with member and md5 it carries a
    // half-hashed file from one slice to the next.
    std::size_t hashed = 0;
    rt::Md5 md5;
    int written = 0;
    std::string batch;
    // Set by a failed write; it ends the bundle early, and step still flushes the batch and moves
    // on to the next bundle.
    bool stopped = false;

    // Works until the budget is spent, then schedules itself again. The clock is read only between
    // chunks, so a slice may run over by the chunk or file write it has begun.
    void step() {
        auto t0 = std::chrono::steady_clock::now();
        auto elapsed = [&] {
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        };
        auto& s = state();
        while (member < job.members.size() && !stopped && elapsed() < SLICE_BUDGET_MS) {
            const std::string& path = job.members[member];
            auto w = s.want.find(path);
            std::optional<MemberStretch> stretch;
            // Where the member lies comes from the list, but is checked against the length that
            // arrived. Without a stretch the member is skipped, so the pointer arithmetic below
            // runs only on a stretch that was granted.
            if (w != s.want.end()) stretch = memberStretch(w->second.offset, w->second.size, bytes->length());
            if (!stretch) {
                nextMember();
                continue;
            }
            std::size_t take = std::min(HASH_CHUNK, stretch->size - hashed);
            md5.update(std::span<const std::uint8_t>(bytes->data() + stretch->offset + hashed, take));
            hashed += take;
            // The member is not hashed to its end yet: back to the loop head, which looks at the
            // clock before the next chunk.
            if (hashed < stretch->size) continue;
            std::string digest = md5.finishHex();
            // A refused path is tested before the digest, so it does not raise the count of
            // rejected files.
            if (s.refused.count(path)) {
                say("refused in this run, not saved: " + path);
            } else if (digest != w->second.md5) {
                ++VuskPack::rejected;
                sorun("bundle file does not match the list, not saved: " + path);
            } else {
                try {
                    writeThroughTemp(rt::FileRef::storage(indexPath(path.c_str())),
                                     std::span<const std::uint8_t>(bytes->data() + stretch->offset, stretch->size));
                    // Recorded only after the write has returned: a write that throws leaves no
                    // entry for a copy that is not there.
                    s.have[path] = digest;
                    s.bOk[path] = digest;
                    batch += path + "\t" + digest + "\n";
                    ++written;
                } catch (const std::exception& e) {
                    say("write failed in " + job.line.path + ": " + errorMessage(e));
                    stopped = true;
                }
            }
            nextMember();
        }
        // Lines of each slice go out at once, so a copy written before a crash is known.
        flushBatch();
        if (member < job.members.size() && !stopped) {
            // The timer holds a shared pointer, which keeps the job and the bytes alive between
            // slices. This needs the object to be owned by a shared_ptr, as nextBundle creates it.
            later(1, [self = shared_from_this()] { self->step(); });
            return;
        }
        VuskPack::downloaded += written;
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        say("bundle " + job.line.path + ": " + std::to_string(written) + " files, " +
            std::to_string(std::llround(double(bytes->length()) / 1024.0)) + " KB in " + std::to_string(std::llround(ms)) +
            " ms");
        // Lets go of the bundle's bytes before nextBundle may fetch another one.
        bytes.reset();
        state().bundleBusy = false;
        nextBundle();
    }

    // Moves on for saved, skipped and rejected members alike. Position and digest start afresh, or
    // the next file's hash would continue from the last one's.
    void nextMember() {
        ++member;
        hashed = 0;
        md5 = rt::Md5();
    }

    void flushBatch() {
        if (batch.empty()) return;
        try {
            // The index goes first: if this append throws, the list of verified copies is not
            // touched. The batch is cleared either way, so its lines are not tried again.
            appendIndexLines(rt::FileRef::storage(indexPath(INDEX)), batch);
            appendIndexLines(rt::FileRef::storage(indexPath(VERIFIED)), batch);
        } catch (const std::exception& e) {
            say("index write failed: " + errorMessage(e));
        }
        batch.clear();
    }
};

// Every member goes to the back of the single-file queue, which is not worked on until the
// remaining bundles are done. Clearing bundleBusy and calling nextBundle keeps the sequence going.
void bundleFailed(const BundleJob& job, const std::string& kind) {
    auto& s = state();
    say("bundle failed " + job.line.path + " (" + kind + "), files go one by one");
    for (const auto& m : job.members)
        s.queue.push_back(m);
    s.bundleBusy = false;
    nextBundle();
}

// Drives the whole download, one bundle at a time. It is called again when a bundle has been
// unpacked or has failed, and by its own timers; with no bundle left it starts the single files.
void nextBundle() {
    auto& s = state();
    // Shipped bundles go at once; the network waits out the start delay even when
    // they came first.
    bool networkNext = s.bundles.empty() ? !s.queue.empty() : !s.bundles.front().shipped;
    // What is left of the start delay. With a delay of 3000 ms and a list that arrived at 5000, a
    // call at 6000 waits another 2000.
    double wait = s.listArrivedAt + VuskPack::START_DELAY_MS - now();
    if (networkNext && wait > 0) {
        later(wait, nextBundle);
        return;
    }
    // A shipped bundle does not use the network and so need not wait for the loader. A network
    // bundle stays at the front and is tried again a second later.
    if (!s.bundles.empty() && !s.bundles.front().shipped && loaderBusy()) {
        later(1000, nextBundle);
        return;
    }
    if (s.bundles.empty()) {
        // Each call starts at most one download, and each download that ends calls chain once
        // more, so up to PARALLEL of them run side by side.
        for (int i = 0; i < VuskPack::PARALLEL; ++i)
            chain();
        if (s.queue.empty()) finishedLine();
        return;
    }
    BundleJob job = std::move(s.bundles.front());
    s.bundles.pop_front();
    // Once the loader has fetched some of a bundle's files, the bundle would bring them a
    // second time: the rest go one by one.
    size_t kept = job.shipped ? 0 : std::size_t(std::count_if(job.members.begin(), job.members.end(), onDevice));
    if (kept > 0) {
        size_t rest = 0;
        for (const auto& m : job.members)
            if (!onDevice(m)) {
                s.queue.push_back(m);
                ++rest;
            }
        say("bundle " + job.line.path + ": " + std::to_string(kept) + " files kept from the loader, " +
            std::to_string(rest) + " go one by one");
        nextBundle();
        return;
    }
    s.bundleBusy = true;
    std::string url = job.shipped ? "app:/" + std::string(SHIPPED_DIR) + job.line.path
                                  : s.base + contracts::site::RESOURCE + job.line.path;
    auto started = std::chrono::steady_clock::now();
    // The callback owns the job and is mutable so that it can pass it on to Unpack. Both failure
    // checks come before that move, because bundleFailed still needs the member list.
    fetch(url, false, {}, [job = std::move(job), started](FetchResult& res) mutable {
        if (res.kind != FetchResult::Complete) return bundleFailed(job, res.kindName());
        // The offsets of the members refer to the listed bundle, so a body of another length is
        // not cut at all.
        if (!res.body || std::int64_t(res.body->length()) != job.line.size) return bundleFailed(job, "size");
        auto unpack = std::make_shared<Unpack>();
        unpack->job = std::move(job);
        unpack->bytes = res.body;
        unpack->started = started;
        unpack->step();
    });
}

// Each single download must end here exactly once, whatever its outcome. Otherwise running would
// never return to zero and lockTick would go on holding the lock. The counters change before
// chain, which reads failures.
void downloadEnded(bool failed) {
    auto& s = state();
    --s.running;
    if (failed) ++s.failures;
    chain();
    if (s.queue.empty() && s.running == 0) finishedLine();
}

void chain() {
    auto& s = state();
    // Files the loader fetched in the meantime are kept already.
    while (!s.queue.empty() && onDevice(s.queue.front()))
        s.queue.pop_front();
    // The failures of all chains are added up and a success does not lower the sum. At the limit
    // no new download starts, while those under way still finish.
    if (s.queue.empty() || s.failures >= VuskPack::MAX_FAILURES) return;
    std::string path = std::move(s.queue.front());
    s.queue.pop_front();
    ++s.running;
    fetch(s.base + contracts::site::RESOURCE + path, false, {}, [path](FetchResult& res) {
        auto& st = state();
        if (res.kind != FetchResult::Complete || !res.body || res.body->length() == 0) {
            say("download failed: " + path + " (" + res.why() + ")");
            return downloadEnded(true);
        }
        auto w = st.want.find(path);
        // The size is compared first, which spares hashing a body that cannot match. A path that
        // is no longer in the list is turned away here too.
        if (w == st.want.end() || std::int64_t(res.body->length()) != w->second.size) {
            say("download has the wrong size, not saved: " + path + " (" + std::to_string(res.body->length()) + " bytes)");
            return downloadEnded(true);
        }
        std::string digest = rt::md5Hex(res.body->bytes());
        if (st.refused.count(path)) {
            say("refused in this run, not saved: " + path);
            // A refusal is not counted as a failure, so it does not bring the chains closer to
            // MAX_FAILURES.
            return downloadEnded(false);
        }
        if (digest != w->second.md5) {
            ++VuskPack::rejected;
            sorun("file does not match the list, not saved: " + path);
            return downloadEnded(true);
        }
        try {
            // The copy is written before its index line. A crash between the two leaves a file the
            // index does not know, rather than a line for a file that is missing.
            writeThroughTemp(rt::FileRef::storage(indexPath(path.c_str())), res.body->bytes());
            std::string line = path + "\t" + digest + "\n";
            appendIndexLines(rt::FileRef::storage(indexPath(INDEX)), line);
            st.have[path] = digest;
            st.bOk[path] = digest;
            appendIndexLines(rt::FileRef::storage(indexPath(VERIFIED)), line);
            ++VuskPack::downloaded;
        } catch (const std::exception& e) {
            say("write failed " + path + ": " + errorMessage(e));
            return downloadEnded(true);
        }
        downloadEnded(false);
    });
}

} // namespace

// Other platforms than these two pass without a look at their interfaces. On the two, an active
// interface must have one of the words in either name, as "wlan0" does; no support, no match or an
// error all mean no.
bool desktopOrWifi() {
    auto& facts = rt::RuntimeFacts::instance();
    std::string code = facts.platformCode();
    if (code != "AND" && code != "IOS") return true;
    try {
        if (!facts.networkInfoSupported()) return false;
        for (const auto& i : facts.networkInterfaces()) {
            if (!i.active) continue;
            std::string names = i.name + " " + i.displayName;
            if (containsNoCase(names, "wlan") || containsNoCase(names, "wifi") || containsNoCase(names, "wi-fi"))
                return true;
        }
    } catch (...) {
        say("network interfaces not read, taken as no wifi: " + errorMessage(std::current_exception()));
    }
    return false;
}

// Sorts the missing files into bundle jobs and single files, takes the lock and schedules
// nextBundle. Nothing is fetched before the lock is held.
void planDownload(const CacheList& list, size_t acceptedLines) {
    auto& s = state();
    s.listArrivedAt = now();
    // Jobs stand in the order of list.bundles, so the bundle number of a file line is directly the
    // index of its job.
    std::vector<BundleJob> jobs(list.bundles.size());
    for (size_t i = 0; i < list.bundles.size(); ++i)
        jobs[i].line = list.bundles[i];
    s.queue.clear();
    s.bundles.clear();
    // The last line of a path is the one that counts.
    std::unordered_map<std::string, size_t> lastLine;
    for (size_t i = 0; i < list.files.size(); ++i)
        lastLine[list.files[i].path] = i;
    for (size_t i = 0; i < list.files.size(); ++i) {
        const FileLine& f = list.files[i];
        if (lastLine[f.path] != i) continue;
        auto h = s.have.find(f.path);
        // A copy with another digest is planned again. Persistent copies are not looked at here;
        // onDevice takes them into account later.
        if (h != s.have.end() && h->second == f.md5) continue;
        // A negative bundle number marks a file that belongs to no bundle.
        if (f.bundle >= 0) jobs[size_t(f.bundle)].members.push_back(f.path);
        else s.queue.push_back(f.path);
    }
    bool extraAllowed = desktopOrWifi();
    int skipped = 0;
    std::deque<BundleJob> shipped, network;
    for (auto& job : jobs) {
        // All files of this bundle are present, so it needs neither a check on disk nor a
        // download.
        if (job.members.empty()) continue;
        // The members of a skipped extra bundle are not queued one by one either; they stay out of
        // this plan altogether.
        if (job.line.extra() && !extraAllowed) {
            ++skipped;
            continue;
        }
        job.shipped = isShipped(job.line);
        (job.shipped ? shipped : network).push_back(std::move(job));
    }
    size_t bundleCount = shipped.size() + network.size();
    std::string line = "list: " + std::to_string(acceptedLines) + " files; " + std::to_string(bundleCount) +
                       " bundles + " + std::to_string(s.queue.size()) + " single files to download";
    if (skipped) line += "; " + std::to_string(skipped) + " extra bundles left for Wi-Fi";
    say(line);
    if (bundleCount == 0 && s.queue.empty()) return;
    if (!takeDownloadLock()) {
        say("another window is downloading; using what is already on the device");
        // Only the queue needs clearing: s.bundles was emptied above, and the jobs are still in
        // the local deques.
        s.queue.clear();
        return;
    }
    s.lockHeld = true;
    later(LOCK_REFRESH_MS, lockTick);
    size_t shippedCount = shipped.size();
    // Shipped bundles have to stand in front, because nextBundle judges the start delay by the
    // first bundle alone. A network bundle there would hold them all back.
    for (auto& j : shipped)
        s.bundles.push_back(std::move(j));
    for (auto& j : network)
        s.bundles.push_back(std::move(j));
    say("shipped bundles to unpack: " + std::to_string(shippedCount) + ", from the network: " +
        std::to_string(network.size()));
    // The early start is for shipped bundles only; nextBundle works out the delay again before it
    // turns to the network.
    later(shippedCount ? 10 : VuskPack::START_DELAY_MS, nextBundle);
}

} // namespace devicecache
