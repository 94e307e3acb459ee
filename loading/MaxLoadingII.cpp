/*
 * Keeps one shared loading display whose art may have to be fetched first. The constructor builds
 * the art at once when its definition is present; otherwise it requests the module and builds on
 * completion. Until then progress calls are dropped and show() only remembers where the art
 * belongs. hide() ends the instance, so the next Instance() starts afresh.
 */
#include "loading/MaxLoadingII.h"

#include "loader/LoaderManagerII.h"
#include "loader/ModuleLoader.h"
#include "loading/LoadingArt.h"
#include "ui/ComponentSetting.h"
#include "utils/ObjectUtils.h"

namespace loading {
namespace {

std::shared_ptr<MaxLoadingII>& current() {
    static std::shared_ptr<MaxLoadingII> instance;
    return instance;
}

} // namespace

std::shared_ptr<MaxLoadingII> MaxLoadingII::Instance() {
    if (!current()) current() = std::make_shared<MaxLoadingII>();
    return current();
}

bool MaxLoadingII::hasInstance() {
    return bool(current());
}

MaxLoadingII::MaxLoadingII() {
    if (loader::ModuleLoader::hasDefinition(ASSET)) {
        buildDisplay();
        return;
    }
    loader::LoaderManagerII::instance().load(
        ui::ComponentSetting::getUISourcePath(MODULE), 3, 8,
        loader::LoaderManagerII::completeCall([this](const loader::LoaderInfoPtr&, const rt::Value&) {
            // The pointer comparison comes first: after hide() the object may be gone, so its
            // members are read only while it is still the current one.
            if (current().get() != this || hidden_ || _loadingMc) return;
            if (!loader::ModuleLoader::hasDefinition(ASSET)) return;
            buildDisplay();
            show(_container.lock());
        }));
}

void MaxLoadingII::buildDisplay() {
    _loadingMc = createArt(ASSET);
    if (!_loadingMc) return;
    quietTexts(_loadingMc.get());
    if (auto* notice = artChild(_loadingMc.get(), "notice")) notice->setVisible(false);
    setProgress(1);
    setItemLoaderInfo(0, "");
}

void MaxLoadingII::show(std::shared_ptr<rt::DisplayObjectContainer> container) {
    // Stored before the early return, so the module callback can attach art that arrives after
    // show(). The weak reference does not keep the container alive.
    _container = container;
    if (!_loadingMc || !container) return;
    _loadingMc->setX(ART_X);
    _loadingMc->setY(ART_Y);
    container->addChild(_loadingMc);
}

void MaxLoadingII::setProgress(int percent) {
    if (!_loadingMc) return;
    _pro = percent;
    showTotal(_loadingMc.get(), percent);
}

void MaxLoadingII::setItemLoaderInfo(double fraction, const std::string& name) {
    if (_loadingMc) showItem(_loadingMc.get(), fraction, name);
}

void MaxLoadingII::hide() {
    hidden_ = true;
    if (_loadingMc) utils::ObjectUtils::disposeObject(rt::Value(_loadingMc));
    _loadingMc.reset();
    _container.reset();
    // Last, because this may drop the final reference to the object.
    if (current().get() == this) current().reset();
}

VORNA_DEFINE_CLASS(MaxLoadingII, "loading.MaxLoadingII") {
    cls.staticAccessor("Instance", [] { return rt::Value(rt::ObjectPtr(MaxLoadingII::Instance())); })
        .method("show", &MaxLoadingII::show)
        .method("setProgress", &MaxLoadingII::setProgress)
        .method("setItemLoaderInfo", &MaxLoadingII::setItemLoaderInfo)
        .method("hide", &MaxLoadingII::hide);
}

} // namespace loading
