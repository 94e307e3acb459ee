/*
 * Displays a movie clip whose timeline frame is the progress value, through one shared instance.
 * The constructor prepares the clip, show() puts the sprite on the top layer, and setProgress()
 * moves the clip. hide() merely detaches it, so show() can bring the same object back, while
 * exit() and dispose() destroy the art and give up the shared instance.
 */
#include "loading/RegisterLoading.h"

#include "instance/LayerManager.h"
#include "loading/LoadingArt.h"
#include "runtime/events/event.h"
#include "toplevel/StageReferance.h"
#include "ui/ComponentSetting.h"
#include "utils/ObjectUtils.h"

using toplevel::StageReferance;

namespace loading {
namespace {

std::shared_ptr<RegisterLoading>& current() {
    static std::shared_ptr<RegisterLoading> instance;
    return instance;
}

// A child that is absent or is not a movie clip is ignored.
void stopAt(rt::DisplayObject* clip, int frame) {
    if (auto* mc = dynamic_cast<rt::MovieClip*>(clip)) mc->gotoAndStop(rt::Value(frame));
}

} // namespace

std::shared_ptr<RegisterLoading> RegisterLoading::instance() {
    if (!current()) current() = std::make_shared<RegisterLoading>();
    return current();
}

bool RegisterLoading::hasInstance() {
    return bool(current());
}

RegisterLoading::RegisterLoading() {
    _loadingMc = std::dynamic_pointer_cast<rt::MovieClip>(createArt(ASSET));
    // Without usable art the object stays an empty sprite, and setProgress() does nothing.
    if (!_loadingMc) return;
    // Both backdrops stop on the same frame, 2 when isZhanQu() holds and 1 otherwise.
    const int backdrop = ui::ComponentSetting::isZhanQu() ? 2 : 1;
    stopAt(_loadingMc->getChildByName("bg1").get(), backdrop);
    stopAt(_loadingMc->getChildByName("bg2").get(), backdrop);
    _loadingMc->setMouseEnabled(false);
    _loadingMc->setMouseChildren(false);
    setProgress(1);
    addChild(_loadingMc);
}

void RegisterLoading::show() {
    auto* stage = StageReferance::stage();
    if (!stage) return;
    auto& layers = instance::LayerManager::Instance();
    // Layers are set up on demand, and only if nobody has done so yet.
    if (!layers.isSetUp()) layers.setup(*stage);
    // The top layer, centred and kept centred, over a clear veil that takes the pointer.
    layers.addToLayer(self<RegisterLoading>(), instance::LayerManager::STAGE_TOP_LAYER, true, true,
                      instance::LayerManager::ALPHA_BLOCKGOUND);
}

void RegisterLoading::hide() {
    if (parent()) parent()->removeChild(self<RegisterLoading>());
}

void RegisterLoading::setProgress(int frame) {
    if (_loadingMc) _loadingMc->gotoAndStop(rt::Value(frame));
}

void RegisterLoading::exit(std::function<void()> callback) {
    // Disposal comes first, so a callback that asks for instance() gets a new display and not the
    // one just ended.
    dispose();
    if (callback) callback();
}

void RegisterLoading::dispose() {
    // Holds the object alive, since leaving the parent and clearing the shared pointer may release
    // the other references.
    auto keep = self<RegisterLoading>();
    if (_loadingMc) utils::ObjectUtils::disposeObject(rt::Value(std::static_pointer_cast<rt::DisplayObject>(_loadingMc)));
    _loadingMc.reset();
    utils::ObjectUtils::disposeAllChildren(this);
    if (parent()) parent()->removeChild(keep);
    // The comparison keeps an object created outside instance() from clearing the shared one.
    if (current() == keep) current().reset();
}

rt::Value RegisterLoading::exitByName(rt::Args args) {
    rt::Value callback = args.empty() ? rt::Value() : args[0];
    // An argument that is not a function is ignored, but the display is still disposed.
    if (callback.isFunction()) exit([callback] { callback.call(); });
    else exit();
    return rt::Value();
}

VORNA_DEFINE_CLASS(RegisterLoading, "loading.RegisterLoading") {
    cls.staticAccessor("instance", [] { return rt::Value(rt::ObjectPtr(RegisterLoading::instance())); })
        .accessor("progress", &RegisterLoading::progressForName, &RegisterLoading::setProgress)
        .methodWithArgs("exit", &RegisterLoading::exitByName)
        .method("show", &RegisterLoading::show)
        .method("hide", &RegisterLoading::hide)
        .method("setProgress", &RegisterLoading::setProgress)
        .method("dispose", &RegisterLoading::dispose);
}

} // namespace loading
