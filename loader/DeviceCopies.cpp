/*
 * Finds the device cache class by name at the time of each call and passes it the resolved
 * address; a missing class or method ends the call quietly, and exceptions are traced, not passed
 * on.
 */
#include "loader/DeviceCopies.h"

#include "loaderii/BaseLoaderII.h"
#include "runtime/core/definition_space.h"
#include "runtime/util/trace.h"
#include "ui/ComponentSetting.h"

namespace loader {

namespace {
constexpr const char* DEVICE_CACHE_CLASS = "VuskPack";
constexpr const char* REFRESH = "tazele";
} // namespace

void refreshDeviceCopy(const std::string& url, bool refused) {
    using ui::ComponentSetting;
    try {
        rt::ClassInfo* cache = rt::DefinitionSpace::shared().findClass(DEVICE_CACHE_CLASS);
        if (!cache || !cache->hasStatic(REFRESH)) return;
        // The address the byte loader offers the cache's hook: MD5-named and resolved.
        std::string m = ComponentSetting::getUrlMd5(url);
        // The cache must be given the same address the load used, or its copy would not match.
        std::string path = ComponentSetting::hasMd5Name(m) ? ComponentSetting::groupUrl(url, m) : url;
        const rt::Value args[] = {rt::Value(loaderii::BaseLoaderII::resolve(path)), rt::Value(refused)};
        cache->callStatic(REFRESH, args);
    } catch (...) {
        rt::traceFailure("device cache refresh for " + url);
    }
}

} // namespace loader
