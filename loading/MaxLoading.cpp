/*
 * Shows a full-stage loading screen with its own progress bar over the background of the loading
 * art. One shared instance is made on demand; its art is built at once or when its module has
 * loaded, and two optional pictures join later. setProgress() merely sets a target, which the
 * per-frame layout eases towards while it places everything for the current stage size. hide()
 * ends the screen for good, and the next Instance() makes a new one.
 */
#include "loading/MaxLoading.h"

#include "loader/LoaderManagerII.h"
#include "loader/ModuleLoader.h"
#include "loading/LoadingArt.h"
#include "runtime/display/filters.h"
#include "runtime/events/event.h"
#include "runtime/text/text_format.h"
#include "toplevel/StageReferance.h"
#include "ui/ComponentFactory.h"
#include "ui/ComponentSetting.h"
#include "utils/ObjectUtils.h"

#include <algorithm>
#include <cmath>

using toplevel::StageReferance;

namespace loading {
namespace {

constexpr int BAR_HEIGHT = 20;
constexpr int MODULE_LOAD_TYPE = 3;
constexpr int MODULE_PRIORITY = 8;

// Holds the shared reference that keeps the screen alive between calls; hide() empties it.
std::shared_ptr<MaxLoading>& current() {
    static std::shared_ptr<MaxLoading> instance;
    return instance;
}

// Adds the slash only where it is missing: "res" and "res/" both give "res/file". An empty base
// leaves the file name alone.
std::string resourceAddress(const std::string& file) {
    std::string base = ui::ComponentSetting::RESOURCE_PATH;
    if (!base.empty() && base.back() != '/') base += '/';
    return base + file;
}

} // namespace

// start() is called after the instance is stored and not from the constructor: the module callback
// compares this with current(), and self() needs an object already owned by a shared pointer.
std::shared_ptr<MaxLoading> MaxLoading::Instance() {
    if (!current()) {
        current() = std::make_shared<MaxLoading>();
        current()->start();
    }
    return current();
}

// Asks without creating a screen, which Instance() would do.
bool MaxLoading::hasInstance() {
    return bool(current());
}

// 56 percent of the stage, held between 360 and 980: a stage of 1000 gives 560, one of 500 gives
// 360 instead of 280, one of 2000 gives 980 instead of 1120.
int MaxLoading::barWidth(int stageWidth) {
    return int(std::max(360.0, std::min(980.0, stageWidth * 0.56)));
}

bool MaxLoading::fitsLoadingBg(int width, int height) {
    return width >= 900 && width <= 1000 && height >= 500 && height <= 600;
}

// Cuts equal strips from left to right into bitmaps of their own; pixels left over by the division
// are dropped. The result is either empty, for a sheet too small to cut, or has exactly
// GRIFFIN_FRAMES entries, which the frame index in layoutFrame() relies on.
std::vector<rt::BitmapDataPtr> MaxLoading::cutGriffin(const rt::BitmapData& sheet) {
    std::vector<rt::BitmapDataPtr> frames;
    const int w = sheet.width() / GRIFFIN_FRAMES, h = sheet.height();
    if (w < 1 || h < 1) return frames;
    for (int i = 0; i < GRIFFIN_FRAMES; ++i) {
        auto frame = std::make_shared<rt::BitmapData>(w, h, true, 0);
        frame->copyPixels(sheet, rt::RectF{double(i * w), 0, double(w), double(h)}, rt::PointF{0, 0});
        frames.push_back(std::move(frame));
    }
    return frames;
}

// The backing spans -200 to 1700 across and -200 to 1100 down, so it reaches past the stage edges.
// It becomes child 0 and the content child 1, an order hdArrived() depends on.
MaxLoading::MaxLoading() {
    _backShape = std::make_shared<rt::Shape>();
    _backShape->graphics().beginFill(0x000000);
    _backShape->graphics().drawRect(-200, -200, 1900, 1300);
    _backShape->graphics().endFill();
    addChild(_backShape);
    _contentSp = std::make_shared<rt::Sprite>();
    addChild(_contentSp);
}

void MaxLoading::start() {
    if (loader::ModuleLoader::hasDefinition(ASSET)) {
        buildDisplay();
        return;
    }
    // The art arrives with its module; the screen then shows itself.
    loader::LoaderManagerII::instance().load(
        ui::ComponentSetting::getUISourcePath(MODULE), MODULE_LOAD_TYPE, MODULE_PRIORITY,
        loader::LoaderManagerII::completeCall([this](const loader::LoaderInfoPtr&, const rt::Value&) {
            // Only the current screen is still alive to take it (hide() clears the instance).
            if (current().get() != this || hidden_ || _loadingMc) return;
            if (!loader::ModuleLoader::hasDefinition(ASSET)) return;
            buildDisplay();
            // Uses the stage kept by an earlier show(), which could do no more than store it while
            // there was no art.
            show(_stage);
        }));
}

// Without art this returns early and _loadingMc stays null, which the other methods test for. The
// first progress values are set after the art exists, because both setters ignore calls before
// that.
void MaxLoading::buildDisplay() {
    _loadingMc = createArt(ASSET);
    if (!_loadingMc) return;
    quietTexts(_loadingMc.get());
    setProgress(1);
    setItemLoaderInfo(0, "");
    if (auto* tips = artChild(_loadingMc.get(), "netTips"); tips && !showNetTips) tips->setVisible(false);
    // Only the art's background stays: the screen draws its own bar.
    if (auto* art = dynamic_cast<rt::DisplayObjectContainer*>(_loadingMc.get()))
        for (int i = 0; i < art->numChildren(); ++i) {
            // Children are hidden, not removed, so indices stay valid in this loop and the
            // progress setters can still look the parts up by name.
            auto child = art->getChildAt(i);
            if (child && child->name() != "maxLoadingBg") child->setVisible(false);
        }
    buildBar();

    // A picture may arrive after the screen is gone; the weak reference lets it be ignored and
    // does not prolong the screen's life.
    std::weak_ptr<MaxLoading> weak = self<MaxLoading>();
    _hdLoader = PictureLoad::start(resourceAddress("loading_bg_hd.jpg"), [weak](rt::BitmapDataPtr pixels) {
        if (auto screen = weak.lock()) screen->hdArrived(std::move(pixels));
    });
    _grifLoader = PictureLoad::start(resourceAddress("loading_grifon.png"), [weak](rt::BitmapDataPtr pixels) {
        if (auto screen = weak.lock()) screen->griffinArrived(std::move(pixels));
    });
}

// Makes the parts without a size. The frame is drawn by layoutFrame() once the width it computes
// differs from _vuskWidth. The fill is added before the text, so the text lies in front.
void MaxLoading::buildBar() {
    _vuskBar = std::make_shared<rt::Sprite>();
    _vuskBar->setMouseEnabled(false);
    _vuskBar->setMouseChildren(false);
    _vuskFill = std::make_shared<rt::Shape>();
    _vuskFill->setFilters({std::make_shared<rt::GlowFilter>(0xFFD480, 0.75, 10, 10, 1.6, 2)});
    _vuskText = rt::TextField::create();
    auto format = rt::TextFormat::create();
    format->font = "_sans";
    format->size = 17;
    format->bold = true;
    format->color = 0xF8D894;
    format->align = rt::TextAlign::Center;
    _vuskText->setDefaultTextFormat(format);
    _vuskText->setSelectable(false);
    _vuskText->setMouseEnabled(false);
    _vuskText->setHeight(28);
    _vuskText->setFilters({std::make_shared<rt::DropShadowFilter>(0, 45, 0x000000, 1, 5, 5, 3, 2)});
    _vuskBar->addChild(_vuskFill);
    _vuskBar->addChild(_vuskText);
    addChild(_vuskBar);
}

// No pixels means the picture could not be had, and the art's own background then stays visible.
void MaxLoading::hdArrived(rt::BitmapDataPtr pixels) {
    if (_hdLoader) _hdLoader->close();
    _hdLoader.reset();
    if (!pixels || hidden_) return;
    // Cloned because hide() disposes this bitmap's data, which must not touch the loader's pixels.
    _hdBg = std::make_shared<rt::Bitmap>(pixels->clone(), "auto", true);
    // Index 1 puts the picture over the black backing but under the content. The art's background
    // is hidden next, as it would cover the picture.
    addChildAt(_hdBg, 1);
    if (auto* bg = artChild(_loadingMc.get(), "maxLoadingBg")) bg->setVisible(false);
}

void MaxLoading::griffinArrived(rt::BitmapDataPtr pixels) {
    if (_grifLoader) _grifLoader->close();
    _grifLoader.reset();
    if (!pixels || hidden_) return;
    _grifFrames = cutGriffin(*pixels);
    if (_grifFrames.empty()) return;
    _grifBmp = std::make_shared<rt::Bitmap>(_grifFrames.front(), "auto", true);
    addChild(_grifBmp);
}

// Takes the given bitmap if it is usable and of fitting size; otherwise the factory makes
// something from the url, which may be a display object or bitmap data. Any other result adds
// nothing.
void MaxLoading::addBgToMc(const std::string& url, rt::BitmapDataPtr bg) {
    if (!_loadingMc) return;
    auto* holder = dynamic_cast<rt::DisplayObjectContainer*>(artChild(_loadingMc.get(), "maxLoadingBg"));
    if (!holder) return;
    if (bg && !bg->disposed() && fitsLoadingBg(bg->width(), bg->height())) {
        holder->addChild(std::make_shared<rt::Bitmap>(bg));
        return;
    }
    try {
        rt::Value made = instance::ComponentFactory::Instance().creat(url);
        if (auto display = std::dynamic_pointer_cast<rt::DisplayObject>(made.object()))
            holder->addChild(display);
        else if (auto data = std::dynamic_pointer_cast<rt::BitmapData>(made.object()))
            holder->addChild(std::make_shared<rt::Bitmap>(data));
    } catch (const std::exception&) {
        // No fallback art: the black backing shows.
    }
}

// The stage is stored even without art, so that the module callback can finish the job later.
void MaxLoading::show(std::shared_ptr<rt::Stage> stage) {
    _stage = std::move(stage);
    if (!_loadingMc) return;
    _contentSp->addChild(_loadingMc);
    // The art is laid out for 1000 x 600: on a stage of 1200 x 700 it sits at 100, 50.
    _contentSp->setX((StageReferance::stageWidth() - 1000) / 2.0);
    _contentSp->setY((StageReferance::stageHeight() - 600) / 2.0);
    // Removing the old listener first keeps a second show() from running the layout twice a frame,
    // which would double the bar's speed.
    frameListener_.remove();
    frameListener_ = addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { layoutFrame(); });
    if (auto root = StageReferance::layoutRootPtr()) root->addChild(self<MaxLoading>());
}

