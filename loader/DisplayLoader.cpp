/*
 * Turns bytes into display content through a runtime code loader held in host_, and reports the
 * outcome as a single completion. loadFromBytes picks a new child space and hands over to
 * loadInto, which subclasses can call with a context of their own. Success, refusal and an
 * exception at the start all end in complete, the last two with null content.
 */
#include "loader/DisplayLoader.h"

#include "runtime/loop/event_loop.h"

namespace loader {

rt::LoadContext& DisplayLoader::Context() {
    static rt::LoadContext context;
    return context;
}

std::shared_ptr<rt::DefinitionSpace> DisplayLoader::ownSpace() {
    return Context().space ? Context().space : rt::DefinitionSpace::sharedPtr();
}

DisplayLoader::~DisplayLoader() {
    hostListeners_.clear();
}

void DisplayLoader::loadFromBytes(rt::BytesPtr bytes, LoaderInfoPtr info) {
    info_ = std::move(info);
    rt::LoadContext context;
    // Definitions from this load go into the child, so they are not added to the loader module's
    // own space.
    context.space = rt::DefinitionSpace::createChild(ownSpace());
    context.allowCodeImport = true;
    loadInto(bytes ? bytes->bytes() : std::span<const uint8_t>(), std::move(context));
}

void DisplayLoader::loadInto(std::span<const uint8_t> bytes, rt::LoadContext context) {
    host_ = std::make_shared<rt::CodeLoader>("content");
    auto hostInfo = host_->contentLoaderInfo();
    // The callbacks capture a bare this, so they check the weak reference first; a strong one
    // would keep the loader alive through its own listeners.
    std::weak_ptr<rt::Object> weak = weak_from_this();
    hostListeners_ += hostInfo->addEventListener(rt::Event::COMPLETE, [this, weak](rt::Event&) {
        if (weak.expired()) return;
        rt::ObjectPtr content = host_ ? host_->content() : nullptr;
        complete(content ? rt::Value(content) : rt::Value(nullptr));
    });
    hostListeners_ += hostInfo->addEventListener(rt::ErrorEvent::IO_ERROR, [this, weak](rt::Event& e) {
        if (weak.expired()) return;
        auto* err = dynamic_cast<rt::ErrorEvent*>(&e);
        // Subclasses hear the reason before listeners hear of the completion.
        refused(err ? err->text : std::string());
        complete(rt::Value(nullptr));
    });
    try {
        host_->loadBytes(bytes, std::move(context));
    } catch (const std::exception&) {
        // Refused before loading (code import off, empty bytes): no content. Sent from
        // the loop, as every other completion.
        rt::EventLoop::instance().post([this, weak] {
            if (!weak.expired()) complete(rt::Value(nullptr));
        });
    }
}

void DisplayLoader::dispose() {
    hostListeners_.clear();
    removeAllEventListeners();
    host_.reset();
    info_.reset();
}

} // namespace loader

using loader::DisplayLoader;
namespace {
// The shared context as a script sees it: whether code may be imported, and the
// start parameters. The definition space itself is not a script value.
rt::Value contextValue() {
    const rt::LoadContext& c = DisplayLoader::Context();
    // The record is built anew on each read, so setting allowCodeImport in it leaves the shared
    // context unchanged.
    auto map = std::make_shared<rt::ValueMap>();
    map->set("allowCodeImport", c.allowCodeImport);
    auto parameters = std::make_shared<rt::ValueMap>(c.parameters);
    map->set("parameters", rt::Value(parameters));
    return rt::Value(map);
}
} // namespace

VORNA_DEFINE_CLASS(DisplayLoader, "com.brelwick.loader.DisplayLoader") {
    cls.staticAccessor("Context", contextValue)
        .staticVariable("isDebug", &DisplayLoader::isDebug)
        .staticVariable("isOldres", &DisplayLoader::isOldres);
}
