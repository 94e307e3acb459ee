/*
 * Turns image bytes or a module container into the content of a loader, in two stages. The public
 * load calls replace whatever was there, then post a task to the event loop; that task decodes an
 * image or maps a shared object, and both ways end in the same finish or fail step. A generation
 * number ties each task to the load that posted it, so work that a later load or unload has
 * overtaken drops out. A process-wide table leads from a content back to its loader information,
 * and a separate slot serves the content while it is still being constructed.
 */
#include "runtime/modules/code_loader.h"

#include "runtime/display/bitmap.h"
#include "runtime/loop/event_loop.h"
#include "runtime/modules/container.h"
#include "runtime/modules/image_decoder.h"
#include "runtime/modules/module_trust.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

namespace rt {

// Besides keeping the definitions apart, a space other than the shared one makes mapModule map the
// object with local symbol visibility.
LoadContext LoadContext::childOfShared(bool allowCodeImport) {
    LoadContext c;
    c.space = DefinitionSpace::createChild(DefinitionSpace::sharedPtr());
    c.allowCodeImport = allowCodeImport;
    return c;
}

// --- LoaderInfo -----------------------------------------------------------------------

namespace {
LoaderInfoPtr& constructingSlot() {
    static LoaderInfoPtr slot;
    return slot;
}

// Content to its loader information; weak both ways so neither keeps the other alive.
// Never destroyed: loaders held by statics of modules may be destroyed after this file's
// statics at exit, and their destructors still consult the table.
std::vector<std::pair<std::weak_ptr<const Object>, std::weak_ptr<LoaderInfo>>>& contentTable() {
    static auto* table = new std::vector<std::pair<std::weak_ptr<const Object>, std::weak_ptr<LoaderInfo>>>;
    return *table;
}

// Each insertion first prunes pairs with a dead side, so the table does not grow with contents
// long gone.
void rememberContent(const ObjectPtr& content, const LoaderInfoPtr& info) {
    auto& t = contentTable();
    std::erase_if(t, [](auto& e) { return e.first.expired() || e.second.expired(); });
    t.emplace_back(content, info);
}

void forgetContent(const Object* content) {
    std::erase_if(contentTable(), [content](auto& e) {
        auto c = e.first.lock();
        return !c || c.get() == content;
    });
}
} // namespace

LoaderInfoPtr LoaderInfo::current() {
    return constructingSlot();
}

// The null test matters: an expired entry also locks to null and would otherwise match a null
// `content`.
LoaderInfoPtr LoaderInfo::of(const Object* content) {
    if (!content) return nullptr;
    for (auto& [c, info] : contentTable()) {
        auto locked = c.lock();
        if (locked.get() == content) return info.lock();
    }
    return nullptr;
}

// --- CodeLoader -----------------------------------------------------------------------

CodeLoader::CodeLoader(std::string name)
    : scope_(ErrorScope::create(name, ErrorScope::current())), info_(std::make_shared<LoaderInfo>()) {
    // The move comes last because the scope in the initializer list still reads `name`.
    setName(std::move(name));
}

CodeLoader::~CodeLoader() {
    if (content_) forgetContent(content_.get());
}

// The import check comes before begin(), so a refused call throws and leaves the present content
// and any pending load untouched.
void CodeLoader::loadBytes(std::span<const std::uint8_t> bytes, LoadContext context) {
    if (!context.allowCodeImport && sniffImage(bytes) == ImageKind::None)
        throw SecurityError("Error #3226: code import is not allowed for these bytes.",
                            errnum::CodeImportNotAllowed);
    if (!context.space) context.space = DefinitionSpace::sharedPtr();
    begin(double(bytes.size()), context);
    // Read after begin(), which raises the number twice: from 0 the task carries 2, and a later
    // unload() makes it 3, so the task finds itself stale.
    std::uint64_t generation = generation_;
    std::weak_ptr<CodeLoader> self = std::static_pointer_cast<CodeLoader>(shared_from_this());
    // The task owns a copy of the bytes, since the caller's span need not outlive this call, and
    // holds the loader weakly, so a pending load does not keep it alive.
    EventLoop::instance().post([self, generation,
                                copy = std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                                ctx = std::move(context)]() mutable {
        if (auto loader = self.lock()) loader->run(generation, std::move(copy), std::move(ctx));
    });
}

void CodeLoader::loadVerified(VerifiedContainer module, LoadContext context) {
    if (!context.space) context.space = DefinitionSpace::sharedPtr();
    begin(double(module.bytes().size()), context);
    std::uint64_t generation = generation_;
    std::weak_ptr<CodeLoader> self = std::static_pointer_cast<CodeLoader>(shared_from_this());
    EventLoop::instance().post([self, generation, module = std::move(module), ctx = std::move(context)]() mutable {
        if (auto loader = self.lock()) loader->runVerified(generation, module, ctx);
    });
}

// Needs a loader owned by a shared_ptr. The old content goes first, so its "unload" listeners
// still see the old sizes and type.
void CodeLoader::begin(double bytesTotal, const LoadContext& context) {
    unload();
    // Counts again after unload(), whose event may have made a listener start a load of its own;
    // that inner load becomes stale and the outer one wins.
    ++generation_;
    info_->loader_ = std::static_pointer_cast<CodeLoader>(shared_from_this());
    info_->bytesTotal_ = bytesTotal;
    info_->bytesLoaded_ = 0;
    info_->contentType_.clear();
    info_->width_ = info_->height_ = 0;
    info_->parameters_ = std::make_shared<ValueMap>(context.parameters);
    info_->space_ = context.space;
}

void CodeLoader::unload() {
    // Raised before the early return, so a load that has no content yet is cancelled too.
    ++generation_;
    if (!content_) return;
    forgetContent(content_.get());
    // Content that has since been moved to another parent stays where it is.
    if (auto shown = std::dynamic_pointer_cast<DisplayObject>(content_); shown && shown->parent() == this)
        removeChild(shown);
    content_.reset();
    info_->content_.reset();
    // Sent last, so listeners already find the content gone.
    info_->dispatchEvent(std::make_shared<Event>(Event::UNLOAD));
}

void CodeLoader::run(std::uint64_t generation, std::vector<std::uint8_t> bytes, LoadContext context) {
    if (stale(generation)) return;
    info_->bytesLoaded_ = double(bytes.size());
    if (sniffImage(bytes) != ImageKind::None)
        runImage(generation, bytes);
    else
        runModule(generation, bytes, context);
}

void CodeLoader::fail(std::uint64_t generation, const std::string& reason) {
    // A stale failure is still logged; only its event is withheld.
    runtimeLog("code loader " + name() + ": " + reason);
    if (stale(generation)) return;
    info_->dispatchEvent(std::make_shared<ErrorEvent>(ErrorEvent::IO_ERROR, false, false,
                                                      "Error #2032: " + reason, errnum::StreamError));
}

// Null content, from a module without a document class, still gets both events.
void CodeLoader::finish(std::uint64_t generation, ObjectPtr content) {
    if (stale(generation)) return;
    content_ = content;
    info_->content_ = content;
    if (content) rememberContent(content, info_);
    if (auto shown = std::dynamic_pointer_cast<DisplayObject>(content)) addChild(shown);
    info_->dispatchEvent(std::make_shared<Event>(Event::INIT));
    // An "init" listener may unload or load again; "complete" must then not follow for the old
    // load.
    if (stale(generation)) return;
    info_->dispatchEvent(std::make_shared<Event>(Event::COMPLETE));
}

void CodeLoader::runImage(std::uint64_t generation, std::span<const std::uint8_t> bytes) {
    std::string error;
    auto image = decodeImage(bytes, error);
    if (!image) {
        fail(generation, "image refused: " + error);
        return;
    }
    info_->contentType_ = sniffImage(bytes) == ImageKind::Png ? "image/png" : "image/jpeg";
    info_->width_ = image->width;
    info_->height_ = image->height;
    auto data = std::make_shared<BitmapData>(image->width, image->height, image->transparent, 0);
    std::uint32_t* dst = data->data();
    const int stride = data->stride();
    // Rows are copied by pixel because the bitmap's stride may exceed the width: with width 5 and
    // stride 8, pixel (2, 1) is read at 7 and written at 10. Colours are premultiplied on the way.
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            dst[std::size_t(y) * std::size_t(stride) + std::size_t(x)] =
                premultiply(image->argb[std::size_t(y) * std::size_t(image->width) + std::size_t(x)]);
    data->markDirty();
    finish(generation, std::make_shared<Bitmap>(data));
}

namespace {

// Mapped modules stay for the life of the process: the classes they defined, and the
// code behind them, outlive any unload.
std::vector<void*>& mappedModules() {
    static std::vector<void*> handles;
    return handles;
}

std::string fdPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// The dynamic linker takes an object whose path it has seen as the one already loaded.
// Descriptor numbers come back once closed, so a memory file must not get the number an
// earlier module was mapped through.
int freshMemoryFile() {
    std::set<std::string> taken;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name) static_cast<std::set<std::string>*>(data)->insert(info->dlpi_name);
            return 0;
        },
        &taken);
    // Rejected descriptors stay open until the search ends, since the kernel hands out the lowest
    // free number. If 7 is taken, holding it makes the next try give 8; closing it at once would
    // give 7 again.
    std::vector<int> held;
    int fd;
    while ((fd = memfd_create("vorna-module", MFD_CLOEXEC)) >= 0 && taken.count(fdPath(fd)))
        held.push_back(fd);
    for (int h : held)
        ::close(h);
    return fd;
}

