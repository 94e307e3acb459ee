/*
 * Keeps named key/value maps in memory and mirrors each to a file under the storage directory.
 * getLocal checks name and path and hands out one shared object per directory and name, whose
 * constructor loads the file. Changes reach the disk through an explicit flush, the exit flush or
 * the destructor; each encodes the map afresh and skips the write when the bytes equal saved_, the
 * last known file content. A flush above the shared quota becomes a pending request, which
 * answerPending settles later from the event loop.
 */
#include "runtime/store/key_value_store.h"

#include "runtime/util/no_destroy.h"

#include "runtime/io/file_lock.h"
#include "runtime/io/files.h"
#include "runtime/loop/event_loop.h"
#include "runtime/store/value_codec.h"
#include "runtime/util/trace.h"

#include <cstdlib>
#include <map>
#include <unistd.h>

namespace fs = std::filesystem;

namespace rt {

namespace {

constexpr size_t kMaxPart = 200;
constexpr size_t kMaxName = 1000;

bool validPart(std::string_view part) {
    if (part.empty() || part == "." || part == ".." || part.size() > kMaxPart) return false;
    // Read as unsigned, bytes from 0x80 up, as in UTF-8 text, are not mistaken for control
    // characters.
    for (unsigned char c : part) {
        if (c < 0x20 || c == 0x7f) return false;
        if (std::string_view("~%&\\;:\"',<>?# ").find(char(c)) != std::string_view::npos) return false;
    }
    return true;
}

bool validParts(std::string_view path, bool allowEmpty) {
    if (path.empty()) return allowEmpty;
    if (path.size() > kMaxName) return false;
    size_t start = 0;
    // The bound is inclusive so that a trailing slash yields one last empty part: "a/" has size 2,
    // start becomes 2, and the empty piece there is refused.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (!validPart(path.substr(start, end - start))) return false;
        start = end + 1;
    }
    return true;
}

std::string trimSlashes(std::string_view p) {
    while (p.starts_with('/'))
        p.remove_prefix(1);
    while (p.ends_with('/'))
        p.remove_suffix(1);
    return std::string(p);
}

// Holds weak pointers, so the registry never keeps a store alive; an entry whose store is gone
// stays until getLocal replaces it.
std::map<std::pair<std::string, std::string>, std::weak_ptr<KeyValueStore>>& openStores() {
    // Reached by the exit handler's flush: never destroyed.
    static NoDestroy<std::map<std::pair<std::string, std::string>, std::weak_ptr<KeyValueStore>>> stores;
    return *stores;
}

} // namespace

// One policy serves all stores, so a quota raised for one is raised for the others too.
StorePolicy& storePolicy() {
    static StorePolicy policy;
    return policy;
}

bool KeyValueStore::validName(std::string_view name) {
    return validParts(name, false);
}

KeyValueStorePtr KeyValueStore::getLocal(const std::string& name, const std::string& localPath) {
    if (!validName(name)) throw ArgumentError("Cannot create KeyValueStore named \"" + name + "\".", 2134);
    std::string path = trimSlashes(localPath);
    // The default "/" is empty once trimmed, which is allowed here and means the top store
    // directory.
    if (!validParts(path, true))
        throw ArgumentError("Cannot create KeyValueStore at local path \"" + localPath + "\".", 2134);
    fs::path dir = AppDirectories::instance().storage() / "#kvstore";
    if (!path.empty()) dir /= path;
    // By directory too: a store of another storage directory (another runtime) is another store.
    auto key = std::make_pair(dir.string(), name);
    auto& stores = openStores();
    // For a new key the lookup inserts an empty weak pointer, which locks to null just as an
    // expired one does.
    if (auto existing = stores[key].lock()) return existing;
    // The static's initialiser runs once, so the exit handler is registered with the first store
    // created and not again.
    static bool atExit = [] { return std::atexit([] { KeyValueStore::flushAll(); }) == 0; }();
    (void)atExit;
    auto store = std::make_shared<KeyValueStore>(name, "/" + path, dir / (name + ".kv"));
    stores[key] = store;
    return store;
}

void KeyValueStore::flushAll() {
    for (auto& [key, weak] : openStores()) {
        auto s = weak.lock();
        if (!s) continue;
        try {
            // Unlike flush, a store over the quota is passed over here without asking for room,
            // and a failure in one store does not stop the others.
            auto bytes = encodeValue(Value(s->data_));
            // A storage that takes nothing was said once at start; no store says it again.
            if (bytes != s->saved_ && double(bytes.size()) <= storePolicy().quotaBytes && s->storable())
                s->write(bytes);
        } catch (...) {
            traceFailure("flushing store " + s->name_);
        }
    }
}

KeyValueStore::KeyValueStore(std::string name, std::string localPath, fs::path file)
    : name_(std::move(name)), localPath_(std::move(localPath)), file_(std::move(file)),
      data_(std::make_shared<ValueMap>()) {
    load();
}

KeyValueStore::~KeyValueStore() {
    // What was never flushed is written when the store goes, as long as it fits.
    try {
        auto bytes = encodeValue(Value(data_));
        if (bytes != saved_ && double(bytes.size()) <= storePolicy().quotaBytes && storable()) write(bytes);
    } catch (...) {
        traceFailure("writing store " + name_ + " as it closes");
    }
}

