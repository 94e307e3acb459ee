/*
 * Loads packed resources into one shared definition space and remembers their header fields by
 * address. The first load of an address reads the header, starts a module host and enters it in
 * the inProgress map; later loads of that address only join its waiting list. finish takes the
 * entry out, unloads the host and completes the waiting loaders with null, since the result is the
 * definitions and not a content object. clearDomainResource drops the running loads and starts an
 * empty space.
 */
#include "loader/DomainResourceLoad.h"

#include "loader/DisplayLoader.h"
#include "loader/LoaderHeaderList.h"
#include "loader/LoaderManagerII.h"
#include "loader/PackedResourceHeader.h"
#include "runtime/core/definition_space.h"
#include "runtime/loop/event_loop.h"
#include "runtime/util/text.h"
#include "ui/ComponentSetting.h"

namespace loader {

namespace {
std::unique_ptr<rt::LoadContext>& contextSlot() {
    static std::unique_ptr<rt::LoadContext> c;
    return c;
}
} // namespace

rt::LoadContext& DomainResourceLoad::loaderContext() {
    auto& c = contextSlot();
    if (!c) {
        c = std::make_unique<rt::LoadContext>();
        // The parent is chosen only when the context is made, so the shared DisplayLoader context
        // should have its space by then. A later change there has no effect until
        // clearDomainResource makes a new context.
        auto parent = DisplayLoader::Context().space ? DisplayLoader::Context().space
                                                     : rt::DefinitionSpace::sharedPtr();
        c->space = rt::DefinitionSpace::createChild(parent);
        c->allowCodeImport = true;
    }
    return *c;
}

std::unordered_map<std::string, std::shared_ptr<DomainResourceLoad::Shared>>&
DomainResourceLoad::inProgress() {
    static std::unordered_map<std::string, std::shared_ptr<Shared>> m;
    return m;
}

size_t DomainResourceLoad::inProgressCount() {
    return inProgress().size();
}

DomainResourceLoad::~DomainResourceLoad() = default;

void DomainResourceLoad::loadFromBytes(rt::BytesPtr bytes, LoaderInfoPtr info) {
    info_ = std::move(info);
    const std::string url = info_ ? info_->url : std::string();
    auto self = std::static_pointer_cast<DomainResourceLoad>(shared_from_this());
    if (auto it = inProgress().find(url); it != inProgress().end()) {
        // A joining load's own bytes are not read. The list holds weak references, so waiting does
        // not keep a loader alive.
        it->second->waiting.push_back(self);
        return;
    }
    auto packed = readPackedResource(bytes ? bytes->bytes() : std::span<const uint8_t>());
    if (packed) {
        auto record = std::make_shared<rt::ValueMap>();
        for (const auto& [name, field] : packed->fields)
            std::visit([&, n = name](const auto& v) { record->set(n, rt::Value(v)); }, field);
        // The header is stored even when the payload turns out to be empty and nothing is loaded.
        LoaderHeaderList::avatarShowNamePos()->set(url, record);
    }
    if (!packed || packed->payload.empty()) {
        std::weak_ptr<DomainResourceLoad> weak = self;
        // Completing from the loop lets the caller return from loadFromBytes before the event
        // arrives.
        rt::EventLoop::instance().post([weak] {
            if (auto s = weak.lock()) s->complete(rt::Value(nullptr));
        });
        return;
    }
    auto shared = std::make_shared<Shared>();
    shared->host = std::make_shared<rt::CodeLoader>("packed-resource");
    shared->waiting.push_back(self);
    auto hostInfo = shared->host->contentLoaderInfo();
    shared->listeners +=
        hostInfo->addEventListener(rt::Event::COMPLETE, [url](rt::Event&) { finish(url, false); });
    shared->listeners +=
        hostInfo->addEventListener(rt::ErrorEvent::IO_ERROR, [url](rt::Event&) { finish(url, true); });
    // The entry must stand before loadBytes runs, because finish finds the load by its address and
    // does nothing without an entry.
    inProgress()[url] = shared;
    try {
        shared->host->loadBytes(packed->payload, loaderContext());
    } catch (const std::exception&) {
        rt::EventLoop::instance().post([url] { finish(url, true); });
    }
}

void DomainResourceLoad::finish(const std::string& url, bool failed) {
    auto it = inProgress().find(url);
    if (it == inProgress().end()) return;
    auto shared = it->second;
    // The entry goes before the loaders complete, so a listener that requests the address again
    // starts a new load instead of joining a finished one.
    inProgress().erase(it);
    // The display content goes; the definitions stay in the packed-resource space. The
    // host itself is released after this dispatch.
    shared->host->unload();
    // finish usually runs inside one of these listeners, with url referring to that listener's
    // captured string; clearing them now would destroy both while in use.
    rt::EventLoop::instance().post([shared] { shared->listeners.clear(); });
    if (failed) LoaderManagerII::instance().notExist->set(ui::ComponentSetting::getMD5FilePathByUrl(url), true);
    for (auto& w : shared->waiting)
        if (auto loader = w.lock()) loader->complete(rt::Value(nullptr));
}

void DomainResourceLoad::dispose() {
    removeAllEventListeners();
    info_.reset();
}

// Builds the package prefix from the last folder and the file name: "Res/Hero/Cloth.bvmod?v=3"
// gives "asset.hero_cloth.". Lowercasing comes first, so the extension is cut whatever its case.
// Without a slash the folder stays empty, as in "asset._cloth.".
std::string DomainResourceLoad::getPackageName(const std::string& address) {
    std::string a = rt::toLower(address);
    a = a.substr(0, a.find('?'));
    std::string file = a, folder;
    if (auto slash = a.rfind('/'); slash != std::string::npos) {
        file = a.substr(slash + 1);
        std::string dir = a.substr(0, slash);
        auto prev = dir.rfind('/');
        folder = prev == std::string::npos ? dir : dir.substr(prev + 1);
    }
    if (file.ends_with(RESOURCE_EXTENSION))
        file.resize(file.size() - std::string_view(RESOURCE_EXTENSION).size());
    return "asset." + folder + "_" + file + ".";
}

bool DomainResourceLoad::hasDomainResource(const std::string& address) {
    // One definition stands for the whole package, for example "asset.hero_cloth.S_0_0".
    return loaderContext().space->hasDefinition(getPackageName(address) + "S_0_0");
}

void DomainResourceLoad::clearDomainResource() {
    auto all = std::move(inProgress());
    inProgress().clear();
    for (auto& [url, shared] : all) {
        shared->listeners.clear();
        shared->host->unload();
    }
    // This destroys the context, so a reference obtained earlier from loaderContext() must not be
    // used afterwards.
    contextSlot().reset();
    loaderContext();
}

} // namespace loader

