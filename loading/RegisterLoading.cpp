#include "loading/RegisterLoading.h"

#include "runtime/events/event.h"
#include "toplevel/StageReferance.h"
#include "ui/ComponentSetting.h"
#include "utils/ClassUtils.h"
#include "utils/ObjectUtils.h"

using toplevel::StageReferance;

namespace loading {
namespace {

std::shared_ptr<RegisterLoading>& current() {
    static std::shared_ptr<RegisterLoading> instance;
    return instance;
}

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
    try {
        _loadingMc = std::dynamic_pointer_cast<rt::MovieClip>(utils::ClassUtils::CreatInstance(ASSET));
    } catch (const std::exception&) {
        _loadingMc = nullptr;
    }
    if (!_loadingMc) return;
    const int backdrop = ui::ComponentSetting::isZhanQu() ? 2 : 1;
    stopAt(_loadingMc->getChildByName("bg1").get(), backdrop);
    stopAt(_loadingMc->getChildByName("bg2").get(), backdrop);
    _loadingMc->setMouseEnabled(false);
    _loadingMc->setMouseChildren(false);
    setProgress(1);
    addChild(_loadingMc);
}

void RegisterLoading::show() {
    auto root = StageReferance::layoutRootPtr();
    if (!root) return;
    // The top of the stage, over a veil that keeps the pointer from what lies beneath.
    if (!veil_) {
        veil_ = std::make_shared<rt::Sprite>();
        addChildAt(veil_, 0);
    }
    root->addChild(self<RegisterLoading>());
    centre();
    resizeListener_.remove();
    if (auto* stage = StageReferance::stage())
        resizeListener_ = stage->addEventListener(rt::Event::RESIZE, [this](rt::Event&) { centre(); });
}

void RegisterLoading::centre() {
    const double sw = StageReferance::stageWidth(), sh = StageReferance::stageHeight();
    if (_loadingMc) {
        setX(int((sw - _loadingMc->width()) / 2));
        setY(int((sh - _loadingMc->height()) / 2));
    }
    if (veil_) {
        auto& g = veil_->graphics();
        g.clear();
        g.beginFill(0x000000, 0);
        g.drawRect(-x(), -y(), sw, sh);
        g.endFill();
    }
}

void RegisterLoading::hide() {
    resizeListener_.remove();
    if (parent()) parent()->removeChild(self<RegisterLoading>());
}

void RegisterLoading::setProgress(int frame) {
    if (_loadingMc) _loadingMc->gotoAndStop(rt::Value(frame));
}

void RegisterLoading::exit(std::function<void()> callback) {
    dispose();
    if (callback) callback();
}

void RegisterLoading::dispose() {
    auto keep = self<RegisterLoading>();
    resizeListener_.remove();
    if (_loadingMc) utils::ObjectUtils::disposeObject(rt::Value(std::static_pointer_cast<rt::DisplayObject>(_loadingMc)));
    _loadingMc.reset();
    utils::ObjectUtils::disposeAllChildren(this);
    veil_.reset();
    if (parent()) parent()->removeChild(keep);
    if (current() == keep) current().reset();
}

VORNA_DEFINE_CLASS(RegisterLoading, "loading.RegisterLoading") {
    cls.staticMethod("instance", &RegisterLoading::instance)
        .method("show", &RegisterLoading::show)
        .method("hide", &RegisterLoading::hide)
        .method("setProgress", &RegisterLoading::setProgress)
        .method("dispose", &RegisterLoading::dispose);
}

} // namespace loading
