#include "loader/LoaderSavingManager.h"

#include "loader/UpdateList.h"
#include "runtime/core/xml.h"
#include "runtime/loop/event_loop.h"
#include "runtime/util/byte_array.h"
#include "runtime/util/md5.h"
#include "runtime/util/numbers.h"
#include "runtime/util/text.h"

#include <algorithm>
#include <cmath>

namespace loader {

namespace {

bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool originChar(char c) {
    return isWordChar(c) || c == '.' || c == ':' || c == '|';
}

// Whether `key` contains prefix, one run of word characters, then suffix.
bool matchesStarPattern(std::string_view key, std::string_view prefix, std::string_view suffix) {
    // With prefix "ui-" and suffix "-swf", the key "assets-ui-main-swf" matches: the prefix is
    // found at 7, the run "main" covers 10 to 13, and the rest from 14 starts with the suffix. The
    // key "assets-ui-swf" fails, because no suffix follows the run "swf".
    for (size_t i = 0; i + prefix.size() <= key.size(); ++i) {
        if (key.compare(i, prefix.size(), prefix) != 0) continue;
        size_t j = i + prefix.size();
        while (j < key.size() && isWordChar(key[j])) {
            // Stepping before the test makes the star stand for at least one character. Testing
            // after each step, not just at the end of the run, lets a suffix that itself begins
            // with word characters match.
            ++j;
            if (key.substr(j).starts_with(suffix)) return true;
        }
    }
    return false;
}

// Accepts two forms of entry: the boolean true and one fixed text. An undefined value gives false,
// so updateVersionToMD5 can pass in a missing key without adding it.
bool isStoredWithoutVersion(const rt::Value& v) {
    if (v.isBool()) return v.toBool();
    const std::string* t = v.text();
    return t && *t == "5tarn";
}

// Only lowercase hex of exactly eight characters qualifies. Any other name makes contentMatches
// skip the digest check.
bool isMd5Name(std::string_view m) {
    return m.size() == 8 && std::all_of(m.begin(), m.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// A file named by content must still have that content: its digest's characters 9 to 16
// are its MD5 name. Files stored without an MD5 name have nothing to be checked against.
bool contentMatches(const rt::ByteArray& bytes, std::string_view md5Name) {
    if (!isMd5Name(md5Name)) return true;
    // The offset is counted from zero, so position 8 is the ninth character. For the digest
    // d41d8cd98f00b204e9800998ecf8427e the part compared is 8f00b204.
    return rt::md5Hex(bytes.bytes()).compare(8, 8, md5Name) == 0;
}

// Index values are MD5 names; anything else in a stored index is not ours.
bool isIndexValue(const rt::Value& v) {
    // A false boolean or a number is refused, which is why the numeric "version" entry needs its
    // own test wherever an index is filtered.
    return v.isText() || (v.isBool() && v.toBool());
}

} // namespace

LoaderSavingManager::State& LoaderSavingManager::state() {
    static State s;
    return s;
}

rt::EventDispatcher& LoaderSavingManager::eventDispatcher() {
    return *eventDispatcherPtr();
}

// The dispatcher lives outside State, so resetForTests leaves its listeners in place. Shared
// ownership lets the class registration hand it out as an object value.
std::shared_ptr<rt::EventDispatcher> LoaderSavingManager::eventDispatcherPtr() {
    static auto d = std::make_shared<rt::EventDispatcher>();
    return d;
}

void LoaderSavingManager::send(const char* type) {
    eventDispatcher().dispatchEvent(std::make_shared<rt::Event>(type));
}

void LoaderSavingManager::releaseState() {
    stopSaving();
    auto& s = state();
    s.statusListener.remove();
    s = State();
    OPEN_SHARED = true;
}

void LoaderSavingManager::setup() {
    joinFramework();
    auto& s = state();
    if (s.setupDone) return;
    s.setupDone = true;
    s.cacheAble = false;
    s.pending.clear();
    loadFilesInLocal(false);
}

void LoaderSavingManager::checkOpen_shared(std::string_view runtimeVersion) {
    // For "WIN 21,0,0,0" the letters are skipped, the rest is trimmed to "21,0,0,0", and the part
    // before the comma gives 21, which turns OPEN_SHARED off. "WIN 32,0,0,0" gives 32 and turns it
    // on. Without a comma the whole rest is parsed.
    size_t i = 0;
    while (i < runtimeVersion.size() && ((runtimeVersion[i] >= 'a' && runtimeVersion[i] <= 'z') ||
                                         (runtimeVersion[i] >= 'A' && runtimeVersion[i] <= 'Z')))
        ++i;
    std::string rest = rt::trim(runtimeVersion.substr(i));
    double major = rt::parseInt(std::string_view(rest).substr(0, rest.find(',')), 10);
    OPEN_SHARED = major != 21;
}

bool LoaderSavingManager::openIndexStore() {
    auto& s = state();
    // An open store is reused, so the status listener is added once. The result is never false:
    // failure leaves as an exception, which the callers catch, and the next call tries again.
    if (s.indexStore) return true;
    s.indexStore = KeyValueBackend::current().getLocal(INDEX_STORE_NAME, "/");
    s.statusListener =
        s.indexStore->addEventListener(rt::StatusEvent::NET_STATUS, &LoaderSavingManager::onNetStatus);
    return true;
}

void LoaderSavingManager::attachNewIndex() {
    auto& s = state();
    // This flag makes mergeStored ignore the index on disk. Without it the next flush would bring
    // back the entries that were just thrown away.
    s.replaced = true;
    s.index = std::make_shared<rt::ValueMap>();
    if (s.indexStore) s.indexStore->setData("data", s.index);
}

void LoaderSavingManager::loadFilesInLocal(bool open) {
    auto& s = state();
    try {
        openIndexStore();
        rt::Value stored = s.indexStore->data("data");
        rt::MapPtr map = stored.mapValue();
        if (!map) {
            // Nothing stored, or something that is not an index: start a new one, which
            // takes what another process may store first.
            attachNewIndex();
            s.replaced = false;
            s.cacheAble = false;
        } else {
            // Keep only entries of the shape written here.
            auto clean = std::make_shared<rt::ValueMap>();
            for (const auto& [k, v] : map->entries())
                if (k == "version" ? v.isNumeric() : isIndexValue(v)) clean->set(k, v);
            rt::Value version = clean->get("version");
            double vn = version.isNumeric() ? version.toNumber() : 0;
            s.updateVersion = rt::clampToInt(vn);
            s.index = clean;
            s.indexStore->setData("data", s.index);
            s.cacheAble = true;
        }
        if (open) openSO();
    } catch (const std::exception&) {
        // A store that cannot be opened leaves the manager without an index.
    }
}

std::string LoaderSavingManager::flushIndex() {
    auto& s = state();
    // Callers must have opened the index store. The map is attached again here because update
    // steps can replace the index object.
    if (s.index) s.indexStore->setData("data", s.index);
    // Other processes may share the storage directory: their entries are kept.
    std::string result = s.indexStore->flushMerged(ROOM_BYTES, &LoaderSavingManager::mergeStored);
    if (result == kvstatus::FLUSHED) {
        // Forgotten keys are held until a flush has succeeded. Until then the disk may still list
        // them, and dropping the set early would let a merge restore them.
        s.forgotten.clear();
        s.replaced = false;
    }
    return result;
}

void LoaderSavingManager::mergeStored(const rt::ValueMap& stored) {
    auto& s = state();
    // Runs during flushMerged and adds to the live index. A key present on both sides keeps this
    // process's value.
    if (!s.index || s.replaced) return;
    rt::MapPtr theirs = stored.get("data").mapValue();
    if (!theirs) return;
    auto versionOf = [](const rt::ValueMap& m) {
        rt::Value v = m.get("version");
        return v.isNumeric() ? v.toNumber() : 0.0;
    };
    // An index of another update step is not mixed with this one.
    if (versionOf(*theirs) != versionOf(*s.index)) return;
    for (const auto& [k, v] : theirs->entries())
        if (k != "version" && isIndexValue(v) && !s.index->has(k) && !s.forgotten.count(k)) s.index->set(k, v);
}

void LoaderSavingManager::forget(const std::string& key) {
    auto& s = state();
    if (!s.index) return;
    // Removing the entry is not enough, since the next merge would copy it back from disk; the
    // forgotten set blocks that. The bytes in the file's own store are not touched.
    s.index->remove(key);
    s.forgotten.insert(key);
}

void LoaderSavingManager::openSO() {
    if (!OPEN_SHARED || !state().indexStore) return;
    // A pending flush leaves cacheAble as it was; onNetStatus sets it once the outcome is known.
    // Exceptions pass to the caller.
    if (flushIndex() == kvstatus::PENDING)
        send(SO_OPEN);
    else
        state().cacheAble = true;
}

int LoaderSavingManager::checkCloseShardObject() {
    try {
        // Returns 1 when the flush is pending, 2 for any other flush result and 0 when an
        // exception was thrown. OPEN_SHARED is not consulted, unlike in openSO.
        openIndexStore();
        if (flushIndex() == kvstatus::PENDING) {
            send(SO_OPEN);
            return 1;
        }
        state().cacheAble = true;
        return 2;
    } catch (const std::exception&) {
        send(SO_FAILED);
        return 0;
    }
}

rt::BytesPtr LoaderSavingManager::loadCachedFile(std::string_view address, std::string_view md5Name) {
    auto& s = state();
    if (!OPEN_SHARED || !s.index) return nullptr;
    std::string k = getPath(address);
    for (const auto& p : s.pending)
        if (p.key == k && p.bytes) {
            // A queued file has no index entry until saveStep writes it, so it is served from
            // memory. The buffer is shared with earlier readers, hence the rewind.
            p.bytes->setPosition(0);
            return p.bytes;
        }
    rt::BytesPtr found;
    rt::Value recorded = s.index->get(k);
    if (!recorded.isUndefined()) {
        // The stored copy is read only if it was saved under the requested name. With "0a1b2c3d"
        // recorded and "ffffffff" requested, nothing is read and the entry is forgotten below.
        if (recorded.toString() == md5Name || (md5Name == "5tarn" && isStoredWithoutVersion(recorded))) {
            try {
                if (KeyValueBackend::current().usableName(k)) {
                    auto store = KeyValueBackend::current().getLocal(k, "/");
                    found = store->data("data").bytes();
                }
            } catch (const std::exception&) {
                found = nullptr;
            }
        }
    }
    // Empty bytes count as damaged, just like bytes whose digest no longer fits the name.
    if (found && found->length() > 0 && contentMatches(*found, md5Name)) {
        found->setPosition(0);
        return found;
    }
    if (found) {
        // A damaged copy goes, so the file is fetched and stored again.
        try {
            auto store = KeyValueBackend::current().getLocal(k, "/");
            store->setData("data", rt::Value());
            store->flush(ROOM_BYTES);
        } catch (const std::exception&) {
        }
    }
    // Reached for a damaged, unreadable or differently named copy. The entry must go, because
    // cacheFile ignores keys that are still in the index and the newly fetched file would not be
    // stored.
    if (!recorded.isUndefined()) forget(k);
    return nullptr;
}

void LoaderSavingManager::cacheFile(std::string_view address, rt::BytesPtr bytes, std::string_view md5Name) {
    auto& s = state();
    if (!OPEN_SHARED || !s.cacheAble || !s.index || !bytes || bytes->length() == 0) return;
    std::string k = getPath(address);
    // A key already in the index is not overwritten. A new version gets in after loadCachedFile or
    // clearFiles has forgotten the old entry.
    if (k.empty() || s.index->has(k)) return;
    // A copy that could never be given back is not kept.
    if (!contentMatches(*bytes, md5Name)) return;
    for (const auto& p : s.pending)
        if (p.key == k) return; // already waiting to be written
    // The queue holds a reference to the caller's buffer, not a copy, so its content must stay
    // unchanged until saveStep has written it.
    s.pending.push_back({std::move(k), std::string(md5Name), std::move(bytes)});
    s.changed = true;
    // Writing starts by itself once the queue holds more than SAVE_THRESHOLD files. A shorter
    // queue waits for a call to saveFilesToLocal.
    if (s.pending.size() > SAVE_THRESHOLD) saveFilesToLocal();
}

void LoaderSavingManager::saveFilesToLocal() {
    auto& s = state();
    // The saving flag prevents a second frame callback while one is registered. Nothing is written
    // in this call itself.
    if (!OPEN_SHARED || !s.index || !s.changed || !s.cacheAble || s.saving || !s.indexStore) return;
    s.saving = true;
    s.frameCallback = rt::EventLoop::instance().addFrameCallback(&LoaderSavingManager::saveStep);
}

void LoaderSavingManager::stopSaving() {
    auto& s = state();
    if (s.frameCallback) rt::EventLoop::instance().removeFrameCallback(s.frameCallback);
    // Zero means that no callback is registered, so repeated calls do nothing more. saveStep calls
    // this from inside its own callback.
    s.frameCallback = 0;
    s.saving = false;
}

void LoaderSavingManager::saveStep() {
    auto& s = state();
    try {
        // A pending index flush ends the step but keeps the callback, so the next frame tries
        // again and no file is taken from the queue meanwhile.
        if (flushIndex() == kvstatus::PENDING) return;
        if (!s.pending.empty()) {
            PendingWrite w = std::move(s.pending.front());
            // The entry leaves the queue before it is written. If the write throws, this file is
            // lost from the queue and the ones behind it remain.
            s.pending.pop_front();
            if (!w.bytes) return;
            // A key that cannot name a store counts as not stored.
            if (KeyValueBackend::current().usableName(w.key)) {
                auto store = KeyValueBackend::current().getLocal(w.key, "/");
                store->setData("data", w.bytes);
                store->flush(ROOM_BYTES);
                // The index entry follows the data, so an exception while writing leaves no entry
                // pointing to a file that was not written. The flush after it stores the new
                // entry.
                s.index->set(w.key, w.md5);
                flushIndex();
            }
            // The buffer belongs to the requesters too: only our reference goes.
            w.bytes.reset();
        }
        // With an empty queue the first step also ends here, so a change to the index alone costs
        // one flush.
        if (s.pending.empty()) {
            stopSaving();
            s.changed = false;
        }
    } catch (const std::exception&) {
        // The changed flag stays set, so a later saveFilesToLocal can start again with what is
        // left.
        stopSaving();
    }
}

void LoaderSavingManager::onNetStatus(rt::Event& e) {
    auto& s = state();
    auto* status = dynamic_cast<rt::StatusEvent*>(&e);
    if (!status) return;
    if (status->code == kvstatus::FLUSH_FAILED) {
        if (s.retryCount == 0) {
            // Counted before the flush, so a failure reported from within that call is already the
            // second one and does not retry again.
            ++s.retryCount;
            try {
                if (s.indexStore) s.indexStore->flush(ROOM_BYTES);
            } catch (const std::exception&) {
            }
        } else {
            // Second failure in a row: caching is switched off and listeners are told. The count
            // stays at 1 until another kind of status arrives, so further failures do not retry
            // either.
            setCacheAble(false);
            send(SO_FAILED);
        }
    } else if (status->code == kvstatus::FLUSH_SUCCESS) {
        s.cacheAble = true;
        send(SO_SUCCESS);
        s.retryCount = 0;
    } else {
        s.retryCount = 0;
    }
}

bool LoaderSavingManager::parseUpdate(const rt::Value& list) {
    auto& s = state();
    try {
        rt::XmlPtr doc = list.xml();
        if (!doc) doc = rt::XmlValue::parse(list.toString());
        applyUpdateList(readUpdateList(doc->node()));
    } catch (const std::exception&) {
        s.updateVersion = -1;
        if (s.index) attachNewIndex();
        s.changed = true;
    }
    saveFilesToLocal();
    return s.changed;
}

void LoaderSavingManager::applyUpdateList(const UpdateList& list) {
    // The steps in turn, as applyUpdate would take them one by one, but each file's
    // pattern is matched once: the steps that apply only ever drop keys, unless one
    // finds the index too old and replaces it, after which nothing is left to drop.
    auto& s = state();
    if (!s.index) return;
    int version = s.updateVersion;
    bool replace = false, any = false;
    std::vector<std::pair<size_t, size_t>> ranges;
    for (const UpdateStep& st : list.steps) {
        if (st.to <= st.from || version >= st.to) continue;
        if (version < st.from) {
            replace = true;
            ranges.clear();
        } else if (!replace) {
            ranges.emplace_back(st.firstFile, st.endFile);
        }
        version = st.to;
        any = true;
    }
    if (!any) return;
    if (replace) {
        attachNewIndex();
    } else {
        std::sort(ranges.begin(), ranges.end());
        std::vector<std::string_view> patterns;
        size_t covered = 0; // ranges of nested steps overlap: each file once
        for (auto [first, end] : ranges) {
            for (size_t i = std::max(first, covered); i < end; ++i)
                patterns.push_back(list.files[i]);
            covered = std::max(covered, end);
        }
        dropMatching(patterns);
    }
    s.updateVersion = version;
    s.index->set("version", version);
    s.changed = true;
}

void LoaderSavingManager::dropMatching(const std::vector<std::string_view>& patterns) {
    auto& s = state();
    struct Compiled {
        std::string prefix, suffix;
        bool star;
    };
    std::vector<Compiled> compiled;
    std::unordered_set<std::string> seen;
    for (auto p : patterns) {
        std::string key = getPath(p);
        if (!seen.insert(key).second) continue;
        auto star = key.find('*');
        if (star == std::string::npos)
            compiled.push_back({key, {}, false});
        else
            compiled.push_back({key.substr(0, star), key.substr(star + 1), true});
    }
    auto kept = std::make_shared<rt::ValueMap>();
    for (const auto& [k, v] : s.index->entries()) {
        bool drop = false;
        if (k != "version") {
            for (const auto& c : compiled) {
                drop = c.star ? matchesStarPattern(k, c.prefix, c.suffix) : k.find(c.prefix) != std::string::npos;
                if (drop) break;
            }
        }
        if (!drop) kept->set(k, v);
    }
    s.index = kept;
    if (s.indexStore) s.indexStore->setData("data", s.index);
}

void LoaderSavingManager::applyUpdate(int from, int to, const std::vector<std::string>& patterns) {
    auto& s = state();
    if (to <= from || !s.index) return;
    if (s.updateVersion >= to) return;
    if (s.updateVersion < from)
        attachNewIndex();
    else
        dropMatching(std::vector<std::string_view>(patterns.begin(), patterns.end()));
    s.updateVersion = to;
    s.index->set("version", to);
    s.changed = true;
}

void LoaderSavingManager::updateVersionToMD5(
    const std::vector<std::pair<std::string, std::string>>& versions) {
    auto& s = state();
    if (!s.index) return;
    for (const auto& [address, md5] : versions) {
        std::string k = getPath(address);
        if (k.empty()) continue;
        rt::Value v = s.index->get(k);
        // Fills in the name for entries stored without one, so the file need not be fetched again.
        // An entry of true becomes the given name, while one that already has an MD5 name is kept.
        // The next loadCachedFile checks the bytes against the new name.
        if (isStoredWithoutVersion(v) && v.toString() != md5) {
            s.index->set(k, md5);
            s.changed = true;
        }
    }
}

void LoaderSavingManager::clearFiles(std::string_view address) {
    const std::string key = getPath(address);
    forget(key);
    // A copy still waiting to be written would bring the file back.
    auto& pending = state().pending;
    std::erase_if(pending, [&](const PendingWrite& w) { return w.key == key; });
}

void LoaderSavingManager::cleanTempSaveFile() {
    auto& s = state();
    if (!s.indexStore) return;
    attachNewIndex();
    try {
        // Flushes directly instead of through flushIndex, so no merge takes place. Queued files
        // and the files' own stores are left alone.
        s.indexStore->flush(ROOM_BYTES);
    } catch (const std::exception&) {
    }
    s.changed = true;
}

bool LoaderSavingManager::hasFileToSave() {
    // Index changes set the flag too, so this can be true with no file queued.
    return state().cacheAble && state().changed;
}

bool LoaderSavingManager::checkIsCached(std::string_view address) {
    auto& s = state();
    std::string k = getPath(address);
    // Neither the version nor the bytes are checked, so loadCachedFile may still return nothing
    // for an address reported here.
    if (s.index && s.index->has(k)) return true;
    for (const auto& p : s.pending)
        if (p.key == k) return true;
    return false;
}

void LoaderSavingManager::setCacheAble(bool on) {
    auto& s = state();
    s.cacheAble = on;
    if (!on) {
        // Switching off keeps just the first queued file and clears the changed flag, so no new
        // save starts. A save already running is not stopped and ends when its queue is empty.
        if (s.pending.size() > 1) s.pending.erase(s.pending.begin() + 1, s.pending.end());
        s.changed = false;
    }
}

std::string LoaderSavingManager::getPath(std::string_view address) {
    // The query is cut off first, so "ui/main.swf?ver=3" and "ui/main.swf" both give the key
    // "ui-main-swf".
    std::string a(address.substr(0, address.find('?')));
    // The first plain-HTTP origin goes; a secure origin stays part of the key.
    for (size_t i = 0; i + 7 <= a.size(); ++i) {
        static constexpr std::string_view scheme = "http://";
        bool match = true;
        for (size_t j = 0; j < scheme.size() && match; ++j)
            match = lowerAscii(a[i + j]) == scheme[j];
        if (!match) continue;
        size_t end = i + scheme.size();
        while (end < a.size() && originChar(a[end]))
            ++end;
        // The origin is removed only if it has at least one character and a slash follows, and
        // that slash goes with it. Otherwise the search continues further along.
        if (end > i + scheme.size() && end < a.size() && a[end] == '/') {
            a.erase(i, end + 1 - i);
            break;
        }
    }
    for (char& c : a)
        if (c == ':' || c == '|' || c == '.' || c == '/') c = '-';
    return a;
}

bool LoaderSavingManager::isEnglish(std::string_view text) {
    std::string t = rt::trim(text);
    // Blank text passes, because nothing is left to test after trimming. A space between two words
    // fails.
    for (char c : t)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}
std::string LoaderSavingManager::trim(std::string_view text) {
    return rt::trim(text);
}
std::string LoaderSavingManager::ltrim(std::string_view text) {
    return rt::trimStart(text);
}
std::string LoaderSavingManager::rtrim(std::string_view text) {
    return rt::trimEnd(text);
}

} // namespace loader

using loader::LoaderSavingManager;
VORNA_DEFINE_CLASS(LoaderSavingManager, "com.brelwick.loader.LoaderSavingManager") {
    using L = LoaderSavingManager;
    // The variable is bound by address, so reads and writes by name reach the live flag. Setting
    // cacheAble by name goes through setCacheAble and therefore also trims the queue when false.
    cls.staticVariable("OPEN_SHARED", &L::OPEN_SHARED)
        .staticAccessor("eventDispatcher", [] { return rt::Value(rt::ObjectPtr(L::eventDispatcherPtr())); })
        .staticAccessor(
            "cacheAble", [] { return rt::Value(L::cacheAble()); }, [](rt::Value v) { L::setCacheAble(v.toBool()); })
        .staticMethod(
            "applyUpdate",
            +[](int from, int to, rt::Value patterns) {
                // A value that is not an array gives an empty list. The step then still runs and
                // raises the version without dropping entries by pattern.
                std::vector<std::string> list;
                if (auto a = patterns.arrayValue())
                    for (auto& p : *a)
                        list.push_back(p.toString());
                L::applyUpdate(from, to, list);
            })
        .staticMethod(
            "updateVersionToMD5",
            +[](rt::Value versions) {
                // A value that is not a map gives an empty list, and the index stays as it is.
                std::vector<std::pair<std::string, std::string>> list;
                if (auto m = versions.mapValue())
                    for (auto& [address, md5] : m->entries())
                        list.emplace_back(address, md5.toString());
                L::updateVersionToMD5(list);
            })
        .staticMember("SO_OPEN", L::SO_OPEN)
        .staticMember("SO_FAILED", L::SO_FAILED)
        .staticMember("SO_SUCCESS", L::SO_SUCCESS)
        .staticMethod("setup", &L::setup)
        .staticMethod(
            "checkOpen_shared", +[](std::string v) { L::checkOpen_shared(v); })
        .staticMethod("loadFilesInLocal", &L::loadFilesInLocal)
        .staticMethod("checkCloseShardObject", &L::checkCloseShardObject)
        .staticMethod(
            "loadCachedFile", +[](std::string a, std::string m) { return L::loadCachedFile(a, m); })
        .staticMethod(
            "cacheFile", +[](std::string a, rt::BytesPtr b, std::string m) { L::cacheFile(a, b, m); })
        .staticMethod("saveFilesToLocal", &L::saveFilesToLocal)
        .staticMethod(
            "parseUpdate", +[](rt::Value v) { return L::parseUpdate(v); })
        .staticMethod(
            "clearFiles", +[](std::string a) { L::clearFiles(a); })
        .staticMethod("cleanTempSaveFile", &L::cleanTempSaveFile)
        .staticMethod("hasFileToSave", &L::hasFileToSave)
        .staticMethod(
            "checkIsCached", +[](std::string a) { return L::checkIsCached(a); })
        .staticMethod(
            "getPath", +[](std::string a) { return L::getPath(a); })
        .staticMethod(
            "isEnglish", +[](std::string a) { return L::isEnglish(a); })
        .staticMethod(
            "trim", +[](std::string a) { return L::trim(a); })
        .staticMethod(
            "ltrim", +[](std::string a) { return L::ltrim(a); })
        .staticMethod(
            "rtrim", +[](std::string a) { return L::rtrim(a); });
}
