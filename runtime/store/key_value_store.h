#pragma once
// Named local key/value stores that persist across runs in the storage directory.
//
//   auto so = KeyValueStore::getLocal("5tarn/files", "/");
//   so->data()->set("data", ...);
//   std::string r = so->flush(20971520);   // "flushed" or "pending"; throws when it fails
//
// A store lives in <storage>/#kvstore/<localPath>/<name>.kv; a flush writes a temporary
// file, syncs it and renames it over the old one, so what was stored before is never
// damaged. A name is one or more parts separated by "/"; a part that is empty, "." or
// "..", longer than 200 bytes, or holds a control character or one of ~ % & \ ; : " ' ,
// < > ? # or a blank makes the name unusable: getLocal raises ArgumentError.
//
// Room: a flush needs max(requested size, stored size) bytes. Up to the quota it is
// written at once ("flushed"). Above it the platform asks the user ("pending"); the
// answer comes later as a netStatus event: "KeyValueStore.Flush.Success" (level "status",
// the quota grows and the data is written) or "KeyValueStore.Flush.Failed" (level
// "error"). A write that fails raises Error #2130 from flush(), or, for a pending one,
// sends the failed status.
#include "runtime/events/event_dispatcher.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace rt {

namespace errnum {
inline constexpr int FlushFailed = 2130; // "Unable to flush KeyValueStore."
} // namespace errnum

// Settings of the headless backend (and of tests) for the room a store may take.
struct StorePolicy {
    enum class Answer { Allow, Deny, NoAnswer };
    // Bytes a flush may take without asking; unlimited by default, as on a desktop.
    double quotaBytes = std::numeric_limits<double>::infinity();
    // What the user answers when asked for more room, and how long that takes.
    Answer answer = Answer::Allow;
    double answerDelayMs = 0;
};
StorePolicy& storePolicy();

class KeyValueStore : public EventDispatcher {
    VORNA_OBJECT(KeyValueStore, EventDispatcher)
public:
    static constexpr const char* FLUSH_SUCCESS = "KeyValueStore.Flush.Success";
    static constexpr const char* FLUSH_FAILED = "KeyValueStore.Flush.Failed";
    static constexpr const char* FLUSHED = "flushed";
    static constexpr const char* PENDING = "pending";

    // The same object while anyone holds it; otherwise read afresh from disk.
    static std::shared_ptr<KeyValueStore> getLocal(const std::string& name,
                                                   const std::string& localPath = "/");
    // True when getLocal would accept the name.
    static bool validName(std::string_view name);
    // Writes every open store whose data changed since its last write (within the quota);
    // errors are ignored. Runs at exit too.
    static void flushAll();

    KeyValueStore(std::string name, std::string localPath, std::filesystem::path file);
    ~KeyValueStore() override;

    const std::string& name() const { return name_; }
    const std::string& localPath() const { return localPath_; }
    MapPtr data() const { return data_; }
    Value dataValue() const { return Value(data_); }

    std::string flush(double minDiskSpace = 0);
    // For a store that several processes write: under the store's lock file, `merge`
    // sees what is stored now (none when nothing is) and may take from it into data(),
    // then the store is flushed. The lock is waited for up to LOCK_TIMEOUT_MS; without
    // it the merge and the flush still happen.
    static constexpr int LOCK_TIMEOUT_MS = 2000;
    using Merge = std::function<void(const MapPtr& stored)>;
    std::string flushMerged(double minDiskSpace, const Merge& merge);
    // Empties the data and deletes the stored file.
    void clear();
    // Bytes the data takes when stored.
    double size() const;
    const std::filesystem::path& file() const { return file_; }

private:
    void load();
    bool storable() const;
    void write(const std::vector<uint8_t>& bytes);
    void answerPending();
    void status(const char* code, const char* level);

    std::string name_;
    std::string localPath_;
    std::filesystem::path file_;
    MapPtr data_;
    std::vector<uint8_t> saved_;
    bool pending_ = false;
    double pendingSize_ = 0;
};
using KeyValueStorePtr = std::shared_ptr<KeyValueStore>;

} // namespace rt
