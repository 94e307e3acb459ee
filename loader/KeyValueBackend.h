#pragma once
// The local key/value store as the file store sees it: named stores, each a map of
// values under keys, written to the device by a flush that may have to ask the user for
// room. Flush results come back as "netStatus" status events on the store.
#include "runtime/events/event_dispatcher.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace loader {

namespace kvstatus {
inline constexpr const char* FLUSHED = "flushed";
inline constexpr const char* PENDING = "pending";
inline constexpr const char* FLUSH_SUCCESS = "KeyValueStore.Flush.Success";
inline constexpr const char* FLUSH_FAILED = "KeyValueStore.Flush.Failed";
} // namespace kvstatus

class KeyValueStore : public rt::EventDispatcher {
public:
    virtual rt::Value data(std::string_view key) const = 0;
    virtual void setData(std::string_view key, rt::Value value) = 0;
    // "flushed" or "pending" (the platform asks the user for `minDiskSpace` bytes);
    // throws rt::IOError when the store cannot be written.
    virtual std::string flush(double minDiskSpace = 0) = 0;
    // A flush for a store that other processes write too: `merge` first sees what is
    // stored now, when someone else changed it, and may take from it. A store that only
    // this process writes just flushes.
    using Merge = std::function<void(const rt::ValueMap& stored)>;
    virtual std::string flushMerged(double minDiskSpace, const Merge& merge) {
        (void)merge;
        return flush(minDiskSpace);
    }
};
using KeyValueStorePtr = std::shared_ptr<KeyValueStore>;

class KeyValueBackend {
public:
    virtual ~KeyValueBackend() = default;
    // Throws rt::ArgumentError when `name` cannot name a store.
    virtual KeyValueStorePtr getLocal(const std::string& name, const std::string& localPath) = 0;
    // Whether getLocal would take the name.
    virtual bool usableName(std::string_view name) const;

    // The backend the file store uses: the runtime's stores unless one is set.
    static KeyValueBackend& current();
    static void setCurrent(std::shared_ptr<KeyValueBackend> backend);
};

// The runtime's key/value stores in the storage directory: what a run uses.
class RuntimeKeyValueBackend : public KeyValueBackend {
public:
    KeyValueStorePtr getLocal(const std::string& name, const std::string& localPath) override;
    bool usableName(std::string_view name) const override;
};

// Stores in memory, for tests and for runs without a storage directory. Bytes are copied
// in and out, as a device store would.
class MemoryKeyValueBackend : public KeyValueBackend {
public:
    class Store : public KeyValueStore {
    public:
        rt::Value data(std::string_view key) const override;
        void setData(std::string_view key, rt::Value value) override;
        std::string flush(double minDiskSpace = 0) override;

        // Test controls: the next flushes answer "pending"; answer "pending" and then
        // report a failed flush; throw.
        int pendingFlushes = 0;
        int failingFlushes = 0;
        int throwingFlushes = 0;
        int flushCount = 0;
        void report(const std::string& code);
        rt::ValueMap values;
    };

    KeyValueStorePtr getLocal(const std::string& name, const std::string& localPath) override;
    std::shared_ptr<Store> find(const std::string& name) const;
    size_t storeCount() const { return stores_.size(); }

private:
    std::unordered_map<std::string, std::shared_ptr<Store>> stores_;
};

// Store names hold letters, digits and "-_./" only, with no "..", and are short.
bool isUsableStoreName(std::string_view name);

} // namespace loader