using loader::DomainResourceLoad;
VORNA_DEFINE_CLASS(DomainResourceLoad, "com.brelwick.loader.DomainResourceLoad") {
    using D = DomainResourceLoad;
    cls.staticMember("RESOURCE_EXTENSION", D::RESOURCE_EXTENSION)
        .staticMethod(
            "hasDomainResource", +[](std::string a) { return D::hasDomainResource(a); })
        .staticMethod(
            "getPackageName", +[](std::string a) { return D::getPackageName(a); })
        .staticMethod("clearDomainResource", &D::clearDomainResource)
        // By name the context reads as a record: whether code may be imported, and lookups
        // in the packed-resource space it holds at the time of the read.
        .staticAccessor("loaderContext", [] {
            // Both lookup functions hold this pointer, so a record read before clearDomainResource
            // keeps the old space alive and goes on answering from it.
            auto space = D::loaderContext().space;
            auto record = std::make_shared<rt::ValueMap>();
            record->set("allowCodeImport", rt::Value(D::loaderContext().allowCodeImport));
            record->set("hasDefinition", rt::Value::function("hasDefinition", [space](rt::Args a) {
                            return rt::Value(space && !a.empty() && space->hasDefinition(a[0].toString()));
                        }));
            record->set("getDefinition", rt::Value::function("getDefinition", [space](rt::Args a) {
                            if (!space || a.empty()) return rt::Value(nullptr);
                            return space->getDefinition(a[0].toString());
                        }));
            return rt::Value(record);
        });
}
