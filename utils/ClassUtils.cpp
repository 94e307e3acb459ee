/*
 * Resolves class names to runtime class descriptions and builds instances from them. Every lookup
 * goes through one process-wide space, so replacing that space changes the result of all later
 * calls. Creation and direct lookup throw on an unknown name, while the two class tests answer
 * false.
 */
#include "utils/ClassUtils.h"

#include "runtime/core/error.h"
#include "utils/ObjectUtils.h"

namespace utils {

namespace {
std::shared_ptr<rt::DefinitionSpace>& domain() {
    static std::shared_ptr<rt::DefinitionSpace> space;
    return space;
}
constexpr std::string_view kComponentClass = "com.brelwick.ui.core.Component";
} // namespace

// The shared space is fetched on first use. Setting a null space brings this fallback back at the
// next call.
std::shared_ptr<rt::DefinitionSpace> ClassUtils::uiSourceDomain() {
    if (!domain()) domain() = rt::DefinitionSpace::sharedPtr();
    return domain();
}

void ClassUtils::setUiSourceDomain(std::shared_ptr<rt::DefinitionSpace> space) {
    domain() = std::move(space);
}

std::string ClassUtils::classError(std::string_view name) {
    return "can't fi1nd the class of\"" + std::string(name) + "\"in current domain";
}

rt::ClassInfo& ClassUtils::getDefinition(std::string_view name) {
    rt::ClassInfo* info = uiSourceDomain()->findClass(name);
    if (!info) throw rt::ReferenceError(classError(name), rt::errnum::UndefinedVariable);
    return *info;
}

rt::ObjectPtr ClassUtils::CreatInstance(std::string_view name, rt::Args args) {
    rt::ClassInfo& info = getDefinition(name);
    // The name is resolved first, so an unknown class is reported before too many arguments or a
    // class that cannot be constructed.
    if (args.size() > MAX_ARGUMENTS) throw rt::ArgumentError("arguments too long");
    if (!info.constructible()) throw rt::TypeError(std::string(name) + " cannot be constructed.");
    const auto& params = info.constructor().parameters;
    rt::ValueArray converted;
    converted.reserve(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        const rt::Value& a = args[i];
        // Text beyond the declared parameters has no type to convert to and is passed on
        // unchanged, as are values that are not text.
        if (a.isText() && i < params.size())
            converted.push_back(ObjectUtils::convertText(params[i], *a.text()));
        else
            converted.push_back(a);
    }
    return info.construct(converted);
}

bool ClassUtils::classIsBitmapData(std::string_view name) {
    rt::ClassInfo* info = uiSourceDomain()->findClass(name);
    // Just one level is examined: a class derived from a bitmap data subclass gives false.
    return info && info->base() && info->base()->name() == "vorna.display.BitmapData";
}

bool ClassUtils::classIsComponent(std::string_view name) {
    rt::ClassInfo* info = uiSourceDomain()->findClass(name);
    return info && info->is(kComponentClass);
}

VORNA_DEFINE_CLASS(ClassUtils, "com.brelwick.utils.ClassUtils") {
    cls.staticMember("INNERRECTANGLE", INNERRECTANGLE).staticMember("OUTTERRECPOS", OUTTERRECPOS);
}

} // namespace utils
