#pragma once
// Loading code modules and images from bytes.
//
// A code module is a signed container (container.h) holding a shared object. Loading
// verifies it against the trusted keys, inflates it, maps it from memory, moves the
// classes it registers into the target definition space and constructs its document
// class (named by the exported `vorna_module_document_class`, see VORNA_MODULE_DOCUMENT)
// as the loaded content. PNG and JPEG bytes load as image content the same way.
//
// Everything after loadBytes happens on the event loop: "init" then "complete" on the
// loader information, or "ioError" when the bytes are refused. Code of the module (its
// construction, its listeners and timers) runs inside the loader's error scope, so what
// escapes it reaches the loader's uncaught-error listeners, then the application's.
#include "runtime/core/definition_space.h"
#include "runtime/display/container.h"
#include "runtime/events/event_dispatcher.h"
#include "runtime/modules/container.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace rt {

class CodeLoader;

namespace errnum {
inline constexpr int CodeImportNotAllowed = 3226; // code bytes with code import off
} // namespace errnum

// How loadBytes treats the bytes.
struct LoadContext {
    // Null: the shared definition space.
    std::shared_ptr<DefinitionSpace> space;
    bool allowCodeImport = true;
    // The start parameters, readable by the content as its loader information's parameters.
    ValueMap parameters;
    // The name the module is loaded as; when set, the module must be signed for it.
    std::string moduleName;

    // A new child of the shared space.
    static LoadContext childOfShared(bool allowCodeImport = true);
};

// What a loaded content knows about how it was loaded.
class LoaderInfo : public EventDispatcher {
    VORNA_OBJECT(LoaderInfo, EventDispatcher)
public:
    static constexpr const char* MODULE_TYPE = "application/x-vorna-module";

    // A map of text values; empty before a load.
    MapPtr parameters() const { return parameters_; }
    ObjectPtr content() const { return content_.lock(); }
    std::shared_ptr<CodeLoader> loader() const { return loader_.lock(); }
    // The space the module's definitions went into.
    std::shared_ptr<DefinitionSpace> definitionSpace() const { return space_; }
    // MODULE_TYPE, "image/png" or "image/jpeg"; empty until known.
    const std::string& contentType() const { return contentType_; }
    double bytesLoaded() const { return bytesLoaded_; }
    double bytesTotal() const { return bytesTotal_; }
    // Width and height of the content as loaded (images: their pixels).
    int width() const { return width_; }
    int height() const { return height_; }

    // The loader information of the module whose document class is being constructed
    // right now (null otherwise): the content's own way to its parameters while it builds.
    static std::shared_ptr<LoaderInfo> current();
    // The loader information of a loaded content; null for anything else.
    static std::shared_ptr<LoaderInfo> of(const Object* content);

private:
    friend class CodeLoader;
    MapPtr parameters_ = std::make_shared<ValueMap>();
    std::weak_ptr<Object> content_;
    std::weak_ptr<CodeLoader> loader_;
    std::shared_ptr<DefinitionSpace> space_;
    std::string contentType_;
    double bytesLoaded_ = 0;
    double bytesTotal_ = 0;
    int width_ = 0;
    int height_ = 0;
};
using LoaderInfoPtr = std::shared_ptr<LoaderInfo>;

// The module host: a display container whose one child is the loaded content when that
// is a display object (a module's document class, or a Bitmap for an image). A module
// without a document class loads its definitions and has no content. Make it with
// std::make_shared.
class CodeLoader : public DisplayObjectContainer {
    VORNA_OBJECT(CodeLoader, DisplayObjectContainer)
public:
    // The error scope, named after the loader, is a child of the scope current at
    // creation: a loader made by module code nests under that module.
    explicit CodeLoader(std::string name = "module");
    ~CodeLoader() override;

    // Starts loading; returns at once. A load in progress or a loaded content is unloaded
    // first. Throws SecurityError (#3226) for bytes that are not an image when the
    // context does not allow code import.
    void loadBytes(std::span<const std::uint8_t> bytes, LoadContext context = {});
    // Loads a module whose signature was verified before: it is only inflated. The
    // context's module name, when set, must be the container's signed name.
    void loadVerified(VerifiedContainer module, LoadContext context = {});
    // Drops the content (the definitions stay where they went) and cancels a load in
    // progress; sends "unload" when there was a content.
    void unload();

    ObjectPtr content() const { return content_; }
    LoaderInfoPtr contentLoaderInfo() const { return info_; }
    // Uncaught errors of the module's code pass here first.
    std::shared_ptr<ErrorScope> uncaughtErrorScope() const { return scope_; }

private:
    void run(std::uint64_t generation, std::vector<std::uint8_t> bytes, LoadContext context);
    void runModule(std::uint64_t generation, std::span<const std::uint8_t> bytes, LoadContext& context);
    void runVerified(std::uint64_t generation, const VerifiedContainer& module, LoadContext& context);
    void mapModule(std::uint64_t generation, ModuleImage& image, LoadContext& context);
    // What loadBytes and loadVerified set up before the work that follows on the loop.
    void begin(double bytesTotal, const LoadContext& context);
    void runImage(std::uint64_t generation, std::span<const std::uint8_t> bytes);
    void fail(std::uint64_t generation, const std::string& reason);
    void finish(std::uint64_t generation, ObjectPtr content);
    bool stale(std::uint64_t generation) const { return generation != generation_; }

    std::shared_ptr<ErrorScope> scope_;
    LoaderInfoPtr info_;
    ObjectPtr content_;
    std::uint64_t generation_ = 0;
};
using CodeLoaderPtr = std::shared_ptr<CodeLoader>;

} // namespace rt

// In one source file of a code module: names its document class.
#define VORNA_MODULE_DOCUMENT(QualifiedName)                                                                 \
    extern "C" __attribute__((visibility("default"))) const char* vorna_module_document_class() {            \
        return QualifiedName;                                                                                \
    }
