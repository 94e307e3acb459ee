// A stand-in loader module for the exit tests: each run counts itself in a key/value
// store that it never flushes, so the count survives only an orderly exit.
#include "runtime/display/sprite.h"
#include "runtime/modules/code_loader.h"
#include "runtime/modules/module_trust.h"
#include "runtime/store/key_value_store.h"

#include <string>

namespace e2e {

class StoreWriter : public rt::Sprite {
    VORNA_OBJECT(StoreWriter, rt::Sprite)
public:
    StoreWriter() : store_(rt::KeyValueStore::getLocal("e2e/runs")) {
        int runs = store_->data()->get("runs").toInt() + 1;
        store_->data()->set("runs", runs);
        rt::runtimeLog("exit test run " + std::to_string(runs));
    }

private:
    std::shared_ptr<rt::KeyValueStore> store_;
};

} // namespace e2e

using e2e::StoreWriter;
VORNA_DEFINE_CLASS(StoreWriter, "Loading") {
    cls.constructor<>();
}

VORNA_MODULE_DOCUMENT("Loading")
