/*
 * Runs visual effects on display objects: added animations beside a target, and two kinds of shine
 * laid over it. EffectManager creates an effect by type number, gives it its target and data, and
 * keeps it by id until removeEffect or its own end disposes it. A shine draws the target into a
 * bitmap once, brightens and outlines that picture, and shows it through a mask; one kind moves a
 * gradient band across the mask on each frame, the other tweens the mask's alpha. init must come
 * before play, and after dispose play has nothing left to show.
 */
#include "effect/Effects.h"

#include "runtime/core/error.h"
#include "runtime/display/bitmap_data.h"
#include "runtime/display/filters.h"
#include "runtime/display/geom_values.h"
#include "runtime/loop/event_loop.h"
#include "ui/ComponentFactory.h"
#include "utils/ObjectUtils.h"

#include <cmath>

namespace effect {

namespace {

void leave(const rt::DisplayObjectPtr& d) {
    if (d) utils::ObjectUtils::removeFromParent(d.get());
}

// Read by name, so a component answers with its logical size; one that reads 0 uses its drawn size.
double sizeOf(rt::DisplayObject& d, const char* axis) {
    double v = d.get(axis).toNumber();
    if (v == 0) v = std::string_view(axis) == "width" ? d.rt::DisplayObject::width() : d.rt::DisplayObject::height();
    return v;
}

} // namespace

// --- added animations ---

void AddMovieEffect::init(const rt::DisplayObjectPtr& target, const rt::ValueArray& data) {
    BaseEffect::init(target, data);
    for (const rt::Value& item : data) {
        rt::DisplayObjectPtr movie;
        if (auto d = item.as<rt::DisplayObject>()) movie = d;
        else if (item.isText()) movie = instance::ComponentFactory::Instance().creat(*item.text()).as<rt::DisplayObject>();
        if (movie) {
            // The movies lie over the target's surroundings, so mouse input is switched off to let
            // clicks reach what is below.
            if (auto* i = dynamic_cast<rt::InteractiveObject*>(movie.get())) i->setMouseEnabled(false);
            if (auto* c = dynamic_cast<rt::DisplayObjectContainer*>(movie.get())) c->setMouseChildren(false);
            movies_.push_back(movie);
        } else if (item.isMap() || item.isObject()) {
            rt::PointF p = rt::pointFromValue(item);
            offsets_.push_back({p.x, p.y});
        }
    }
}

// Movies become siblings of the target, placed on top of its parent's children. The position is
// read once here, so a target that moves later is not followed. Without a parent the clips still
// play but are not placed.
void AddMovieEffect::play() {
    auto target = target_.lock();
    for (size_t i = 0; i < movies_.size(); ++i) {
        auto& movie = movies_[i];
        if (auto* clip = dynamic_cast<rt::MovieClip*>(movie.get())) clip->play();
        if (!target || !target->parent()) continue;
        target->parent()->addChild(movie);
        rt::Point offset = i < offsets_.size() ? offsets_[i] : rt::Point();
        movie->setX(target->x() + offset.x);
        movie->setY(target->y() + offset.y);
    }
}

void AddMovieEffect::stop() {
    for (auto& movie : movies_) {
        if (auto* clip = dynamic_cast<rt::MovieClip*>(movie.get())) clip->stop();
        leave(movie);
    }
}

// stop walks the movie list to take each one off the display, so it has to run before the list is
// cleared.
void AddMovieEffect::dispose() {
    stop();
    movies_.clear();
    offsets_.clear();
    BaseEffect::dispose();
}

// --- shines ---

ShineOptions ShineOptions::read(const rt::Value& options, double defaultSpeed) {
    ShineOptions o;
    o.speed = defaultSpeed;
    // A number 0 or an empty text counts as not given.
    auto number = [&](const char* key, double& into) {
        rt::Value v = options.get(key);
        if (v.isNullish() || (v.isText() && v.text()->empty())) return;
        double d = v.toNumber();
        if (d != 0 && std::isfinite(d)) into = d;
    };
    number("speed", o.speed);
    number("intensity", o.intensity);
    number("width", o.width);
    number("blurWidth", o.blurWidth);
    if (rt::Value c = options.get("color"); c.isText() && !c.text()->empty()) o.color = *c.text();
    if (rt::Value l = options.get("isLoop"); !l.isNullish()) o.isLoop = l.toBool();
    return o;
}

// Nests the parts as shine, picture, snapshot. The target is dereferenced at once and must not be
// null, which creatEffect checks before init.
void ShineBase::buildPicture(const rt::DisplayObjectPtr& target, const rt::Value& options, double defaultSpeed) {
    options_ = ShineOptions::read(options, defaultSpeed);
    snapshot_ = EffectUtils::creatMcToBitmap(*target, 0x00000000);
    picture_ = std::make_shared<rt::Sprite>();
    picture_->addChild(snapshot_);
    shine_ = std::make_shared<rt::Sprite>();
    shine_->setMouseEnabled(false);
    shine_->setMouseChildren(false);
    shine_->addChild(picture_);
    // Brightening and glow go on two different sprites because both helpers replace the whole
    // filter list; on one sprite the second call would remove the first effect.
    EffectUtils::imageShiner(*shine_, options_.intensity);
    EffectUtils::imageGlower(*picture_, 1, options_.blurWidth, 15, options_.color);
    // Measured before the mask is added, so the mask does not count. The 30 on each side leaves
    // room for the glow around the picture: a box of 0, 0, 100, 40 gives an area of -30, -30, 160,
    // 100.
    rt::RectF box = shine_->getBounds(shine_.get());
    maskArea_ = {box.x - 30, box.y - 30, box.width + 60, box.height + 60};
    mask_ = std::make_shared<rt::Sprite>();
    // Both the mask and the masked sprite are cached as bitmaps so that the mask's alpha counts,
    // as in Flash; the soft edges of the band and the fade rely on it.
    mask_->setCacheAsBitmap(true);
    shine_->setCacheAsBitmap(true);
    shine_->addChild(mask_);
    shine_->setMask(mask_);
}

// The shine goes inside the target, so it moves along with it, but only a container can take it.
// Repeated calls do not add it again.
void ShineBase::show() {
    auto target = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(target_.lock());
    if (target && shine_ && shine_->parent() != target.get()) target->addChild(shine_);
}

// The mask link is undone before the sprites are let go, and the bitmap's pixels are freed
// explicitly instead of waiting for the last reference. The cleared pointers are what make later
// play calls return early.
void ShineBase::dispose() {
    if (shine_) {
        shine_->setMask(nullptr);
        leave(shine_);
    }
    if (snapshot_ && snapshot_->bitmapData()) snapshot_->bitmapData()->dispose();
    shine_.reset();
    picture_.reset();
    mask_.reset();
    snapshot_.reset();
    BaseEffect::dispose();
}

// The band starts fully left of the picture and ends fully right of it. With a width of 40 and a
// picture 100 wide, the mask area is 160, so it runs from -100 to 200; at the default speed of 15
// that takes 20 steps.
void ShinerAnimation::init(const rt::DisplayObjectPtr& target, const rt::ValueArray& data) {
    BaseEffect::init(target, data);
    buildPicture(target, data.empty() ? rt::Value() : data[0], 15);
    start_ = -(options_.width + 60);
    end_ = (maskArea_.width - 60) + options_.width + 60;
    position_ = start_;
}

// The rectangle stays fixed on the mask area and only the gradient's box moves. Alpha rises from 0
// to 1 and falls back to 0, so the picture shows softly inside the band and not at all outside it.
// The last frame's drawing is cleared first, or the bands would pile up.
void ShinerAnimation::drawBand() {
    rt::GradientSpec band;
    band.colors = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    band.alphas = {0, 1, 0};
    band.ratios = {0, 127, 255};
    band.matrix = rt::gradientBox(options_.width, maskArea_.height, EffectUtils::toRadian(45),
                                  maskArea_.x + position_, maskArea_.y);
    auto& g = mask_->graphics();
    g.clear();
    g.beginGradientFill(band);
    g.drawRect(maskArea_.x, maskArea_.y, maskArea_.width, maskArea_.height);
    g.endFill();
}

// Draws first and moves afterwards, so both the start and the end position get a frame. At the end
// a looping band goes back to the start, and any other gives up its frame callback.
void ShinerAnimation::advance() {
    if (!mask_) return;
    drawBand();
    if (position_ < end_) {
        position_ += options_.speed;
    } else if (options_.isLoop) {
        position_ = start_;
    } else {
        stopFrames();
    }
}

void ShinerAnimation::play() {
    if (!shine_) return;
    show();
    // A second callback would move the band twice per frame, so a running animation is left as it
    // is.
    if (frame_) return;
    std::weak_ptr<rt::Sprite> alive = shine_;
    // The callback holds the effect by plain pointer, so dispose has to remove it before the
    // effect goes. The weak reference to the sprite keeps the registration from prolonging the
    // sprite's life.
    frame_ = rt::EventLoop::instance().addFrameCallback([this, alive] {
        if (!alive.expired()) advance();
    });
}

void ShinerAnimation::stopFrames() {
    if (frame_) rt::EventLoop::instance().removeFrameCallback(frame_);
    frame_ = 0;
}

// The position is kept, so a band stopped midway goes on from there at the next play.
void ShinerAnimation::stop() {
    if (!shown()) return;
    leave(shine_);
    stopFrames();
}

void ShinerAnimation::dispose() {
    stopFrames();
    ShineBase::dispose();
}

// The option called speed is the length of the fade here, not a distance per frame, hence the
// small default of 0.75.
void AlphaShinerAnimation::init(const rt::DisplayObjectPtr& target, const rt::ValueArray& data) {
    BaseEffect::init(target, data);
    buildPicture(target, data.empty() ? rt::Value() : data[0], 0.75);
    rt::RectF own = target->getBounds(target.get());
    rt::GradientSpec spot;
    spot.radial = true;
    spot.colors = {0xFFFFFF, 0xFFFFFF};
    // Both stops are opaque, so the mask is solid over its rectangle. The fade comes from the
    // alpha of the mask sprite, which starts at 0 and keeps the picture hidden until play.
    spot.alphas = {1, 1};
    spot.ratios = {0, 255};
    spot.matrix = rt::gradientBox(maskArea_.width, maskArea_.height, 0, (maskArea_.width - options_.width) / 2, 0);
    auto& g = mask_->graphics();
    g.beginGradientFill(spot);
    g.drawRect(own.x, own.y, maskArea_.width + std::abs(own.x), maskArea_.height + std::abs(own.y));
    g.endFill();
    mask_->setAlpha(0);
}

// A running tween is left alone, so repeated calls do not restart the fade. A loop fades in and
// out without end, while a single run fades in once and stays visible.
void AlphaShinerAnimation::play() {
    if (!mask_ || rt::Tween::isTweening(mask_.get())) return;
    show();
    rt::TweenOptions o;
    o.ease = rt::Ease::SineOut;
    if (options_.isLoop) {
        o.repeat = -1;
        o.yoyo = true;
    }
    rt::Tween::fromTo(mask_, options_.speed, {{"alpha", 0}}, {{"alpha", 1}}, o);
}

void AlphaShinerAnimation::stop() {
    if (!shown()) return;
    leave(shine_);
    // The tween is ended before the alpha is reset, since it would otherwise write its own value
    // on the next step and make the next play return early.
    rt::Tween::killTweensOf(mask_.get());
    mask_->setAlpha(0);
}

void AlphaShinerAnimation::dispose() {
    // Has to come before the base class's dispose, which clears the mask pointer needed to find
    // the tween.
    if (mask_) rt::Tween::killTweensOf(mask_.get());
    ShineBase::dispose();
}

// --- manager ---

EffectPtr EffectManager::creatEffectByEffectType(int type) {
    switch (type) {
    case EffectTypes::ADD_MOVIE_EFFECT: return std::make_shared<AddMovieEffect>(getEffectID());
    case EffectTypes::SHINER_ANIMATION: return std::make_shared<ShinerAnimation>(getEffectID());
    case EffectTypes::ALPHA_SHINER_ANIMATION: return std::make_shared<AlphaShinerAnimation>(getEffectID());
    default: return nullptr;
    }
}

// The effect enters the table after init has succeeded, so an init that throws leaves no
// half-built entry. It is not played here; the caller does that.
EffectPtr EffectManager::creatEffect(int type, const rt::DisplayObjectPtr& target, const rt::ValueArray& data) {
    EffectPtr e = creatEffectByEffectType(type);
    if (!e) throw rt::ArgumentError("no effect of type " + std::to_string(type));
    if (!target) throw rt::ArgumentError("an effect needs a target");
    e->init(target, data);
    effects_[e->id()] = e;
    return e;
}

// A target may carry several effects; the first one met in the table is returned.
EffectPtr EffectManager::getEffectByTarget(const rt::DisplayObject* target) const {
    for (const auto& [id, e] : effects_)
        if (e->target() == target) return e;
    return nullptr;
}

void EffectManager::removeEffect(const EffectPtr& effect) {
    if (!effect) return;
    // Out of the table first, then disposed.
    effects_.erase(effect->id());
    effect->dispose();
}

// Callers may still hold pointers to the effects, so each is disposed explicitly; dropping the
// table alone could leave pictures and frame callbacks in place.
EffectManager::~EffectManager() {
    for (auto& [id, e] : effects_)
        e->dispose();
    effects_.clear();
    counter_ = 0;
}

// --- utilities ---

std::vector<uint32_t> EffectUtils::glowColours(const std::string& name) {
    static const std::map<std::string, std::vector<uint32_t>> table = {
        {"gold", {0x660000, 0xFF6600, 0xFFAA00, 0xFFFFCC}},  {"blue", {0x003399, 0x003399, 0x0099FF, 0x99CCFF}},
        {"green", {0x006600, 0x339900, 0x99FF00, 0xFFFFCC}}, {"ocean", {0x003333, 0x336666, 0x99CCCC, 0xCCFFFF}},
        {"aqua", {0x003333, 0x006666, 0x00CCCC, 0x00FFFF}},  {"ice", {0x003366, 0x336699, 0x6699CC, 0x99CCFF}},
        {"spark", {0x000066, 0x006699, 0x33CCFF, 0xCCFFFF}}, {"silver", {0x333333, 0x666666, 0xBBBBBB, 0xFFFFFF}},
        {"neon", {0x3333CC, 0x6633CC, 0x9999FF, 0xCCCCFF}},  {"yellow", {0xFFFF00, 0xFFFF00, 0xFFFF00, 0xFFFF00}},
    };
    auto it = table.find(name);
    return it == table.end() ? std::vector<uint32_t>{} : it->second;
}

void EffectUtils::imageGlower(rt::DisplayObject& target, double strength, double blur, int quality,
                              const std::string& colour) {
    auto glow = std::make_shared<rt::GradientGlowFilter>();
    glow->distance = 0;
    glow->angle = 45;
    glow->colors = glowColours(colour);
    // The colour, alpha and ratio lists must have equal lengths, so with an unknown colour name
    // all three are left without values here. The first colour gets alpha 0, which lets the glow
    // fade out at its outer edge.
    if (!glow->colors.empty()) {
        glow->alphas = {0, 1, 1, 1};
        glow->ratios = {0, 63, 126, 255};
    }
    glow->blurX = glow->blurY = blur;
    glow->strength = strength;
    glow->quality = quality;
    glow->type = "outer";
    target.setFilters({glow});
}

void EffectUtils::imageShiner(rt::DisplayObject& target, double intensity) {
    // Each colour channel times (intensity / 100 + 1), plus the intensity.
    const double m = intensity / 100 + 1;
    auto brighten = std::make_shared<rt::ColorMatrixFilter>(
        std::vector<double>{m, 0, 0, 0, intensity, 0, m, 0, 0, intensity, 0, 0, m, 0, intensity, 0, 0, 0, 1, 0});
    target.setFilters({brighten});
}

// Draws the object into a bitmap that lines up with it in its own coordinates. Sizes are rounded
// up so that a fractional edge is not cut, and are at least 1, so that an empty object still gets
// a valid bitmap.
std::shared_ptr<rt::Bitmap> EffectUtils::creatMcToBitmap(rt::DisplayObject& display, uint32_t fill) {
    rt::RectF own = display.getBounds(&display);
    const int w = std::max(1, int(std::ceil(sizeOf(display, "width"))));
    const int h = std::max(1, int(std::ceil(sizeOf(display, "height"))));
    auto data = std::make_shared<rt::BitmapData>(w, h, true, fill);
    rt::Affine shift;
    // Content may begin left of or above the origin, where a bitmap has no pixels. With bounds
    // starting at x -20 the drawing is moved right by 20, and the bitmap is then placed at -20 to
    // undo it.
    shift.tx = -own.x;
    shift.ty = -own.y;
    data->draw(display, shift);
    auto bitmap = std::make_shared<rt::Bitmap>(data, "auto", true);
    bitmap->setX(own.x);
    bitmap->setY(own.y);
    return bitmap;
}

} // namespace effect