// Positions are computed anew each frame, so a resized stage needs no event of its own.
void MaxLoading::layoutFrame() {
    const int sw = StageReferance::stageWidth(), sh = StageReferance::stageHeight();
    _contentSp->setX((sw - 1000) / 2.0);
    _contentSp->setY((sh - 600) / 2.0);
    if (!_vuskBar || !_stage) return;
    const int width = barWidth(sw);
    if (_hdBg) {
        // The larger ratio makes the picture cover the stage and overhang on one axis. A stage of
        // 1000 x 600 gives 0.5208 and 0.5556; the second wins, the picture is about 1067 wide and
        // starts at x -33.
        const double scale = std::max(sw / HD_WIDTH, sh / HD_HEIGHT);
        // Drawn as 1920 x 1080 whatever its pixels.
        const auto& data = *_hdBg->bitmapData();
        _hdBg->setScaleX(scale * HD_WIDTH / data.width());
        _hdBg->setScaleY(scale * HD_HEIGHT / data.height());
        _hdBg->setX((sw - HD_WIDTH * scale) / 2);
        _hdBg->setY((sh - HD_HEIGHT * scale) / 2);
    }
    _vuskBar->setX(std::floor((sw - width) / 2.0));
    // The bar lies 13 percent of the height above the bottom, but at least 96: height 600 gives y
    // 504, height 1000 gives 870.
    _vuskBar->setY(std::floor(sh - std::max(96.0, sh * 0.13)));
    if (width != _vuskWidth) drawBarFrame(width);

    // Each frame closes 14 percent of the gap: from 0 towards 50 the bar shows 7, then 13.02.
    // Easing alone would only creep up on 100 and the floored text would linger at 99, hence the
    // jump at the end.
    _vuskShown += (_pro - _vuskShown) * 0.14;
    if (_pro >= 100) _vuskShown = 100;
    // Four pixels stay free at each side: a bar 560 wide at 50 percent is filled for 276.
    fillWidth_ = (width - 8) * std::clamp(_vuskShown, 0.0, 100.0) / 100;
    auto& g = _vuskFill->graphics();
    g.clear();
    if (fillWidth_ > 1) {
        rt::GradientSpec grad;
        grad.colors = {0xFFF2B0, 0xE2B860, 0xB07A28};
        grad.alphas = {1, 1, 1};
        grad.ratios = {0, 130, 255};
        // The quarter turn runs the colours from top to bottom, so they do not shift as the fill
        // grows.
        grad.matrix = rt::gradientBox(width, 12, M_PI / 2, 4, 4);
        g.beginGradientFill(grad);
        g.drawRoundRect(4, 4, fillWidth_, 12, 12);
        g.endFill();
    }
    // The text follows the eased bar, not the total: on a warm start the total races to 99
    // while the bar has only begun to fill.
    _vuskText->setText("Yükleniyor   %" + std::to_string(int(std::floor(std::clamp(_vuskShown, 0.0, 100.0)))));
    // Added again each frame to stay in front of pictures that arrived later; the griffin follows
    // below and so stands before the bar.
    addChild(_vuskBar);

    if (!_grifFrames.empty() && _grifBmp) {
        ++_grifTick;
        // Each picture is held for TICKS_PER_GRIFFIN_FRAME frames, then the sequence wraps round.
        _grifBmp->setBitmapData(_grifFrames[(_grifTick / TICKS_PER_GRIFFIN_FRAME) % GRIFFIN_FRAMES]);
        _grifBmp->setSmoothing(true);
        // Four fifths of the griffin's width lie left of the fill's right end, so it rides along
        // with the progress.
        _grifBmp->setX(_vuskBar->x() + 4 + fillWidth_ - _grifBmp->width() * 0.8);
        // Bobs 3 pixels up and down, one full swing in about 38 frames.
        _grifBmp->setY(_vuskBar->y() - _grifBmp->height() + 30 + std::sin(_grifTick / 6.0) * 3);
        addChild(_grifBmp);
    }
}

