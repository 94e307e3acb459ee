/*
 * Turns the fetched file of a code module into module bytes and hands them to the runtime under
 * the name the address asks for. The address decides which checks apply: its MD5 name may call for
 * a header, and a loaded table may supply the expected size. A file that fails them has its kept
 * copies dropped and completes with null.
 */
#include "loader/ModuleLoader.h"

#include "loader/DeviceCopies.h"
#include "loader/LoaderSavingManager.h"
#include "loader/ModuleHeader.h"
#include "loader/UiConfigAnalyzer.h"
#include "loaderii/BaseLoaderII.h"
#include "runtime/loop/event_loop.h"
#include "runtime/modules/container.h"
#include "runtime/modules/module_trust.h"
#include "runtime/util/byte_array.h"
#include "ui/ComponentSetting.h"

#include <cmath>

namespace loader {

std::optional<std::vector<uint8_t>> ModuleLoader::moduleBytes(std::span<const uint8_t> file,
                                                              std::string_view headerName, int expectedSize) {
    return readModuleFile(file, headerName, expectedSize, loaderii::BaseLoaderII::ERROR_SCOPE);
}

void ModuleLoader::loadFromBytes(rt::BytesPtr bytes, LoaderInfoPtr info) {
    info_ = std::move(info);
    // Missing bytes are treated as an empty file, which fails the header check when a header name
    // is required.
    std::span<const uint8_t> file = bytes ? bytes->bytes() : std::span<const uint8_t>();
    std::string m = ui::ComponentSetting::getUrlMd5(info_ ? info_->url : std::string());
    std::string headerName;
    int expectedSize = 0;
    if (ui::ComponentSetting::checkNeedAnalyzeMd5(m)) {
        headerName = m;
        // Without a loaded table the expected size stays 0, which turns the size test off; the
        // header name is still checked.
        if (auto table = UiConfigAnalyzer::data) {
            std::string name = ui::ComponentSetting::getMD5FileNameByFilePath(info_->url);
            expectedSize = table->get(name).toInt();
        }
    }
    auto module = moduleBytes(file, headerName, expectedSize);
    if (!module) {
        // Runs before the completion, so the copies are already dropped if the handler asks for
        // the address again.
        refused("its MD5 header or size does not match");
        complete(rt::Value(nullptr));
        return;
    }
    // Moved into the member, where the bytes stay until dispose.
    module_ = std::move(*module);
    rt::LoadContext context;
    context.space = Context().space;
    context.allowCodeImport = true;
    // Signed for the name it is asked by: a module signed as another runs nowhere else.
    context.moduleName = askedName(info_ ? info_->url : std::string());
    loadInto(module_, std::move(context));
}

std::string ModuleLoader::askedName(const std::string& url) {
    std::string name = rt::moduleNameOfFile(url);
    // An MD5-named address carries "_" and its MD5 name after the module's own name.
    std::string m = ui::ComponentSetting::getUrlMd5(url);
    // If "abc" is the MD5 name, "Hall_abc" is cut from 8 characters to 4, leaving "Hall". A name
    // without that ending stays whole, and the ending test keeps the subtraction from going below
    // zero.
    if (ui::ComponentSetting::hasMd5Name(m) && name.ends_with("_" + m)) name.resize(name.size() - m.size() - 1);
    return name;
}

void ModuleLoader::refused(const std::string& why) {
    // Without load info there is no address whose copies could be dropped.
    if (!info_) return;
    rt::runtimeLog("code module " + info_->url + " refused (" + why + "): its copy is dropped");
    LoaderSavingManager::clearFiles(info_->url);
    refreshDeviceCopy(info_->url, true);
}

void ModuleLoader::dispose() {
    DisplayLoader::dispose();
    module_.clear();
    // Clearing alone keeps the capacity; this asks for the memory to be given back as well.
    module_.shrink_to_fit();
}

rt::Value ModuleLoader::getDefinition(const std::string& name) {
    return ownSpace()->getDefinition(name);
}

bool ModuleLoader::hasDefinition(const std::string& name) {
    return ownSpace()->hasDefinition(name);
}

} // namespace loader

using loader::ModuleLoader;
VORNA_DEFINE_CLASS(ModuleLoader, "com.brelwick.loader.ModuleLoader") {
    // Both lookups are static, so scripts can query the space without holding a loader.
    cls.staticMethod(
           "getDefinition", +[](std::string n) { return ModuleLoader::getDefinition(n); })
        .staticMethod(
            "hasDefinition", +[](std::string n) { return ModuleLoader::hasDefinition(n); });
}
