#pragma once
// Content loader for display files (load type 2): pictures and display modules are
// loaded into a new child definition space of the loader module's own.
#include "loader/ContentLoader.h"
#include "runtime/modules/code_loader.h"
#include "ui/ComponentSetting.h"

namespace loader {

class DisplayLoader : public ContentLoader {
    VORNA_OBJECT(DisplayLoader, rt::EventDispatcher)
public:
    // The shared context for code modules: the loader module's own space (null: the
    // shared one), code import allowed. The game loader sets it at configuration.
    static rt::LoadContext& Context();
    // Debug layout of resource paths; the game loader sets it false. The flag itself
    // lives with the path settings, which read it.
    static inline bool& isDebug = ui::ComponentSetting::debugPathLayout;
    // Old-style version table name; the game loader sets it false.
    static inline bool isOldres = false;

    ~DisplayLoader() override;
    void loadFromBytes(rt::BytesPtr bytes, LoaderInfoPtr info) override;
    void dispose() override;

protected:
    // Loads module or picture bytes into a space; completes with the content, or none.
    void loadInto(std::span<const uint8_t> bytes, rt::LoadContext context);
    // The runtime refused the bytes (a module's signature or name, a picture it cannot
    // read); called before the load completes with no content.
    virtual void refused(const std::string& why) { (void)why; }
    // The space the loader module's own definitions live in.
    static std::shared_ptr<rt::DefinitionSpace> ownSpace();

    rt::CodeLoaderPtr host_;
    rt::ListenerGroup hostListeners_;
};

} // namespace loader
