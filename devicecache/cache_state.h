#pragma once
// The cache's state, shared by the files that implement its parts. Only the device
// cache includes this.
#include "devicecache/cache_list.h"
#include "devicecache/vusk_pack.h"

#include "runtime/net/http.h"

#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace rt {
class Stage;
class UncaughtErrorEvent;
}

namespace devicecache {

inline constexpr const char* DIR = "harita";
inline constexpr const char* KDIR = "harita/kalici";
inline constexpr const char* INDEX = "index.txt";
inline constexpr const char* VERIFIED = "dogrulanan.txt";
inline constexpr const char* LOCK = "lock.txt";
inline constexpr const char* REPAIR_STAMP = "onarim.txt";
inline constexpr const char* TEMPLATE = "xml/tempinfos.xml";
inline constexpr const char* TEMPLATE_TAG = "xml/tempinfos.etag";
inline constexpr const char* SHIPPED_DIR = "onbellek/";
inline constexpr const char* LOADER_CLASS = "com.brelwick.loaderii.BaseLoaderII";
inline constexpr const char* STAGE_CLASS = "com.brelwick.toplevel.StageReferance";
inline constexpr size_t KALICI_QUEUE_MAX = 5000;
// What the loader's downloads may hold in memory while they wait for the cache list.
inline constexpr size_t TAKEN_BEFORE_LIST_MAX = size_t(32) << 20;

struct WantEntry {
    std::int64_t size = 0;
    std::string md5;
    int bundle = -1;
    std::int64_t offset = 0;
    bool trusted = false; // the copy passed its trust test in this process
};

struct BundleJob {
    BundleLine line;
    std::vector<std::string> members;
    bool shipped = false;
};

struct CacheState {
    std::string base;
    VuskPack::LogFunction log;
    VuskPack::ReportBody reportBody;
    bool started = false;
    bool erken = false;

    // Pre-downloaded copies.
    std::unordered_map<std::string, std::string> have;
    std::unordered_map<std::string, std::string> bOk;
    bool wantArrived = false;
    bool listPending = false; // the cache list is asked for and has not answered yet
    // The loader's downloads taken while the list was pending, kept when it comes.
    std::vector<std::pair<std::string, std::shared_ptr<std::vector<std::uint8_t>>>> takenBeforeList;
    std::size_t takenBeforeListBytes = 0;
    std::unordered_map<std::string, WantEntry> want;

    // Persistent copies.
    bool kdirOpen = false;
    std::unordered_set<std::string> kHave;
    std::unordered_map<std::string, std::int64_t> kSize;
    std::unordered_map<std::string, std::int64_t> kOk;
    std::int64_t kBytes = 0;
    std::unordered_set<std::string> kSeen;
    std::deque<std::string> kQueue;
    std::unordered_set<std::string> kServed;
    std::unordered_set<std::string> yok;
    // Copies the loader refused in this run (a module that failed its signature or its
    // name): never served or stored again until the run ends.
    std::unordered_set<std::string> refused;
    int kRunning = 0;
    bool kPumpRunning = false;

    // Persistent copies whose trust test passed in this process, served without
    // touching the file; the value says whether one was served (it is in kServed).
    std::unordered_map<std::string, bool> kTrustedNow;
    // The last local answer: a retry of it checks the file again.
    std::string lastServed;
    double lastServedAt = -1e18;

    bool off = false;
    bool tempLocal = false;
    double lastGameLoad = -std::numeric_limits<double>::infinity();
    int problems = 0;

    // Pre-download.
    std::deque<BundleJob> bundles;
    std::deque<std::string> queue;
    double listArrivedAt = 0;
    int running = 0;
    int failures = 0;
    bool bundleBusy = false; // a bundle is being fetched or unpacked
    bool lockHeld = false;

    // Hooks.
    bool hookStarted = false;
    bool hookDone = false;
    double hookSince = 0;
    int hookTicks = 0;
    int repairTicks = 0;
    std::uint64_t repairListener = 0;
    std::weak_ptr<rt::Stage> stage;
    bool repairHandled = false;
    int ownReports = 0;

    // Requests in flight, kept alive until they end.
    std::set<std::shared_ptr<rt::HttpLoader>> inFlight;
};

CacheState& state();

// "VuskPack: " lines.
void say(const std::string& message);
// A logged line whose first two of a run are also reported.
void sorun(const std::string& message);
// The message of any exception.
std::string errorMessage(const std::exception& e);
std::string errorMessage(std::exception_ptr e);
double now();
bool loaderBusy();

// One GET as bytes; `done` runs once on the event thread.
struct FetchResult {
    enum Kind { Complete, IoError, SecurityError, CannotMake } kind = Complete;
    int status = 0;
    std::vector<rt::HttpHeader> headers;
    rt::BytesPtr body;
    std::string message;
    std::string kindName() const;
    // For a log line: "HTTP 404", "an empty body" or the failure's kind and message.
    std::string why() const;
    std::string header(std::string_view name) const;
};
void fetch(const std::string& url, bool bypassCache, std::vector<rt::HttpHeader> requestHeaders,
           std::function<void(FetchResult&)> done);

// Parts.
void readPreDownloadIndex();  // indexOku
void requestList();           // listeIste
void planDownload(const CacheList& list, size_t acceptedLines);
// Whether extra bundles may be fetched: desktop systems always, phones on Wi-Fi.
bool desktopOrWifi();
void installLoaderHook();     // kancaKur
void installRepairHook();     // hataKancasi
void openPersistentStore();   // initKalici
void checkTemplate();         // checkTempinfos
// Why a template body is not fit to keep (its length prefix, its XML), or "".
std::string templateFault(std::span<const std::uint8_t> body);
void queuePersistent(const std::string& remainder);
// The loader's downloads that waited for the cache list, now that it has answered.
void keepTakenAfterTheList();
void startPump();             // kalStart
// Stores a persistent copy whose content passed its tests, with its index lines.
void storePersistent(const std::string& r, std::span<const std::uint8_t> body);
bool trustPreDownloaded(const std::string& r, WantEntry& entry);          // paketKontrol
bool trustPersistent(const std::string& r);                             // kalKontrol
void ownReport(const std::string& text);                                // kendiRapor
void showRepairNotice();                                                // onarimGoster
void forgetRepairHook();
void uncaughtError(rt::UncaughtErrorEvent& e); // hataGeldi
// The cache's key of a loader address: the lowercased path after "/resource/", or none.
std::optional<std::string> resourceKey(std::string_view address);

} // namespace devicecache