// Runs when the width changes, not each frame, and redraws border, body and the two end diamonds.
// The text box is 28 high, so at y -36 it ends at -8, where the dark border begins.
void MaxLoading::drawBarFrame(int width) {
    _vuskWidth = width;
    auto& g = _vuskBar->graphics();
    g.clear();
    g.beginFill(0x000000, 0.45);
    g.drawRoundRect(-8, -8, width + 16, 36, 36);
    g.endFill();
    g.lineStyle(2, 0xE2B860, 1);
    g.beginFill(0x170A22, 0.9);
    g.drawRoundRect(0, 0, width, BAR_HEIGHT, 20);
    g.endFill();
    g.lineStyle(1.5, 0xF6DC94, 1);
    const double w = width;
    // Outer tip, middle and inner tip of each diamond, mirrored about the bar; y 10 is the centre
    // line of the 20 pixel bar.
    for (auto [tip, mid, inner] : {std::tuple{-26.0, -15.0, -4.0}, std::tuple{w + 26, w + 15, w + 4}}) {
        g.beginFill(0xE2B860, 1);
        g.moveTo(tip, 10);
        g.lineTo(mid, 1);
        g.lineTo(inner, 10);
        g.lineTo(mid, 19);
        g.lineTo(tip, 10);
        g.endFill();
    }
    g.lineStyle();
    _vuskText->setWidth(width);
    _vuskText->setY(-36);
}

