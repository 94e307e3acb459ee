/*
 * Turns a fetched file into module bytes and passes them to loadInto(). loadFromBytes() derives
 * the header name from the address, takes the expected size from the table that UiConfigAnalyzer
 * filled, and has moduleBytes() test the file against both. A failed test completes with null and
 * loads nothing.
 */
#include "loader/ModuleLoader.h"

#include "loader/ModuleHeader.h"
#include "loader/UiConfigAnalyzer.h"
#include "loaderii/BaseLoaderII.h"
#include "runtime/loop/event_loop.h"
#include "runtime/modules/container.h"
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
    std::span<const uint8_t> file = bytes ? bytes->bytes() : std::span<const uint8_t>();
    std::string m = ui::ComponentSetting::getUrlMd5(info_ ? info_->url : std::string());
    std::string headerName;
    int expectedSize = 0;
    // Otherwise headerName stays empty, and readModuleFile() skips the size test as well as the
    // header.
    if (ui::ComponentSetting::checkNeedAnalyzeMd5(m)) {
        headerName = m;
        // Before a size table has been read, expectedSize stays 0, which turns off the size test
        // but not the name test.
        if (auto table = UiConfigAnalyzer::data) {
            std::string name = ui::ComponentSetting::getMD5FileNameByFilePath(info_->url);
            expectedSize = table->get(name).toInt();
        }
    }
    auto module = moduleBytes(file, headerName, expectedSize);
    if (!module) {
        complete(rt::Value(nullptr));
        return;
    }
    // Held in a member, not a local, so the bytes outlast this call and stay until dispose().
    module_ = std::move(*module);
    rt::LoadContext context;
    context.space = Context().space;
    context.allowCodeImport = true;
    loadInto(module_, std::move(context));
}

void ModuleLoader::dispose() {
    DisplayLoader::dispose();
    module_.clear();
    // clear() alone keeps the capacity; this asks for the memory to be given back.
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
    cls.staticMethod(
           "getDefinition", +[](std::string n) { return ModuleLoader::getDefinition(n); })
        .staticMethod(
            "hasDefinition", +[](std::string n) { return ModuleLoader::hasDefinition(n); });
}
