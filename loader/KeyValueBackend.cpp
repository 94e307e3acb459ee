/*
 * Gives the file store two interchangeable backends behind one current slot: one wraps the
 * runtime's stores, the other keeps values in memory. Byte arrays are copied on the way in and,
 * unless the wrapper is the store's sole holder, on the way out, so a caller's later changes do
 * not reach the store. A flush answers with a code at once, and what becomes of a pending one
 * arrives as a status event on the store object.
 */
#include "loader/KeyValueBackend.h"

#include "runtime/loop/event_loop.h"
#include "runtime/store/key_value_store.h"
#include "runtime/util/byte_array.h"

namespace loader {

namespace {
std::shared_ptr<KeyValueBackend>& slot() {
    static std::shared_ptr<KeyValueBackend> backend = std::make_shared<RuntimeKeyValueBackend>();
    return backend;
}

rt::Value copyBytes(const rt::Value& v) {
    // Only a byte array passed directly is copied; bytes inside a container are not looked for.
    if (auto b = v.bytes()) return rt::Value(std::make_shared<rt::ByteArray>(b->vector()));
    return v;
}
} // namespace

KeyValueBackend& KeyValueBackend::current() {
    return *slot();
}
void KeyValueBackend::setCurrent(std::shared_ptr<KeyValueBackend> backend) {
    // Null selects the runtime's stores, so the slot is never empty. A reference taken from
    // current earlier may dangle after this, as the slot lets the old backend go.
    slot() = backend ? std::move(backend) : std::make_shared<RuntimeKeyValueBackend>();
}

bool KeyValueBackend::usableName(std::string_view name) const {
    // The default for backends without a rule of their own; the memory backend's getLocal applies
    // the same check.
    return isUsableStoreName(name);
}

namespace {

// One runtime store seen through the file store's interface; its status events are
// passed on as they come.
class RuntimeStore : public KeyValueStore {
public:
    explicit RuntimeStore(rt::KeyValueStorePtr store) : store_(std::move(store)) {}
    void listen() {
        // Done here and not in the constructor, because weak_from_this is empty until a shared
        // pointer owns the object.
        std::weak_ptr<rt::Object> weak = weak_from_this();
        listener_ = store_->addEventListener(rt::StatusEvent::NET_STATUS, [this, weak](rt::Event& e) {
            if (weak.expired()) return;
            auto* s = dynamic_cast<rt::StatusEvent*>(&e);
            if (s) dispatchEvent(std::make_shared<rt::StatusEvent>(s->type(), s->code, s->level));
        });
    }
    ~RuntimeStore() override { listener_.remove(); }
    rt::Value data(std::string_view key) const override {
        // A store nobody else holds was read afresh from disk and is let go after this:
        // its bytes are ours and need no copy.
        rt::Value v = store_->data()->get(key);
        return store_.use_count() == 1 ? v : copyBytes(v);
    }
    void setData(std::string_view key, rt::Value value) override {
        store_->data()->set(key, copyBytes(value));
    }
    std::string flush(double minDiskSpace) override { return store_->flush(minDiskSpace); }
    std::string flushMerged(double minDiskSpace, const Merge& merge) override {
        return store_->flushMerged(minDiskSpace, [&](const rt::MapPtr& stored) { merge(*stored); });
    }

private:
    rt::KeyValueStorePtr store_;
    rt::ListenerHandle listener_;
};

} // namespace

KeyValueStorePtr RuntimeKeyValueBackend::getLocal(const std::string& name, const std::string& localPath) {
    // Each call makes a new wrapper, even for the same name. Whoever waits for flush events must
    // keep its wrapper alive, since the destructor removes the listener.
    auto store = std::make_shared<RuntimeStore>(rt::KeyValueStore::getLocal(name, localPath));
    store->listen();
    return store;
}

bool RuntimeKeyValueBackend::usableName(std::string_view name) const {
    return rt::KeyValueStore::validName(name);
}

bool isUsableStoreName(std::string_view name) {
    // Two dots are refused anywhere, so "a..b" fails as "../a" does. The limit counts bytes: 1024
    // pass, 1025 do not.
    if (name.empty() || name.size() > 1024 || name.find("..") != std::string_view::npos) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_' || c == '.' || c == '/';
        if (!ok) return false;
    }
    return true;
}

rt::Value MemoryKeyValueBackend::Store::data(std::string_view key) const {
    return copyBytes(values.get(key));
}

void MemoryKeyValueBackend::Store::setData(std::string_view key, rt::Value value) {
    values.set(key, copyBytes(value));
}

std::string MemoryKeyValueBackend::Store::flush(double) {
    // The controls are tried in the order throwing, failing, pending, and one call uses up one.
    // With throwingFlushes and failingFlushes both 1, the first flush throws, the second answers
    // pending and reports a failure from the loop, and the third answers flushed.
    ++flushCount;
    if (throwingFlushes > 0) {
        --throwingFlushes;
        throw rt::IOError("the store could not be written");
    }
    if (failingFlushes > 0) {
        --failingFlushes;
        std::weak_ptr<Store> self = std::static_pointer_cast<Store>(shared_from_this());
        rt::EventLoop::instance().post([self] {
            if (auto s = self.lock()) s->report(kvstatus::FLUSH_FAILED);
        });
        return kvstatus::PENDING;
    }
    if (pendingFlushes > 0) {
        --pendingFlushes;
        return kvstatus::PENDING;
    }
    return kvstatus::FLUSHED;
}

void MemoryKeyValueBackend::Store::report(const std::string& code) {
    bool failed = code == kvstatus::FLUSH_FAILED;
    dispatchEvent(
        std::make_shared<rt::StatusEvent>(rt::StatusEvent::NET_STATUS, code, failed ? "error" : "status"));
}

KeyValueStorePtr MemoryKeyValueBackend::getLocal(const std::string& name, const std::string&) {
    if (!isUsableStoreName(name)) throw rt::ArgumentError("not a store name: " + name);
    // The same name gives the same store while this backend lives; the local path plays no part.
    auto& s = stores_[name];
    if (!s) s = std::make_shared<Store>();
    return s;
}

std::shared_ptr<MemoryKeyValueBackend::Store> MemoryKeyValueBackend::find(const std::string& name) const {
    auto it = stores_.find(name);
    return it == stores_.end() ? nullptr : it->second;
}

} // namespace loader