// Sets the target the drawn bar eases towards; the art's text is updated at once. Calls before the
// art exists are lost.
void MaxLoading::setProgress(int percent) {
    if (!_loadingMc) return;
    _pro = percent;
    showTotal(_loadingMc.get(), percent);
}

void MaxLoading::setItemLoaderInfo(double fraction, const std::string& name) {
    if (!_loadingMc) return;
    showItem(_loadingMc.get(), fraction, name);
}

void MaxLoading::hide() {
    // Set first, so that a picture or module arriving from here on changes nothing.
    hidden_ = true;
    frameListener_.remove();
    utils::ObjectUtils::disposeObject(rt::Value(std::static_pointer_cast<rt::DisplayObject>(_backShape)));
    utils::ObjectUtils::disposeObject(rt::Value(std::static_pointer_cast<rt::DisplayObject>(_contentSp)));
    if (auto clip = std::dynamic_pointer_cast<rt::MovieClip>(_loadingMc)) clip->stop();
    if (_loadingMc) utils::ObjectUtils::disposeObject(rt::Value(_loadingMc));
    _loadingMc.reset();
    for (const rt::DisplayObjectPtr& display : {rt::DisplayObjectPtr(_vuskBar), rt::DisplayObjectPtr(_grifBmp),
                                                 rt::DisplayObjectPtr(_hdBg)})
        if (display && display->parent()) display->parent()->removeChild(display);
    // The large picture is a private clone, so its pixels can be released here, after it has left
    // the display list.
    if (_hdBg && _hdBg->bitmapData()) _hdBg->bitmapData()->dispose();
    _vuskBar.reset();
    _vuskFill.reset();
    _vuskText.reset();
    _grifBmp.reset();
    _grifFrames.clear();
    _hdBg.reset();
    for (auto* loader : {&_hdLoader, &_grifLoader}) {
        if (*loader) (*loader)->close();
        loader->reset();
    }
    _stage.reset();
    // Clearing current() or leaving the parent may drop the last other reference; this one keeps
    // the object alive to the end of the call. A screen that is no longer the current one leaves
    // its successor in place.
    auto keep = self<MaxLoading>();
    if (current().get() == this) current().reset();
    if (parent()) parent()->removeChild(keep);
}

rt::Value MaxLoading::addBgToMcByName(rt::Args args) {
    rt::Value record = args.empty() ? rt::Value() : args[0];
    rt::Value bg = record.get("bg");
    // The record's picture may be bitmap data or a bitmap that holds some; both end up as data.
    rt::BitmapDataPtr data = bg.as<rt::BitmapData>();
    if (auto bitmap = bg.as<rt::Bitmap>()) data = bitmap->bitmapData();
    addBgToMc(record.get("url").toString(), data);
    return rt::Value();
}

// Instance is an accessor, so merely reading it by name creates and starts the screen if there is
// none.
VORNA_DEFINE_CLASS(MaxLoading, "loading.MaxLoading") {
    cls.staticAccessor("Instance", [] { return rt::Value(rt::ObjectPtr(MaxLoading::Instance())); })
        .staticVariable("showNetTips", &MaxLoading::showNetTips)
        .method("show", &MaxLoading::show)
        .methodWithArgs("addBgToMc", &MaxLoading::addBgToMcByName)
        .method("setProgress", &MaxLoading::setProgress)
        .method("setItemLoaderInfo", &MaxLoading::setItemLoaderInfo)
        .method("hide", &MaxLoading::hide);
}

} // namespace loading