// Maps a shared object from memory. Returns the handle, or null with the reason.
void* mapFromMemory(const Bytes& so, bool global, std::string& error) {
    int fd = freshMemoryFile();
    if (fd < 0) {
        error = std::string("memfd_create: ") + std::strerror(errno);
        return nullptr;
    }
    std::size_t done = 0;
    // A write may take only part of the data or be interrupted, so it goes on from `done` until
    // everything is in.
    while (done < so.size()) {
        ssize_t n = ::write(fd, so.data() + done, so.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = std::string("write: ") + std::strerror(errno);
            ::close(fd);
            return nullptr;
        }
        done += std::size_t(n);
    }
    std::string path = fdPath(fd);
    // Clears any earlier error, so that the text read below belongs to this dlopen.
    dlerror();
    void* handle = dlopen(path.c_str(), RTLD_NOW | (global ? RTLD_GLOBAL : RTLD_LOCAL));
    if (!handle) {
        const char* e = dlerror();
        error = e ? e : "dlopen failed";
    }
    ::close(fd);
    // A mapped object no longer needs the descriptor, so it is closed on success as well as on
    // failure.
    return handle;
}

} // namespace

void CodeLoader::runModule(std::uint64_t generation, std::span<const std::uint8_t> bytes,
                           LoadContext& context) {
    ContainerError why = ContainerError::None;
    auto image = openContainer(bytes, why, context.moduleName);
    if (!image) {
        fail(generation, std::string("code module refused: ") + describe(why));
        return;
    }
    mapModule(generation, *image, context);
}

