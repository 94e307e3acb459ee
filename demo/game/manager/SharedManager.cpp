/*
 * Keeps two effect switches in memory and copies them to and from the local store. Changing a
 * switch does not write it: `save` has to be called afterwards.
 */
#include "demo/game/manager/SharedManager.h"

#include "runtime/store/key_value_store.h"
#include "runtime/util/trace.h"

namespace zeltu {

std::shared_ptr<SharedManager> SharedManager::instance() {
    // The load runs inside the static's initializer, so it happens once and the first caller
    // already sees the stored values.
    static auto* one = new std::shared_ptr<SharedManager>([] {
        auto m = std::make_shared<SharedManager>();
        m->load();
        return m;
    }());
    return *one;
}

// A store failure is traced and swallowed; the switches in memory keep their values.
void SharedManager::save() {
    try {
        auto store = rt::KeyValueStore::getLocal(STORE_NAME);
        store->data()->set("allowSceneEffect", rt::Value(allowSceneEffect));
        store->data()->set("allowAttactedEffect", rt::Value(allowAttactedEffect));
        store->flush();
    } catch (...) {
        rt::traceFailure("SharedManager.save");
    }
}

void SharedManager::load() {
    try {
        auto data = rt::KeyValueStore::getLocal(STORE_NAME)->data();
        // Each switch is judged alone: a missing or non-boolean entry leaves that one as it was
        // and the other can still load.
        if (auto v = data->get("allowSceneEffect"); v.isBool()) allowSceneEffect = v.toBool();
        if (auto v = data->get("allowAttactedEffect"); v.isBool()) allowAttactedEffect = v.toBool();
    } catch (...) {
        rt::traceFailure("SharedManager.load");
    }
}

VORNA_DEFINE_CLASS(SharedManager, "zeltu.manager.SharedManager") {
    cls.staticAccessor("instance", [] { return rt::Value(rt::ObjectPtr(SharedManager::instance())); })
        .variable("allowSceneEffect", &SharedManager::allowSceneEffect)
        .variable("allowAttactedEffect", &SharedManager::allowAttactedEffect)
        .method("save", &SharedManager::save);
}

} // namespace zeltu
