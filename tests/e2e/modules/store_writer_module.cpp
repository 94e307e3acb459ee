// A stand-in loader module for the exit tests: each run counts itself in a key/value
// store that it never flushes and keeps open for the whole process, so the count
// survives only an orderly exit.
#include "runtime/display/sprite.h"
#include "runtime/modules/code_loader.h"
#include "runtime/modules/module_trust.h"
#include "runtime/store/key_value_store.h"

#include <string>

namespace e2e {

// Open until the process ends, whatever becomes of the document.
std::shared_ptr<rt::KeyValueStore> runs;

class StoreWriter : public rt::Sprite {
    VORNA_OBJECT(StoreWriter, rt::Sprite)
public:
    StoreWriter() {
        if (!runs) runs = rt::KeyValueStore::getLocal("e2e/runs");
        int count = runs->data()->get("runs").toInt() + 1;
        runs->data()->set("runs", count);
        rt::runtimeLog("exit test run " + std::to_string(count));
    }
};

} // namespace e2e

using e2e::StoreWriter;
VORNA_DEFINE_CLASS(StoreWriter, "Loading") {
    cls.constructor<>();
}

VORNA_MODULE_DOCUMENT("Loading")
