/*
 * Answers the loader's address hook with local copies of resource files and leaves the address
 * alone when no copy passes its test. An early or full start reads the index and requests the file
 * list; the full start also opens the persistent store and puts map into the loader class. map
 * tries pre-downloaded copies named by the list first, then persistent copies named by their MD5.
 * A copy is hashed before its first serve in a process, and a mark in the shared CacheState spares
 * later calls the file access. A failing copy is deleted, forgotten and reported, and the same
 * request moves on to the next source.
 */
#include "devicecache/vusk_pack.h"

#include "devicecache/cache_state.h"
#include "devicecache/download_lock.h"
#include "devicecache/index_file.h"
#include "devicecache/md5_name.h"
#include "devicecache/safe_write.h"
#include "devicecache/scheduling.h"

#include "contracts/game_site.h"
#include "contracts/shell_files.h"

#include "runtime/core/definition_space.h"
#include "runtime/io/files.h"
#include "runtime/loop/event_loop.h"
#include "runtime/modules/container.h"
#include "runtime/platform/runtime_facts.h"
#include "runtime/util/md5.h"
#include "runtime/util/random.h"

#include <cmath>
#include <chrono>
#include <cstdio>

namespace devicecache {

// Built on first use and shared by all functions here. forget assigns a new CacheState to the same
// object, so references taken from state() stay valid but see the values reset.
CacheState& state() {
    static CacheState s;
    return s;
}

double now() {
    return rt::EventLoop::instance().now();
}

// Every call of map sets lastGameLoad, so this is true for IDLE_MS after the loader's latest
// request. With a request at 10000 and IDLE_MS at 3000, it is true at 12999 and false at 13000.
bool loaderBusy() {
    return now() - state().lastGameLoad < VuskPack::IDLE_MS;
}

std::string errorMessage(const std::exception& e) {
    if (auto err = dynamic_cast<const rt::Error*>(&e)) return err->message();
    return e.what();
}

// Rethrows to regain the exception's type, then uses the overload above. The pointer must hold an
// exception, because rethrowing a null one is undefined; a thrown object not derived from
// std::exception gives the fixed text.
std::string errorMessage(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return errorMessage(x);
    } catch (...) {
        return "unknown error";
    }
}

// Exceptions from the log function are swallowed, because this is called from catch blocks and
// from the serving path, where a failing log must not change the answer.
void say(const std::string& message) {
    auto& s = state();
    if (s.log) {
        try {
            s.log("VuskPack: " + message);
        } catch (...) {
        }
    }
    if (rt::RuntimeFacts::instance().isDebugger()) std::fprintf(stderr, "[VuskPack] %s\n", message.c_str());
}

// Each problem is logged, but only the first two since the state was last reset go out as reports,
// through rapor when it is a function and otherwise through ownReport.
void sorun(const std::string& message) {
    auto& s = state();
    say(message);
    if (++s.problems > 2) return;
    std::string text = "VuskPack: " + message;
    // The callers that drop a copy raise the counter before they call, so the current problem is
    // already in the sum and is taken off again: dropped 3 and rejected 0 give "(+2 more)".
    int more = VuskPack::rejected + VuskPack::dropped;
    if (more > 1) text += " (+" + std::to_string(more - 1) + " more)";
    if (VuskPack::rapor.isFunction()) {
        try {
            VuskPack::rapor.call({rt::Value(text)});
        } catch (...) {
        }
        return;
    }
    ownReport(text);
}

