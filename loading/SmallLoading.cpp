/*
 * Shows a loading display with a percentage, optionally after a timed intro of two pictures,
 * moving glows and a chime. show() attaches the object to the layout root, and the added-to-stage
 * event then runs init(), which builds the art and starts the intro if asked. In the intro,
 * layoutIntro() sets what depends on the stage size and drawIntroFrame() what depends on elapsed
 * time. Pictures and sound arrive later, and the intro runs without them if they fail. dispose()
 * tears the display down but the shared object lives on, so another show() builds it again.
 */
#include "loading/SmallLoading.h"

#include "loaderii/BaseLoaderII.h"

#include "runtime/events/event.h"
#include "runtime/loop/event_loop.h"
#include "runtime/text/text_field.h"
#include "toplevel/StageReferance.h"
#include "ui/ComponentSetting.h"
#include "utils/ClassUtils.h"
#include "utils/ObjectUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

using toplevel::StageReferance;

namespace loading {
namespace {

constexpr uint32_t INTRO_FILL = 0x081321;

// A glow of radius 1 around its origin; its scale gives the radii in pixels.
std::shared_ptr<rt::Shape> makeGlow(uint32_t color) {
    auto shape = std::make_shared<rt::Shape>();
    rt::GradientSpec g;
    g.radial = true;
    g.colors = {color, color, color};
    g.alphas = {1, 0.42, 0};
    g.ratios = {0, 92, 255};
    // The box spans -1 to 1 on both axes, so the gradient is centred on the origin and fades out
    // exactly at the edge of the circle.
    g.matrix = rt::gradientBox(2, 2, 0, -1, -1);
    shape->graphics().beginGradientFill(g);
    shape->graphics().drawCircle(0, 0, 1);
    shape->graphics().endFill();
    // Zero scale keeps the glow invisible until layoutIntro() gives it radii.
    shape->setScaleX(0);
    shape->setScaleY(0);
    return shape;
}

void setRadii(rt::Shape& glow, double rx, double ry) {
    glow.setScaleX(rx);
    glow.setScaleY(ry);
}

rt::DisplayObjectContainer* percentageMc(rt::DisplayObject* asset) {
    auto* holder = dynamic_cast<rt::DisplayObjectContainer*>(asset);
    return holder ? dynamic_cast<rt::DisplayObjectContainer*>(holder->getChildByName("PercentageMc").get())
                  : nullptr;
}

rt::TextField* percentText(rt::DisplayObject* asset) {
    auto* mc = percentageMc(asset);
    return mc ? dynamic_cast<rt::TextField*>(mc->getChildByName("txtPercent").get()) : nullptr;
}

// Shows `source` scaled by k. The scaled pixels are made once a layout, so a frame of
// the intro draws its two large pictures without resampling them.
void showScaled(rt::Bitmap& bitmap, const rt::BitmapDataPtr& source, double k) {
    // The copy needs whole pixels, so both sides are rounded and the draw below stretches the
    // source to that exact size.
    const int w = int(std::lround(source->width() * k)), h = int(std::lround(source->height() * k));
    rt::BitmapDataPtr scaled;
    if (std::abs(k - 1) < 1e-9) {
        scaled = source;
    } else {
        try {
            scaled = std::make_shared<rt::BitmapData>(w, h, true, 0);
            scaled->draw(*source, rt::Affine::scaling(double(w) / source->width(), double(h) / source->height()),
                         std::nullopt, true);
        } catch (const std::exception&) {
            scaled = source; // too large to copy: drawn scaled instead
        }
    }
    auto old = bitmap.bitmapData();
    bitmap.setBitmapData(scaled);
    // The previous copy is freed once the bitmap no longer shows it. The source is spared because
    // the next layout scales from it again.
    if (old && old != source && old != scaled) old->dispose();
    // Makes up for what rounding left over: a source 101 pixels wide at k = 0.5 gets a copy of 51
    // and a scale of 50.5 / 51. When the source itself is shown, this scale is simply k.
    bitmap.setScaleX(source->width() * k / scaled->width());
    bitmap.setScaleY(source->height() * k / scaled->height());
}

void report(const std::string& line) {
    if (SmallLoading::log)
        SmallLoading::log(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace

// The object is created once and kept; dispose() empties it without replacing it.
std::shared_ptr<SmallLoading> SmallLoading::Instance() {
    static std::shared_ptr<SmallLoading> instance = std::make_shared<SmallLoading>();
    return instance;
}

// Eases from 0 at s to 1 at e, flat at both ends and constant outside them; e must be greater than
// s. With s = 0 and e = 560, t = 140 gives f = 0.25 and a result of about 0.156, while t = 280
// gives 0.5.
double SmallLoading::ramp(double t, double s, double e) {
    const double f = std::clamp((t - s) / (e - s), 0.0, 1.0);
    return f * f * (3 - 2 * f);
}

std::string SmallLoading::introAddress() {
    std::string base = ui::ComponentSetting::RESOURCE_PATH;
    if (base.empty() || base.back() != '/') base += '/';
    return base + INTRO_FOLDER;
}

void SmallLoading::show(bool showLogo) {
    _isShowLogo = showLogo;
    // Removing the old listener keeps repeated calls from stacking up. The new one must be in
    // place before addChild, which can fire the event.
    attachListener_.remove();
    attachListener_ = addEventListener(rt::Event::ADDED_TO_STAGE, [this](rt::Event&) { onAddedToStage(); });
    if (auto root = StageReferance::layoutRootPtr()) root->addChild(self<SmallLoading>());
}

void SmallLoading::onAddedToStage() {
    // Serves one attachment per show(); being added again by other means does not run this.
    attachListener_.remove();
    if (!_hasInit) init();
    resizeListener_.remove();
    if (auto* stage = StageReferance::stage())
        resizeListener_ = stage->addEventListener(rt::Event::RESIZE, [this](rt::Event&) {
            placeLoadingMc();
            if (_intro) layoutIntro();
        });
}

void SmallLoading::init() {
    _hasInit = true;
    try {
        _loadingMc = std::dynamic_pointer_cast<rt::DisplayObject>(utils::ClassUtils::CreatInstance(ASSET));
    } catch (const std::exception& e) {
        report(std::string("SmallLoading: ") + e.what());
        _loadingMc = nullptr;
    }
    placeLoadingMc();
    setProgress(1);
    if (_isShowLogo) {
        // With the logo the art is not added here: reveal() adds it when the intro's time is up.
        startIntro();
        showProressDealy(INTRO_LENGTH);
    } else if (_loadingMc) {
        addChild(_loadingMc);
        if (auto* mc = percentageMc(_loadingMc.get())) mc->setVisible(true);
    }
}

void SmallLoading::placeLoadingMc() {
    if (!_loadingMc) return;
    // Centres the art and then shifts it by a fixed offset: a 200 pixel art on a 1000 pixel stage
    // lands at 400 + LOADING_MIX_X.
    _loadingMc->setX((StageReferance::stageWidth() - _loadingMc->width()) / 2 + LOADING_MIX_X);
    _loadingMc->setY((StageReferance::stageHeight() - _loadingMc->height()) / 2 + LOADING_MIX_Y);
}

void SmallLoading::setProgress(int percent) {
    if (auto* text = percentText(_loadingMc.get())) text->setText(std::to_string(percent));
}

// Hides the percentage at once and schedules reveal() after `ms`. A new call replaces the pending
// timer, and zero or less hides it without scheduling anything.
void SmallLoading::showProressDealy(double ms) {
    if (auto* mc = percentageMc(_loadingMc.get())) mc->setVisible(false);
    if (_progressTimeId) rt::EventLoop::instance().cancel(_progressTimeId);
    _progressTimeId = 0;
    if (ms > 0) {
        std::weak_ptr<SmallLoading> weak = self<SmallLoading>();
        _progressTimeId = rt::EventLoop::instance().callLater(ms, [weak] {
            if (auto self = weak.lock()) self->reveal();
        });
    }
}

void SmallLoading::reveal() {
    // Also covers a reveal ahead of the timer; clearing the id keeps later calls from cancelling a
    // timer that has already run.
    if (_progressTimeId) rt::EventLoop::instance().cancel(_progressTimeId);
    _progressTimeId = 0;
    if (!_loadingMc) return;
    if (auto* mc = percentageMc(_loadingMc.get())) mc->setVisible(true);
    // Above the intro, which was added first.
    if (_intro) addChild(_loadingMc);
}

void SmallLoading::startIntro() {
    _intro = std::make_shared<rt::Sprite>();
    _intro->setMouseEnabled(false);
    _intro->setMouseChildren(false);
    _fogLeft = makeGlow(0x94C4DE);
    _fogRight = makeGlow(0x6A9CBD);
    _gateLight = makeGlow(0x51D9D9);
    _sweep = makeGlow(0xFFE2A0);
    // The gate light keeps its place and size: its gradient is drawn once, then copied.
    _gateLight->setCacheAsBitmap(true);
    // This order is the drawing order. pictureArrived() relies on it, placing the gate picture at
    // the bottom and the brand picture just below the sweep.
    for (auto& glow : {_fogLeft, _fogRight, _gateLight, _sweep})
        _intro->addChild(glow);
    addChild(_intro);

    // The clock must be set before drawIntroFrame() measures from it. Laying out and drawing once
    // here gives the glows their size and place before the first frame event.
    _introStart = rt::EventLoop::instance().now();
    layoutIntro();
    drawIntroFrame();
    frameListener_ = addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { drawIntroFrame(); });

    const std::string base = introAddress();
    std::weak_ptr<SmallLoading> weak = self<SmallLoading>();
    // A refused address returns null here, and the intro goes on without that picture.
    _gateLoader = PictureLoad::start(base + "gate.jpg", [weak](rt::BitmapDataPtr pixels) {
        if (auto self = weak.lock()) self->pictureArrived(true, std::move(pixels));
    });
    _brandLoader = PictureLoad::start(base + "logo.png", [weak](rt::BitmapDataPtr pixels) {
        if (auto self = weak.lock()) self->pictureArrived(false, std::move(pixels));
    });

    _sound = std::make_shared<rt::Sound>();
    const std::string chime = base + "sting.mp3";
    // The address is compared with its mapped form on completion: if they are equal, the sound was
    // not redirected and its bytes are offered to the cache.
    const std::string chimeTarget = loaderii::BaseLoaderII::mapThroughHook(chime);
    soundListeners_ += _sound->addEventListener(rt::Event::COMPLETE, [this, chime, chimeTarget](rt::Event&) {
        _soundReady = true;
        // From the network: the device cache keeps it for the next start.
        if (chimeTarget == chime && _sound) loaderii::BaseLoaderII::offerToCache(chime, _sound->bytes());
    });
    soundListeners_ += _sound->addEventListener(rt::ErrorEvent::IO_ERROR, [this](rt::Event&) {
        soundListeners_.clear();
        if (_sound) _sound->close();
        _sound.reset();
    });
    try {
        _sound->load(std::make_shared<rt::HttpRequest>(chimeTarget));
    } catch (const std::exception&) {
        // A chime that cannot be requested is dropped, and chimeStep() then has nothing to play.
        soundListeners_.clear();
        _sound.reset();
    }
}

void SmallLoading::pictureArrived(bool isGate, rt::BitmapDataPtr pixels) {
    auto& loader = isGate ? _gateLoader : _brandLoader;
    if (loader) loader->close();
    loader.reset();
    // Failed pictures stop here, as do those arriving once the intro has been released.
    if (!pixels || !_intro) return;
    // Our own copy: the decoder's pixels go with the loader.
    auto bitmap = std::make_shared<rt::Bitmap>(nullptr, "auto", true);
    if (isGate) {
        if (_gate) _gate->parent()->removeChild(_gate);
        _gate = bitmap;
        gatePixels_ = pixels->clone();
        _intro->addChildAt(_gate, 0);
    } else {
        if (_brand) _brand->parent()->removeChild(_brand);
        _brand = bitmap;
        brandPixels_ = pixels->clone();
        // Directly under the sweep, so the light passes over the brand picture.
        _intro->addChildAt(_brand, _intro->getChildIndex(_sweep));
    }
    // Both are needed at once: the layout sizes and places the new bitmap, and the frame gives it
    // the alpha for the current moment instead of showing it fully opaque. After the frame
    // listener has gone, this is also the only draw a late picture gets.
    layoutIntro();
    drawIntroFrame();
}

void SmallLoading::layoutIntro() {
    if (!_intro) return;
    const double W = StageReferance::stageWidth(), H = StageReferance::stageHeight();
    auto& g = _intro->graphics();
    g.clear();
    g.beginFill(INTRO_FILL);
    g.drawRect(0, 0, W, H);
    g.endFill();
    if (_gate && gatePixels_) {
        const double pw = gatePixels_->width(), ph = gatePixels_->height();
        // The larger ratio makes the picture cover the stage, with the excess cut evenly on both
        // sides. A 1600x1200 picture on a 1000x600 stage gets k = 0.625, so it measures 1000x750
        // and sits at y = -75.
        const double k = std::max(W / pw, H / ph);
        showScaled(*_gate, gatePixels_, k);
        _gate->setX((W - pw * k) / 2);
        _gate->setY((H - ph * k) / 2);
    }
    if (_brand && brandPixels_) {
        const double pw = brandPixels_->width(), ph = brandPixels_->height();
        // The width is 40% of the stage width or 74% of its height, whichever is smaller: on a
        // 1000x600 stage that is min(400, 444) = 400, so an 800 pixel picture gets k = 0.5.
        const double k = std::min(W * 0.4, H * 0.74) / pw;
        showScaled(*_brand, brandPixels_, k);
        _brand->setX((W - pw * k) / 2);
        _brand->setY(H * 0.46 - ph * k / 2);
    }
    setRadii(*_fogLeft, W * 0.48, H * 0.11);
    _fogLeft->setY(H * 0.72);
    setRadii(*_fogRight, W * 0.44, H * 0.1);
    _fogRight->setY(H * 0.8);
    setRadii(*_gateLight, W * 0.23, H * 0.3);
    _gateLight->setX(W * 0.5);
    _gateLight->setY(H * 0.6);
    // The minimums keep the sweep visible on small stages: a width of 400 would give 14 and is
    // raised to 15.
    setRadii(*_sweep, std::max(15.0, W * 0.035), std::max(3.0, H * 0.008));
}

void SmallLoading::drawIntroFrame() {
    if (!_intro) return;
    // Time is capped at the intro's length, so the last frame lands exactly on the end values
    // however late it comes.
    const double t = std::min<double>(INTRO_LENGTH, rt::EventLoop::instance().now() - _introStart);
    const double W = StageReferance::stageWidth();
    const double reveal = ramp(t, 0, 560);
    if (_gate) _gate->setAlpha(reveal);
    _fogLeft->setX(W * (0.12 + 0.12 * t / INTRO_LENGTH));
    _fogRight->setX(W * (0.81 - 0.1 * t / INTRO_LENGTH));
    _fogLeft->setAlpha(0.17 * reveal);
    _fogRight->setAlpha(0.12 * reveal);
    _gateLight->setAlpha(0.18 * ramp(t, 1450, 2170));
    _sweep->setAlpha(0);
    if (_brand) {
        _brand->setAlpha(ramp(t, 550, 1160));
        // As s goes from 0 to 1, the sweep crosses from 7% to 93% of the brand's width and rises
        // in an arc from 84% to 73% of its height at the middle. The same sine drives its alpha, 0
        // at both ends and 0.87 halfway, so it needs no separate switching on or off.
        const double s = ramp(t, SWEEP_START, SWEEP_END);
        const double bw = _brand->width(), bh = _brand->height();
        _sweep->setX(_brand->x() + bw * (0.07 + 0.86 * s));
        _sweep->setY(_brand->y() + bh * (0.84 - 0.11 * std::sin(std::numbers::pi * s)));
        _sweep->setAlpha(0.87 * std::sin(std::numbers::pi * s));
        // Called only when the brand picture is there, so the chime does not sound without it.
        chimeStep(t);
    }
    // Checked after drawing, so the final state is on screen before the updates stop.
    if (t >= INTRO_LENGTH) frameListener_.remove();
}

void SmallLoading::chimeStep(double t) {
    // Aims at the middle of the sweep, when it is brightest, and starts earlier by the output
    // lead.
    const double moment = (SWEEP_START + SWEEP_END) / 2.0 - CHIME_OUTPUT_LEAD;
    if (!_soundReady || t < moment) return;
    // Cleared before the attempt, so the chime is tried once. If it became ready more than
    // CHIME_WINDOW past the moment, it is skipped rather than played out of step.
    _soundReady = false;
    if (t > moment + CHIME_WINDOW) return;
    rt::SoundChannelPtr channel;
    try {
        channel = _sound ? _sound->play(0, 0, CHIME_VOLUME) : nullptr;
    } catch (const std::exception& e) {
        report(std::string("SmallLoading: the chime cannot be played: ") + e.what());
    }
    if (!channel) {
        if (_sound) report("SmallLoading: the chime cannot be played");
        soundListeners_.clear();
        if (_sound) _sound->close();
        _sound.reset();
        return;
    }
    // Kept so that releaseIntro() can stop the sound while it is playing.
    _soundChannel = channel;
}

// Stops what could still call in, such as frames, loads and sound events, before freeing the
// pictures and glows they use. Every step accepts members that are already empty, so it also works
// when no intro was started or it only partly loaded.
void SmallLoading::releaseIntro() {
    frameListener_.remove();
    for (auto* loader : {&_gateLoader, &_brandLoader}) {
        if (*loader) (*loader)->close();
        loader->reset();
    }
    if (_soundChannel) _soundChannel->stop();
    _soundChannel.reset();
    soundListeners_.clear();
    if (_sound) _sound->close();
    _sound.reset();
    _soundReady = false;
    for (auto* bitmap : {&_gate, &_brand}) {
        if (*bitmap && (*bitmap)->bitmapData()) (*bitmap)->bitmapData()->dispose();
        bitmap->reset();
    }
    for (auto* pixels : {&gatePixels_, &brandPixels_}) {
        if (*pixels) (*pixels)->dispose();
        pixels->reset();
    }
    if (_intro && _intro->parent()) _intro->parent()->removeChild(_intro);
    _intro.reset();
    _fogLeft.reset();
    _fogRight.reset();
    _gateLight.reset();
    _sweep.reset();
}

void SmallLoading::dispose() {
    if (_progressTimeId) rt::EventLoop::instance().cancel(_progressTimeId);
    _progressTimeId = 0;
    releaseIntro();
    // Lets the next show() run init() again on the same object.
    _hasInit = false;
    attachListener_.remove();
    resizeListener_.remove();
    if (_loadingMc) utils::ObjectUtils::disposeObject(rt::Value(_loadingMc));
    _loadingMc.reset();
    if (parent()) parent()->removeChild(self<SmallLoading>());
}

void SmallLoading::exit(std::function<void(rt::Value)> callback, rt::Value argument) {
    // The display is gone before the callback runs, so the callback may call show() again without
    // having its work undone.
    dispose();
    if (callback) callback(std::move(argument));
}

rt::Value SmallLoading::exitByName(rt::Args args) {
    rt::Value callback = args.size() > 0 ? args[0] : rt::Value();
    rt::Value argument = args.size() > 1 ? args[1] : rt::Value();
    // A missing or non-function callback still ends the display, and the argument is then ignored.
    if (!callback.isFunction()) {
        exit();
    } else {
        exit([callback](rt::Value a) { callback.call({std::move(a)}); }, std::move(argument));
    }
    return rt::Value();
}

VORNA_DEFINE_CLASS(SmallLoading, "loading.SmallLoading") {
    cls.staticAccessor("Instance", [] { return rt::Value(rt::ObjectPtr(SmallLoading::Instance())); })
        .method("show", &SmallLoading::show)
        .accessor("progress", &SmallLoading::progressForName, &SmallLoading::setProgress)
        .methodWithArgs("exit", &SmallLoading::exitByName)
        .method("dispose", &SmallLoading::dispose)
        .method("showProressDealy", &SmallLoading::showProressDealy)
        .method("setProgress", &SmallLoading::setProgress);
}

} // namespace loading