void KeyValueStore::load() {
    std::error_code ec;
    if (!fs::exists(file_, ec)) {
        // With the empty map's encoding as the baseline, a new store that is never changed creates
        // no file.
        saved_ = encodeValue(Value(data_));
        return;
    }
    try {
        ByteArray raw = readNativeFile(file_, 512u << 20);
        Value v = decodeValue(raw.bytes());
        // A file that decodes to something other than a map falls through and is treated as
        // damaged.
        if (auto m = v.mapValue()) {
            data_ = m;
            saved_ = raw.vector();
            return;
        }
    } catch (const Error&) {
        traceFailure("reading store " + name_);
    }
    // A damaged store reads as empty and is moved aside, so that the next start begins
    // clean even if this one never gets to flush.
    fs::path aside = file_;
    aside += ".bad";
    fs::rename(file_, aside, ec);
    if (ec)
        trace("store " + name_, "could not move the unreadable file aside: " + ec.message());
    else
        trace("store " + name_, "unreadable file moved aside to " + aside.filename().string());
    saved_.clear();
}

double KeyValueStore::size() const {
    return double(encodeValue(Value(data_)).size());
}

bool KeyValueStore::storable() const {
    // Only stores kept in the storage directory depend on it.
    const fs::path& storage = AppDirectories::instance().storage();
    // With storage /s, /s/#kvstore/a.kv gives "#kvstore/a.kv" and depends on that directory being
    // writable; /t/a.kv gives "../t/a.kv" and does not.
    auto rel = file_.lexically_relative(storage);
    if (rel.empty() || *rel.begin() == "..") return true;
    return AppDirectories::instance().storageWritable();
}

void KeyValueStore::write(const std::vector<uint8_t>& bytes) {
    writeNativeFileAtomic(file_, bytes);
    // Reached only when the write did not throw, so after a failure the data still counts as
    // unsaved and a later flush tries again.
    saved_ = bytes;
}

std::string KeyValueStore::flush(double minDiskSpace) {
    auto bytes = encodeValue(Value(data_));
    // A negative or NaN request counts as 0, leaving the encoded size to decide.
    double need = std::max(minDiskSpace > 0 ? minDiskSpace : 0.0, double(bytes.size()));
    StorePolicy& policy = storePolicy();
    if (need > policy.quotaBytes) {
        // Repeated flushes while one is pending share a single question, which asks for the
        // largest size seen.
        pendingSize_ = std::max(pendingSize_, need);
        if (!pending_) {
            pending_ = true;
            if (policy.answer != StorePolicy::Answer::NoAnswer) {
                // The delayed answer holds the store weakly: if the store goes first, no event is
                // sent. shared_from_this needs a store owned by a shared_ptr, as getLocal makes
                // it.
                std::weak_ptr<KeyValueStore> weak =
                    std::static_pointer_cast<KeyValueStore>(shared_from_this());
                EventLoop::instance().callLater(policy.answerDelayMs, [weak] {
                    if (auto s = weak.lock()) s->answerPending();
                });
            }
        }
        return PENDING;
    }
    try {
        if (bytes != saved_) write(bytes);
    } catch (const Error& e) {
        throw Error("Unable to flush KeyValueStore: " + e.message(), errnum::FlushFailed);
    }
    return FLUSHED;
}

std::string KeyValueStore::flushMerged(double minDiskSpace, const Merge& merge) {
    fs::path lockFile = file_;
    lockFile += ".lock";
    auto lock = FileLock::acquire(lockFile, LOCK_TIMEOUT_MS);
    MapPtr stored;
    std::vector<uint8_t> onDisk;
    std::error_code ec;
    if (fs::exists(file_, ec)) {
        try {
            onDisk = readNativeFile(file_, 512u << 20).vector();
            // Unchanged since this process wrote or read it: nothing to take.
            if (onDisk != saved_) stored = decodeValue(onDisk).mapValue();
        } catch (const Error&) {
            // A damaged copy has nothing to give.
        }
    }
    // merge is not called when the file is absent, unreadable or the same as saved_.
    if (merge && stored) merge(stored);
    // What is compared before writing is what the file holds now, whoever wrote it.
    saved_ = std::move(onDisk);
    // The lock is a local variable, so it outlives this call and covers the write made inside it.
    return flush(minDiskSpace);
}

void KeyValueStore::answerPending() {
    if (!pending_) return;
    // Cleared before any event goes out, so a listener that flushes again can start a new request.
    pending_ = false;
    StorePolicy& policy = storePolicy();
    if (policy.answer == StorePolicy::Answer::Deny) {
        pendingSize_ = 0;
        return status(FLUSH_FAILED, "error");
    }
    // With a quota of 10000000 and a pending 20971520, the quota becomes 20971520; it never
    // shrinks here.
    policy.quotaBytes = std::max(policy.quotaBytes, pendingSize_);
    pendingSize_ = 0;
    try {
        // Encodes the map as it is now, so changes made since the pending flush are written too.
        write(encodeValue(Value(data_)));
    } catch (const Error&) {
        return status(FLUSH_FAILED, "error");
    }
    status(FLUSH_SUCCESS, "status");
}

void KeyValueStore::status(const char* code, const char* level) {
    dispatchEvent(std::make_shared<StatusEvent>(StatusEvent::NET_STATUS, code, level));
}

void KeyValueStore::clear() {
    // Empties the map in place, so holders of data() see it empty as well.
    data_->clear();
    std::error_code ec;
    fs::remove(file_, ec);
    // Matching the baseline to the empty map keeps a later flush or the destructor from recreating
    // the deleted file.
    saved_ = encodeValue(Value(data_));
}

VORNA_DEFINE_CLASS(KeyValueStore, "vorna.store.KeyValueStore") {
    cls.accessor("data", &KeyValueStore::dataValue)
        .accessor("size", &KeyValueStore::size)
        .method("flush", &KeyValueStore::flush)
        .method("clear", &KeyValueStore::clear)
        .staticMethod("getLocal", &KeyValueStore::getLocal);
}

} // namespace rt