void CodeLoader::runVerified(std::uint64_t generation, const VerifiedContainer& module, LoadContext& context) {
    if (stale(generation)) return;
    info_->bytesLoaded_ = double(module.bytes().size());
    ContainerError why = ContainerError::None;
    std::optional<ModuleImage> image;
    // The name is compared here, before the cost of inflating; an empty expected name accepts any
    // module.
    if (!context.moduleName.empty() && module.name() != context.moduleName) why = ContainerError::WrongName;
    else image = inflateContainer(module, why);
    if (!image) {
        fail(generation, std::string("code module refused: ") + describe(why));
        return;
    }
    mapModule(generation, *image, context);
}

void CodeLoader::mapModule(std::uint64_t generation, ModuleImage& image, LoadContext& context) {
    info_->contentType_ = LoaderInfo::MODULE_TYPE;
    auto space = context.space;
    // Only modules that go into the shared space offer their symbols to objects loaded later.
    const bool global = space == DefinitionSpace::sharedPtr();

    // Classes registered before now belong to the application; whatever registers during
    // the mapping is the module's.
    DefinitionSpace::shared().adoptPendingClasses();
    std::string error;
    void* handle;
    {
        // Static initializers of the module run inside dlopen, so the loader's scope has to be
        // current by then.
        ErrorScope::Enter enter(scope_);
        handle = mapFromMemory(image.sharedObject, global, error);
    }
    if (!handle) {
        // Emptied and discarded, so that the next load does not adopt leftovers of this one as the
        // application's classes.
        takePendingClasses();
        fail(generation, "code module could not be mapped: " + error);
        return;
    }
    mappedModules().push_back(handle);
    // Must precede the document class lookup, which searches this same space.
    for (ClassInfo* c : takePendingClasses())
        space->defineClass(*c);

    ObjectPtr content;
    using NameFn = const char* (*)();
    auto documentName = reinterpret_cast<NameFn>(dlsym(handle, "vorna_module_document_class"));
    if (documentName) {
        std::string className = documentName() ? documentName() : "";
        ClassInfo* cls = space->findClass(className);
        if (!cls || !cls->constructible()) {
            fail(generation, "document class " + className + " of the code module is not defined");
            return;
        }
        // The former value is put back rather than cleared, so a construction nested in another
        // leaves the outer one its information.
        LoaderInfoPtr previous = constructingSlot();
        constructingSlot() = info_;
        runGuarded(scope_, [&] { content = cls->construct({}); });
        constructingSlot() = previous;
    }
    if (content) info_->content_ = content;
    {
        ErrorScope::Enter enter(scope_);
        finish(generation, content);
    }
}

VORNA_DEFINE_CLASS(LoaderInfo, "vorna.display.LoaderInfo") {
    cls.accessor("parameters", &LoaderInfo::parameters)
        .accessor("content", &LoaderInfo::content)
        .accessor("contentType", &LoaderInfo::contentType)
        .accessor("bytesLoaded", &LoaderInfo::bytesLoaded)
        .accessor("bytesTotal", &LoaderInfo::bytesTotal)
        .accessor("width", &LoaderInfo::width)
        .accessor("height", &LoaderInfo::height);
}

// Loading is not registered here: loadBytes and loadVerified are reached from C++ only.
VORNA_DEFINE_CLASS(CodeLoader, "vorna.display.CodeLoader") {
    cls.constructor<std::string>()
        .accessor("content", &CodeLoader::content)
        .accessor("contentLoaderInfo", &CodeLoader::contentLoaderInfo)
        .method("unload", &CodeLoader::unload);
}

} // namespace rt