namespace {

rt::FileRef preFile(const std::string& r) {
    return rt::FileRef::storage(std::string(DIR) + "/" + r);
}
rt::FileRef persistentFile(const std::string& r) {
    return rt::FileRef::storage(std::string(KDIR) + "/" + r);
}

// Changes ASCII letters only, whatever the locale, so the bytes of a UTF-8 name stay intact. The
// result is the key form used by the maps, the index lines and the file names.
std::string lowered(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

bool endsWithNoCase(std::string_view s, std::string_view tail) {
    if (s.size() < tail.size()) return false;
    s = s.substr(s.size() - tail.size());
    for (size_t i = 0; i < tail.size(); ++i) {
        char a = s[i], b = tail[i];
        if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// A retry of the answer just given: the loader could not read it, so look again.
bool isRetryOfLastServe(const std::string& r, double t) {
    auto& s = state();
    return t - s.lastServedAt < 1000 && r == s.lastServed;
}

// A copy whose content was checked: its line in the directory's verified list.
void recordVerified(const char* dir, const std::string& r, const std::string& value) {
    try {
        appendIndexLines(rt::FileRef::storage(std::string(dir) + "/" + VERIFIED), r + "\t" + value + "\n");
    } catch (const std::exception& e) {
        say("index write failed: " + errorMessage(e));
    }
}

// Both the answer and the retry window come from here, so each serve of a real copy has to go
// through it. The 14 in the reserve is the 13 characters of "app-storage:/" plus one slash.
std::string noteServed(const std::string& r, double t, const char* dir) {
    auto& s = state();
    s.lastServed = r;
    s.lastServedAt = t;
    std::string answer;
    answer.reserve(14 + std::char_traits<char>::length(dir) + r.size());
    answer.append("app-storage:/").append(dir).append("/").append(r);
    return answer;
}

} // namespace

// A line visited later overwrites an earlier one for the same path, which is what lets the other
// functions append to the index instead of rewriting it. If either file fails to read, the list of
// held copies is emptied, and map then serves no pre-downloaded copy.
void readPreDownloadIndex() {
    auto& s = state();
    try {
        std::string index = readIndexText(rt::FileRef::storage(std::string(DIR) + "/" + INDEX));
        forEachIndexLine(index, [&](std::string_view k, std::string_view v) { s.have[std::string(k)] = std::string(v); });
        std::string verified = readIndexText(rt::FileRef::storage(std::string(DIR) + "/" + VERIFIED));
        forEachIndexLine(verified, [&](std::string_view k, std::string_view v) { s.bOk[std::string(k)] = std::string(v); });
    } catch (const std::exception& e) {
        say("index read failed: " + errorMessage(e));
        s.have.clear();
    }
}

namespace {
// What hashing copies on their first read costs this process (shown to a debugging runtime).
struct FirstReadCost {
    int copies = 0;
    std::int64_t bytes = 0;
    double ms = 0;
};
FirstReadCost firstReads;

// Hashes the bytes and adds the time and size to the process totals. A copy hashed again on a
// retry is counted again.
std::string hashedHex(const rt::ByteArray& bytes) {
    auto t0 = std::chrono::steady_clock::now();
    std::string hex = rt::md5Hex(bytes.bytes());
    firstReads.ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ++firstReads.copies;
    firstReads.bytes += std::int64_t(bytes.length());
    if (rt::RuntimeFacts::instance().isDebugger())
        std::fprintf(stderr, "[VuskPack] first reads hashed: %d copies, %lld KB, %.2f ms\n", firstReads.copies,
                     static_cast<long long>(firstReads.bytes / 1024), firstReads.ms);
    return hex;
}
} // namespace

// Decides whether the pre-downloaded copy of r may be served, by comparing its MD5 with the list's
// entry. On success the entry is marked, so that map can skip this call next time; on failure the
// copy is deleted where it exists and its index entries in memory go, so later calls of map do not
// come back here for it.
bool trustPreDownloaded(const std::string& r, WantEntry& entry) {
    auto& s = state();
    const std::string& d = entry.md5;
    bool retry = isRetryOfLastServe(r, now());
    if (!retry && entry.trusted) return true;
    // Cleared before the file is touched, so that each way out except the matching hash leaves the
    // entry untrusted.
    entry.trusted = false;
    auto ok = s.bOk.find(r);
    std::string reason;
    std::string fault;
    bool exists = false;
    try {
        rt::FileRef file = preFile(r);
        exists = file.exists();
        // Hashed on its first read in every process: a byte changed since it was verified
        // is not served.
        if (!exists) {
            reason = "missing";
        } else {
            rt::ByteArray bytes = file.readAll();
            if (hashedHex(bytes) == d) {
                // A line is appended only when the verified list lacks this digest; otherwise the
                // list would grow by one line per copy in every process.
                if (ok == s.bOk.end() || ok->second != d) {
                    s.bOk[r] = d;
                    recordVerified(DIR, r, d);
                }
                entry.trusted = true;
                return true;
            }
            reason = "md5 does not match the list (" + std::to_string(bytes.length()) + " bytes)";
            // The reason is set before the delete, so if the delete throws, the report still names
            // the digest mismatch and adds the delete's error as the fault.
            file.deleteFile();
        }
    } catch (const std::exception& e) {
        if (reason.empty()) reason = exists ? "unreadable" : "missing";
        fault = " (" + errorMessage(e) + ")";
    }
    s.have.erase(r);
    s.bOk.erase(r);
    ++VuskPack::dropped;
    sorun("bad bundle copy dropped: " + r + " (" + reason + fault + ")");
    return false;
}

// The persistent counterpart of trustPreDownloaded. There is no list entry to compare with, so the
// size must equal the one in the index and the content's MD5 must match the digest in the file's
// own name.
bool trustPersistent(const std::string& r) {
    auto& s = state();
    bool retry = isRetryOfLastServe(r, now());
    if (!retry && s.kTrustedNow.count(r)) return true;
    std::string reason;
    std::string fault;
    std::int64_t size = -1;
    rt::FileRef file = persistentFile(r);
    try {
        // -1 stands for a missing file or a directory, and only a size of 0 or more leads to a
        // delete below. An empty file therefore fails the test and is removed.
        size = file.exists() && !file.isDirectory() ? file.size() : -1;
        auto recorded = s.kSize.find(r);
        std::int64_t want = recorded == s.kSize.end() ? -1 : recorded->second;
        // The size is compared first because it is cheap: a file of 900 bytes with 1000 in the
        // index is refused without being read.
        if (size > 0 && size == want) {
            // Hashed on its first read in every process, verified list or not.
            rt::ByteArray bytes = file.readAll();
            if (std::int64_t(bytes.length()) == size && nameMatchesDigest(r, hashedHex(bytes))) {
                auto ok = s.kOk.find(r);
                if (ok == s.kOk.end() || ok->second != size) {
                    s.kOk[r] = size;
                    recordVerified(KDIR, r, std::to_string(size));
                }
                // The false means that map has not yet entered the path in kServed. On a retry the
                // path may be there already with true, and emplace leaves that value alone.
                s.kTrustedNow.emplace(r, false);
                return true;
            }
            reason = "md5 does not match the name";
        } else if (size >= 0) {
            reason = "size " + std::to_string(size) + ", index " + std::to_string(want);
        } else {
            reason = "missing";
        }
        if (size >= 0) file.deleteFile();
    } catch (const std::exception& e) {
        if (reason.empty()) reason = size >= 0 ? "unreadable" : "missing";
        fault = " (" + errorMessage(e) + ")";
    }
    s.kHave.erase(r);
    s.kOk.erase(r);
    s.kTrustedNow.erase(r);
    ++VuskPack::dropped;
    sorun("bad device copy dropped: " + r + " (" + reason + fault + ")");
    return false;
}

// Cuts the query, takes what follows the resource folder and lowers its case. An address outside
// that folder gives no key, while the bare folder gives an empty one, so callers have to test for
// both.
std::optional<std::string> resourceKey(std::string_view a) {
    std::string_view path = a.substr(0, a.find('?'));
    size_t at = path.find(contracts::site::RESOURCE);
    if (at == std::string_view::npos) return std::nullopt;
    return lowered(path.substr(at + std::char_traits<char>::length(contracts::site::RESOURCE)));
}

// Makes the cache forget an address in memory and on disk. The memory entries go before the file
// work in each step, so a delete that throws does not leave that entry behind.
void VuskPack::tazele(std::string_view address, bool refused) {
    auto& s = state();
    std::optional<std::string> key = resourceKey(address);
    // The key becomes part of the path of a file to delete, so an empty or unsafe one ends the
    // call before anything is touched.
    if (!key || key->empty() || !isSafeRelativePath(*key)) return;
    const std::string& r = *key;
    if (refused) s.refused.insert(r);
    s.yok.erase(r);
    // Otherwise a request within the next second would count as a retry of an answer that has just
    // been withdrawn.
    if (s.lastServed == r) s.lastServed.clear();
    bool droppedOne = false;
    try {
        // A line with no digest (pre-downloaded) or size 0 (persistent) cancels the earlier one.
        if (s.have.erase(r) + s.bOk.erase(r)) {
            preFile(r).deleteFile();
            appendIndexLines(rt::FileRef::storage(std::string(DIR) + "/" + INDEX), r + "\t-\n");
            appendIndexLines(rt::FileRef::storage(std::string(DIR) + "/" + VERIFIED), r + "\t-\n");
            droppedOne = true;
        }
        // The list still wants the file, so its entry stays and only the trust is withdrawn. A
        // copy stored later has to pass the hash again.
        if (auto w = s.want.find(r); w != s.want.end()) w->second.trusted = false;
        if (s.kHave.erase(r)) {
            auto size = s.kSize.find(r);
            if (size != s.kSize.end()) {
                s.kBytes -= size->second;
                s.kSize.erase(size);
            }
            persistentFile(r).deleteFile();
            appendIndexLines(rt::FileRef::storage(std::string(KDIR) + "/" + INDEX), r + "\t0\n");
            appendIndexLines(rt::FileRef::storage(std::string(KDIR) + "/" + VERIFIED), r + "\t0\n");
            droppedOne = true;
        }
    } catch (const std::exception& e) {
        say("dropping " + r + " failed: " + errorMessage(e));
    }
    // Placed after the try block so that these marks go even when a delete or an index append
    // failed.
    s.kOk.erase(r);
    s.kTrustedNow.erase(r);
    s.kServed.erase(r);
    // Fetched afresh by the persistent pump, unless it was refused.
    s.kSeen.erase(r);
    if (droppedOne && refused) {
        ++VuskPack::dropped;
        sorun("refused code module dropped from the device: " + r);
    } else if (refused) {
        say("code module refused: " + r);
    }
}

// Sources are tried from cheap to costly: marks in memory, then a hash of the file, then the
// unchanged address with a fetch queued for later. Copies are looked up without the query, but an
// address that goes to the network keeps it.
std::string VuskPack::map(std::string_view a) {
    auto& s = state();
    const double t = now();
    s.lastGameLoad = t;
    std::string_view path = a.substr(0, a.find('?'));
    if (s.tempLocal && endsWithNoCase(path, "/xml/tempinfos.xml")) return "app-storage:/" + std::string(KDIR) + "/" + TEMPLATE;
    size_t at = path.find(contracts::site::RESOURCE);
    if (at == std::string_view::npos) return std::string(a);
    std::string_view remainder = path.substr(at + std::char_traits<char>::length(contracts::site::RESOURCE));
    std::string r = lowered(remainder);
    // Refused paths leave before the queue below as well, so they are neither served nor fetched
    // again by the persistent pump in this run.
    if (s.off || (!s.refused.empty() && s.refused.count(r))) return std::string(a);
    // Until the list has arrived there is no digest to check against, so pre-downloaded copies are
    // passed over, even ones named in the index.
    if (s.wantArrived) {
        auto w = s.want.find(r);
        if (w != s.want.end()) {
            // Trusted earlier in this process: one lookup and no file access.
            if (w->second.trusted && !isRetryOfLastServe(r, t)) return noteServed(r, t, DIR);
            auto h = s.have.find(r);
            // The index must already show the digest the list asks for. A copy of an older version
            // is skipped here without being hashed, deleted or reported.
            if (h != s.have.end() && h->second == w->second.md5 && trustPreDownloaded(r, w->second))
                return noteServed(r, t, DIR);
        }
    }
    if (!s.kdirOpen) return std::string(a);
    auto trusted = s.kTrustedNow.find(r);
    if (trusted != s.kTrustedNow.end() && !isRetryOfLastServe(r, t)) {
        // The flag saves repeated inserts into kServed: the path is entered on the first serve and
        // later serves skip the step.
        if (!trusted->second) {
            trusted->second = true;
            s.kServed.insert(r);
        }
        return noteServed(r, t, KDIR);
    }
    if (isMd5Named(r) && r.find("..") == std::string::npos && isSafeRelativePath(r)) {
        if (s.kHave.count(r) && trustPersistent(r)) {
            s.kServed.insert(r);
            s.kTrustedNow[r] = true;
            return noteServed(r, t, KDIR);
        }
        // A path remembered as absent from the site gets a fixed local address, so the loader
        // makes no network request for it.
        if (s.yok.count(r)) return "app-storage:/" + std::string(KDIR) + "/__yok__";
        // kSeen keeps a path from being queued twice, however often the loader asks. A path turned
        // away by the byte or queue limit is not entered and can be queued by a later request. The
        // queue gets the remainder in its original letter case, since the server may tell cases
        // apart.
        if (!s.kSeen.count(r) && s.kBytes < KALICI_MAX_BYTES && s.kQueue.size() < KALICI_QUEUE_MAX) {
            s.kSeen.insert(r);
            queuePersistent(std::string(remainder));
        }
    }
    return std::string(a);
}

// Each outcome, failed or complete, clears listPending and ends in keepTakenAfterTheList, so
// downloads taken while waiting are settled either way. The random number makes repeated addresses
// differ, so an HTTP cache is unlikely to answer with a stored list.
void requestList() {
    auto& s = state();
    std::string url = s.base + contracts::site::CACHE_LIST + "?r=" + std::to_string(rt::randomInt(0, 1000000000));
    s.listPending = true;
    fetch(url, false, {}, [](FetchResult& res) {
        state().listPending = false;
        if (res.kind == FetchResult::CannotMake) {
            say("list request failed: " + res.message);
            keepTakenAfterTheList();
            return;
        }
        if (res.kind != FetchResult::Complete) {
            say("list not available: " + res.kindName());
            keepTakenAfterTheList();
            return;
        }
        std::string text = res.body ? res.body->toString() : std::string();
        CacheList list = parseCacheList(text);
        for (const auto& own : list.reserved)
            sorun("list line names the cache's own file, skipped: " + own);
        auto& st = state();
        // The new list replaces the old one whole. The flag that lets map use it is set after the
        // entries are in, and the taken downloads are looked at once the download plan exists.
        st.want.clear();
        for (const auto& f : list.files)
            st.want[f.path] = WantEntry{f.size, f.md5, f.bundle, f.offset};
        st.wantArrived = true;
        planDownload(list, list.files.size());
        keepTakenAfterTheList();
    });
}

namespace {

rt::Value hookFunction() {
    return rt::Value::function("map", [](rt::Args args) -> rt::Value {
        if (args.empty() || args[0].isNull() || args[0].isUndefined()) return rt::Value();
        return rt::Value(VuskPack::map(args[0].toString()));
    });
}

rt::Value takeFunction() {
    return rt::Value::function("take", [](rt::Args args) -> rt::Value {
        if (args.size() < 2) return rt::Value();
        if (auto bytes = args[1].bytes()) VuskPack::take(args[0].toString(), bytes->bytes());
        return rt::Value();
    });
}

// One look for the byte loader; true when the search is over, found or not.
bool lookForLoader() {
    auto& s = state();
    try {
        rt::ClassInfo* cls = rt::DefinitionSpace::shared().findClass(LOADER_CLASS);
        if (!cls) return false;
        if (!cls->hasStatic("vuskHook")) {
            say(std::string("loader has no vuskHook (old ") + contracts::files::LOADER_MODULE + rt::kModuleExtension +
                "): device cache not used");
            return true;
        }
        cls->setStatic("vuskHook", hookFunction());
        // A loader without the intake still works; the cache then fetches what it keeps.
        if (cls->hasStatic("vuskTake")) cls->setStatic("vuskTake", takeFunction());
        say("loader hook installed after " + std::to_string(std::llround(now() - s.hookSince)) + " ms");
        if (!VuskPack::rapor.isFunction()) installRepairHook();
    } catch (const std::exception& e) {
        say("loader hook failed: " + errorMessage(e));
    }
    return true;
}

// Looks again every 100 ms and gives up at the 601st tick, after about a minute. If loaderLoaded
// finished the search in the meantime, the tick already scheduled sees hookDone and the chain
// ends.
void hookTick() {
    auto& s = state();
    if (s.hookDone) return;
    ++s.hookTicks;
    if ((s.hookDone = lookForLoader())) return;
    if (s.hookTicks > 600) {
        s.hookDone = true;
        say("loader hook: BaseLoaderII never appeared");
        return;
    }
    later(100, hookTick);
}

} // namespace

// Runs once per state: a second full start finds hookStarted set and does not begin a second chain
// of polls.
void installLoaderHook() {
    auto& s = state();
    if (s.hookStarted) return;
    s.hookStarted = true;
    s.hookSince = now();
    // A loader that is there already gets the hook now; otherwise the shell says when
    // its module is loaded, and the poll is the fallback.
    if ((s.hookDone = lookForLoader())) return;
    later(100, hookTick);
}

// Does nothing before installLoaderHook has run, since that function looks for the class itself.
// If the class is still missing, hookDone stays false and the poll goes on.
void VuskPack::loaderLoaded() {
    auto& s = state();
    if (!s.hookStarted || s.hookDone) return;
    s.hookDone = lookForLoader();
}

namespace {
// Writes torn by a kill leave their temporary files; their writers are gone. Looked for
// once the start's own requests are out: walking thousands of copies takes a while.
constexpr double TORN_SWEEP_DELAY_MS = 10000;

void sweepTornWrites() {
    later(TORN_SWEEP_DELAY_MS, [] {
        try {
            if (int n = removeTornWrites()) say("torn writes removed: " + std::to_string(n));
        } catch (const std::exception& e) {
            say("torn writes not removed: " + errorMessage(e));
        }
    });
}
} // namespace

// The start without the loader hook and the persistent store. It sets the erken flag, by which
// init knows that the sweep, the index and the list request are already done.
void VuskPack::erken(const std::string& baseAddress, LogFunction log, ReportBody reportBody) {
    auto& s = state();
    s.base = baseAddress;
    s.log = std::move(log);
    if (reportBody) s.reportBody = std::move(reportBody);
    sweepTornWrites();
    readPreDownloadIndex();
    s.erken = true;
    requestList();
}

// Takes over the address and the log even after an early start. The store is opened before the
// hook goes in, because the loader can call map from then on and persistent copies are served only
// while kdirOpen is set.
void VuskPack::init(const std::string& baseAddress, LogFunction log, ReportBody reportBody) {
    auto& s = state();
    s.base = baseAddress;
    s.log = std::move(log);
    if (reportBody) s.reportBody = std::move(reportBody);
    s.started = true;
    if (!s.erken) {
        sweepTornWrites();
        readPreDownloadIndex();
    }
    openPersistentStore();
    checkTemplate();
    installLoaderHook();
    if (!s.erken) requestList();
}

bool VuskPack::started() {
    return state().started;
}

bool VuskPack::startedEarly() {
    return state().erken;
}

// The log is replaced before the lock is released, so whatever the release says already goes to
// stderr.
void VuskPack::bitir() {
    auto& s = state();
    s.lockHeld = false;
    // The shell's log may be gone by the time the process ends.
    s.log = [](const std::string& line) { std::fprintf(stderr, "vorna: %s\n", line.c_str()); };
    releaseDownloadLock();
}

// Scheduled callbacks are dropped and open loads closed before the state is replaced; a callback
// running later would write into the new state, and the list of loads is lost with the old one.
void VuskPack::forget() {
    dropScheduled();
    forgetDownloadLock();
    forgetRepairHook();
    auto& s = state();
    for (auto& l : s.inFlight)
        l->close();
    s = CacheState{};
    rapor = rt::Value();
    rejected = dropped = downloaded = 0;
}

// Missing arguments become an empty address and an empty log function, which say tests for. The
// starts made by name pass no report body, so one given earlier stays.
VORNA_DEFINE_CLASS(VuskPack, "VuskPack") {
    // Log functions given by name become callables of one text.
    auto logOf = [](const rt::Value& v) -> LogFunction {
        if (!v.isFunction()) return {};
        return [v](const std::string& line) { v.call({rt::Value(line)}); };
    };
    cls.staticMember("START_DELAY_MS", START_DELAY_MS)
        .staticMember("PARALLEL", PARALLEL)
        .staticMember("MAX_FAILURES", MAX_FAILURES)
        .staticMember("IDLE_MS", IDLE_MS)
        .staticMember("KALICI_PARALLEL", KALICI_PARALLEL)
        .staticMember("KALICI_MAX_BYTES", double(KALICI_MAX_BYTES))
        .staticMember("erken", rt::Value::function("erken", [logOf](rt::Args a) {
                          erken(a.size() > 0 ? a[0].toString() : std::string(), logOf(a.size() > 1 ? a[1] : rt::Value()),
                                {});
                          return rt::Value();
                      }))
        .staticMember("init", rt::Value::function("init", [logOf](rt::Args a) {
                          init(a.size() > 0 ? a[0].toString() : std::string(), logOf(a.size() > 1 ? a[1] : rt::Value()),
                                {});
                          return rt::Value();
                      }))
        .staticMethod("map", +[](std::string address) { return map(address); })
        .staticMember("onar", rt::Value::function("onar", [](rt::Args) {
                          auto summary = onar();
                          return summary ? rt::Value(*summary) : rt::Value(nullptr);
                      }))
        .staticVariable("rapor", &VuskPack::rapor)
        .staticVariable("rejected", &VuskPack::rejected)
        .staticVariable("dropped", &VuskPack::dropped)
        .staticVariable("downloaded", &VuskPack::downloaded)
        .staticMethod(
            "tazele", +[](std::string address, bool refused) { VuskPack::tazele(address, refused); });
}

} // namespace devicecache
