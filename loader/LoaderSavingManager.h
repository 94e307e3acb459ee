#pragma once
// The local file store: fetched files kept between runs in the key/value store, one
// index store (file key to the MD5 name it was stored under, plus the update version)
// and one store per file. A copy is returned only while its MD5 name is current. New
// files wait in memory and are written one per frame.
#include "loader/KeyValueBackend.h"
#include "runtime/core/class_builder.h"

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace loader {

struct UpdateList;

class LoaderSavingManager : public rt::Object {
    VORNA_OBJECT(LoaderSavingManager, rt::Object)
public:
    static constexpr const char* INDEX_STORE_NAME = "5tarn/files";
    static constexpr double ROOM_BYTES = 20971520; // 20 MiB asked for at every flush
    static constexpr size_t SAVE_THRESHOLD = 200;  // pending writes that start a save
    static constexpr const char* SO_OPEN = "KeyValueStore.Flush.Open";
    static constexpr const char* SO_FAILED = kvstatus::FLUSH_FAILED;
    static constexpr const char* SO_SUCCESS = kvstatus::FLUSH_SUCCESS;

    static inline bool OPEN_SHARED = true;
    static rt::EventDispatcher& eventDispatcher();
    static std::shared_ptr<rt::EventDispatcher> eventDispatcherPtr();

    static void setup();
    static void checkOpen_shared(std::string_view runtimeVersion);
    static void loadFilesInLocal(bool open = false);
    static int checkCloseShardObject();
    static rt::BytesPtr loadCachedFile(std::string_view address, std::string_view md5Name = "");
    static void cacheFile(std::string_view address, rt::BytesPtr bytes, std::string_view md5Name = "");
    static void saveFilesToLocal();
    // `list` is XML text or an XML value.
    static bool parseUpdate(const rt::Value& list);
    static void applyUpdate(int from, int to, const std::vector<std::string>& patterns);
    static void updateVersionToMD5(const std::vector<std::pair<std::string, std::string>>& versions);
    static void clearFiles(std::string_view address);
    static void cleanTempSaveFile();
    static bool hasFileToSave();
    static bool checkIsCached(std::string_view address);
    static bool cacheAble() { return state().cacheAble; }
    static void setCacheAble(bool on);

    // File key of an address: no query, no plain-HTTP origin, ":|./" as "-".
    static std::string getPath(std::string_view address);

    static bool isEnglish(std::string_view text);
    static std::string trim(std::string_view text);
    static std::string ltrim(std::string_view text);
    static std::string rtrim(std::string_view text);

    // Inspection and a fresh start, for tests and tools.
    static int updateVersion() { return state().updateVersion; }
    static size_t pendingCount() { return state().pending.size(); }
    static bool saving() { return state().saving; }
    static bool hasIndex() { return state().index != nullptr; }
    static rt::MapPtr index() { return state().index; }
    // The framework's end (it owns this state): stops saving and forgets everything.
    static void releaseState();
    // Puts the state in the care of the current framework object.
    static void joinFramework();

private:
    struct PendingWrite {
        std::string key;
        std::string md5;
        rt::BytesPtr bytes;
    };
    struct State {
        bool setupDone = false;
        bool cacheAble = false;
        rt::MapPtr index;
        int updateVersion = 0;
        std::deque<PendingWrite> pending;
        bool changed = false;
        bool saving = false;
        uint64_t frameCallback = 0;
        int retryCount = 0;
        // Since the index was last written: keys this process dropped, and whether it
        // replaced the whole index; what another process stored brings neither back.
        std::unordered_set<std::string> forgotten;
        bool replaced = false;
        KeyValueStorePtr indexStore;
        rt::ListenerHandle statusListener;
    };
    static State& state();
    static bool openIndexStore();
    static void openSO();
    static void attachNewIndex();
    static void applyUpdateList(const UpdateList& list);
    // Rebuilds the index without the keys that match any of the address patterns.
    static void dropMatching(const std::vector<std::string_view>& patterns);
    static void saveStep();
    static void stopSaving();
    static void onNetStatus(rt::Event& e);
    static std::string flushIndex();
    static void mergeStored(const rt::ValueMap& stored);
    static void forget(const std::string& key);
    static void send(const char* type);
};

} // namespace loader
