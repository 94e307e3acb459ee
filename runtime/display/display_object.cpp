/*
 * Gives display objects their placement, bounds, hit tests and change tracking. Setters draw a
 * number from one shared counter and stamp it on the object, its ancestors and the objects it
 * masks, so caches can tell by comparison whether they are stale. Placement changes leave the
 * object's own contentVersion_ alone, while content changes raise it; for the ancestors both count
 * as content. Bounds are cached against that version, and coordinate conversions multiply matrices
 * up the parent chain. A registry of live objects serves the searches that the tree cannot answer,
 * such as who uses a given mask.
 */
#include "runtime/display/display_object.h"

#include "runtime/display/container.h"
#include "runtime/display/filters.h"
#include "runtime/display/geom_values.h"
#include "runtime/display/stage.h"

#include <map>
#include <numbers>

namespace rt {

namespace {
uint64_t renderCounter = 0;
uint64_t objectSerial = 0;

// Never destroyed: a stage held by a static (the desktop window) lets go of its tree
// during exit, after statics made later than it are gone.
std::map<uint64_t, DisplayObject*>& liveObjects() {
    static auto* m = new std::map<uint64_t, DisplayObject*>;
    return *m;
}

constexpr double kDeg = std::numbers::pi / 180.0;

// Brings an angle into the range above -180 up to and including 180: 270 becomes -90, and -180
// becomes 180. Infinite and NaN input gives 0.
double normaliseDegrees(double deg) {
    if (!std::isfinite(deg)) return 0;
    deg = std::fmod(deg, 360.0);
    if (deg > 180) deg -= 360;
    if (deg <= -180) deg += 360;
    return deg;
}
} // namespace

// Increments first, so the first version handed out is 1 and each later one is greater than those
// before it.
uint64_t nextRenderVersion() {
    return ++renderCounter;
}

DisplayObject::DisplayObject()
    : renderVersion_(nextRenderVersion()), contentVersion_(renderVersion_), serial_(++objectSerial) {
    liveObjects()[serial_] = this;
}

// The registry holds raw pointers, so the entry has to go with the object. The mask's owner count
// must drop too, or it would go on scanning for owners.
DisplayObject::~DisplayObject() {
    liveObjects().erase(serial_);
    if (mask_) mask_->maskOwners_--;
}

// Results come in creation order, since the map is sorted by serial. They are weak so that the
// caller can notice objects destroyed in the meantime.
std::vector<std::weak_ptr<DisplayObject>> DisplayObject::liveObjectsListening(std::string_view type) {
    std::vector<std::weak_ptr<DisplayObject>> out;
    for (auto& [serial, obj] : liveObjects())
        if (obj->hasEventListener(type)) {
            // Expired for an object that no shared_ptr owns, for example one still under
            // construction; such objects are left out.
            auto w = obj->weak_from_this();
            if (!w.expired()) out.push_back(std::static_pointer_cast<DisplayObject>(w.lock()));
        }
    return out;
}

// Every ancestor's picture changed, and each one notes which of its children led there.
void DisplayObject::touchAncestors(uint64_t v) {
    const DisplayObject* child = this;
    // child trails o by one level: for a shape inside A inside B, A logs the shape and B logs A.
    // Setting contentVersion_ as well makes the ancestors' cached bounds stale.
    for (DisplayObjectContainer* o = parent_; o; child = o, o = o->parent_) {
        o->renderVersion_ = o->contentVersion_ = v;
        o->noteChildChanged(child, v);
    }
}

// For changes in how the parent shows this object. Its own contentVersion_ stays, so its cached
// local bounds remain valid through a move.
void DisplayObject::touchPlacement() {
    uint64_t v = nextRenderVersion();
    renderVersion_ = v;
    touchAncestors(v);
    touchMaskOwners(v);
}

// For changes to the object's own picture. ownVersion_ is set here but not in touchAncestors,
// which separates a change of its own from one further down the tree.
void DisplayObject::touch() {
    uint64_t v = nextRenderVersion();
    ownVersion_ = v;
    renderVersion_ = contentVersion_ = v;
    touchAncestors(v);
    touchMaskOwners(v);
}

void DisplayObject::touchMaskOwners(uint64_t v) {
    // A mask's owners draw differently when the mask changes; masks are rare, so look them up lazily.
    if (maskOwners_ <= 0) return;
    // A mask keeps a count of its owners but no pointers to them, so they are found by a scan of
    // the registry. They share the mask's version number, as it is one and the same change.
    for (auto& [serial, obj] : liveObjects())
        if (obj->mask_.get() == this) {
            obj->renderVersion_ = obj->contentVersion_ = v;
            obj->touchAncestors(v);
        }
}

void DisplayObject::invalidateContent() {
    touch();
}

EventDispatcher* DisplayObject::propagationParent() const {
    return parent_;
}

void DisplayObject::setStageRecursive(Stage* s) {
    stage_ = s;
}

// --- transform ---

void DisplayObject::setX(double v) {
    // Unusable numbers are ignored and equal ones return early, so repeated assignments cause no
    // new version and no redraw. The other position and scale setters work alike.
    if (!std::isfinite(v) || v == x_) return;
    x_ = v;
    touchPlacement();
}
void DisplayObject::setY(double v) {
    if (!std::isfinite(v) || v == y_) return;
    y_ = v;
    touchPlacement();
}
void DisplayObject::setScaleX(double v) {
    if (!std::isfinite(v) || v == scaleX_) return;
    scaleX_ = v;
    touchPlacement();
}
void DisplayObject::setScaleY(double v) {
    if (!std::isfinite(v) || v == scaleY_) return;
    scaleY_ = v;
    touchPlacement();
}
void DisplayObject::setRotation(double deg) {
    // Normalising before the comparison makes 450 equal to a current 90. NaN turns into 0 here,
    // whereas setX ignores it.
    deg = normaliseDegrees(deg);
    if (deg == rotation_) return;
    rotation_ = deg;
    touchPlacement();
}

Affine DisplayObject::matrix() const {
    // Avoids the trigonometry and gives exact zeros off the diagonal.
    if (rotation_ == 0 && skew_ == 0) return {scaleX_, 0, 0, scaleY_, x_, y_};
    // rotation_ is in degrees but skew_ in radians. rx turns the x axis and ry the y axis: a
    // rotation of 90 with scales 2 and 3 and no skew gives about (0, 2, -3, 0).
    double rx = rotation_ * kDeg, ry = rx + skew_;
    return {scaleX_ * std::cos(rx),
            scaleX_ * std::sin(rx),
            -scaleY_ * std::sin(ry),
            scaleY_ * std::cos(ry),
            x_,
            y_};
}

// Splits the matrix into position, scales, rotation and skew, from which matrix() rebuilds it. One
// non-finite entry rejects the whole matrix before any field changes.
void DisplayObject::setMatrix(const Affine& m) {
    for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty})
        if (!std::isfinite(v)) return;
    x_ = m.tx;
    y_ = m.ty;
    scaleX_ = std::sqrt(m.a * m.a + m.b * m.b);
    scaleY_ = std::sqrt(m.c * m.c + m.d * m.d);
    double rx = (m.a == 0 && m.b == 0) ? 0 : std::atan2(m.b, m.a);
    // A y axis of zero length has no direction; borrowing rx keeps the skew at 0.
    double ry = (m.c == 0 && m.d == 0) ? rx : std::atan2(-m.c, m.d);
    // scaleX_ is never negative after this method, so a mirror ends up in scaleY_. A matrix of
    // (-1, 0, 0, 1) reads back as scaleX 1, scaleY -1 and rotation 180, which describes the same
    // mapping.
    if (m.determinant() < 0) {
        // A mirrored matrix: keep the x axis and flip y.
        scaleY_ = -scaleY_;
        ry = std::atan2(m.c, -m.d);
    }
    rotation_ = normaliseDegrees(rx / kDeg);
    skew_ = ry - rx;
    // Rounding in atan2 can leave a tiny remainder, which would keep matrix() off its short path
    // for unrotated objects.
    if (std::abs(skew_) < 1e-12) skew_ = 0;
    touchPlacement();
}

void DisplayObject::setAlpha(double v) {
    // NaN is unequal to itself, so if stored it would pass the check below on each assignment. The
    // value is not clamped to 0..1 here.
    if (std::isnan(v)) v = 0;
    if (v == alpha_) return;
    alpha_ = v;
    touchPlacement();
}

void DisplayObject::setVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    touchPlacement();
}

// Measured in the parent's space with strokes included, so rotation counts: a 100 by 50 object
// turned by 90 degrees has a width of about 50.
double DisplayObject::width() const {
    return matrix().mapRect(localBounds(true)).width;
}
double DisplayObject::height() const {
    return matrix().mapRect(localBounds(true)).height;
}

void DisplayObject::setWidth(double w) {
    if (!std::isfinite(w)) return;
    RectF b = localBounds(true);
    if (b.width <= 0) return;
    // Scale so the transformed width reaches w; exact for unrotated objects.
    double current = width();
    // At zero width, as with a scaleX of 0, there is no ratio to compute, so the call has no
    // effect.
    if (current <= 0) return;
    // Keeps the direction of a mirrored object: with scaleX -2, a current width of 100 and w =
    // 150, the result is -3.
    setScaleX((scaleX_ < 0 ? -1 : 1) * std::abs(scaleX_) * w / current);
}

void DisplayObject::setHeight(double h) {
    if (!std::isfinite(h)) return;
    RectF b = localBounds(true);
    if (b.height <= 0) return;
    double current = height();
    if (current <= 0) return;
    setScaleY((scaleY_ < 0 ? -1 : 1) * std::abs(scaleY_) * h / current);
}

// On a stage this is the ancestor directly below it, or the object itself if it sits there.
// Elsewhere it is the topmost ancestor.
DisplayObject* DisplayObject::root() const {
    const DisplayObject* o = this;
    while (o->parent_) {
        if (o->parent_ == stage_ && stage_) return const_cast<DisplayObject*>(o);
        o = o->parent_;
    }
    return const_cast<DisplayObject*>(o);
}

void DisplayObject::setFilters(std::vector<FilterPtr> f) {
    // Filters are copied in, so later changes to the given ones need a new assignment.
    filters_.clear();
    for (auto& x : f)
        if (x) filters_.push_back(x->clone());
    touch();
}

void DisplayObject::setMask(DisplayObjectPtr m) {
    if (m.get() == this) return;
    // The old mask gives up its count before the pointer is replaced. Assigning the same mask
    // again goes down and up by one, so the count still balances.
    if (mask_) mask_->maskOwners_--;
    mask_ = std::move(m);
    if (mask_) mask_->maskOwners_++;
    touch();
}

void DisplayObject::setCacheAsBitmap(bool on) {
    if (on == cacheAsBitmap_) return;
    cacheAsBitmap_ = on;
    touch();
}

void DisplayObject::setScale9Grid(std::optional<RectF> g) {
    scale9Grid_ = g;
    touch();
}

// --- coordinates ---

Affine DisplayObject::concatenatedMatrix() const {
    Affine m = matrix();
    // Each parent's matrix goes on the left and so applies after the child's: a child at x 10 in a
    // parent at x 100 with scale 2 lands at 120.
    for (const DisplayObject* p = parent_; p; p = p->parent_)
        m = p->matrix() * m;
    return m;
}

// Goes up to global space and back down through the target's inverse, so neither object has to
// contain the other. A null target means global coordinates.
Affine DisplayObject::transformTo(const DisplayObject* target) const {
    Affine toGlobal = concatenatedMatrix();
    if (!target) return toGlobal;
    return target->concatenatedMatrix().inverted() * toGlobal;
}

RectF DisplayObject::localBounds(bool includeStrokes) const {
    // One cache slot with strokes and one without. A moved child raises this object's
    // contentVersion_ through touchAncestors, which makes both slots stale.
    int slot = includeStrokes ? 1 : 0;
    // A mask's placement is not part of the version, so masked bounds are not kept.
    if (!mask_ && boundsVersion_[slot] == contentVersion_) return bounds_[slot];
    RectF r = contentBounds(includeStrokes);
    if (isContainer_) {
        for (auto& c : static_cast<const DisplayObjectContainer*>(this)->children()) {
            // Bounds count every child, shown or not, except masks.
            if (c->isMask()) continue;
            r = r.united(c->matrix().mapRect(c->localBounds(includeStrokes)));
        }
    }
    if (mask_) {
        // The mask may sit elsewhere in the tree, so its bounds travel through global space into
        // this object's own.
        Affine toLocal = concatenatedMatrix().inverted() * mask_->concatenatedMatrix();
        r = r.intersected(toLocal.mapRect(mask_->localBounds(includeStrokes)));
    }
    bounds_[slot] = r;
    // This is also stored for masked objects, though not read while the mask is set. Removing the
    // mask calls touch, so the clipped rectangle cannot match afterwards.
    boundsVersion_[slot] = contentVersion_;
    return r;
}

RectF DisplayObject::getBounds(const DisplayObject* target) const {
    RectF b = localBounds(true);
    // An object without area still has a place: its origin, mapped to the target, with zero size.
    // An empty one at (30, 40) gives (30, 40, 0, 0) in its parent.
    if (b.isEmpty()) {
        PointF o = transformTo(target).apply({0, 0});
        return {o.x, o.y, 0, 0};
    }
    return transformTo(target).mapRect(b);
}

RectF DisplayObject::getRect(const DisplayObject* target) const {
    RectF b = localBounds(false);
    if (b.isEmpty()) {
        PointF o = transformTo(target).apply({0, 0});
        return {o.x, o.y, 0, 0};
    }
    return transformTo(target).mapRect(b);
}

PointF DisplayObject::localToGlobal(PointF p) const {
    return concatenatedMatrix().apply(p);
}
PointF DisplayObject::globalToLocal(PointF p) const {
    return concatenatedMatrix().inverted().apply(p);
}

bool DisplayObject::hitTestContent(PointF local, bool shapeFlag) const {
    return contentBounds(true).contains(local.x, local.y);
}

bool DisplayObject::hitTestLocal(PointF local, bool shapeFlag) const {
    // A point outside the mask misses the whole subtree. The mask is tested by shape even when the
    // caller asked for boxes.
    if (mask_) {
        PointF g = concatenatedMatrix().apply(local);
        if (!mask_->hitTestLocal(mask_->globalToLocal(g), true)) return false;
    }
    if (hitTestContent(local, shapeFlag)) return true;
    if (isContainer_) {
        auto& kids = static_cast<const DisplayObjectContainer*>(this)->children();
        // Goes from the topmost child down and stops at the first hit. Hidden children are skipped
        // in shape mode but count otherwise.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            auto& c = *it;
            if (c->isMask() || (shapeFlag && !c->visible())) continue;
            if (c->hitTestLocal(c->matrix().inverted().apply(local), shapeFlag)) return true;
        }
    }
    return false;
}

bool DisplayObject::hitTestPoint(double gx, double gy, bool shapeFlag) const {
    if (!shapeFlag) {
        RectF b = getBounds(nullptr);
        // The edges belong to the box: with bounds from 0 to 100, a point at 100 still hits. An
        // object without area is never hit.
        return !b.isEmpty() && gx >= b.x && gx <= b.right() && gy >= b.y && gy <= b.bottom();
    }
    return hitTestLocal(globalToLocal({gx, gy}), true);
}

// Compares the global bounding boxes, so two round shapes can hit at their corners without
// touching.
bool DisplayObject::hitTestObject(const DisplayObject& other) const {
    return getBounds(nullptr).intersects(other.getBounds(nullptr));
}

double DisplayObject::mouseX() const {
    // Off stage, the pointer of the primary stage is used; without any stage the result is 0.
    Stage* s = stage_ ? stage_ : Stage::primary();
    return s ? globalToLocal(s->pointer()).x : 0;
}
double DisplayObject::mouseY() const {
    Stage* s = stage_ ? stage_ : Stage::primary();
    return s ? globalToLocal(s->pointer()).y : 0;
}

// --- reflection ---

Value DisplayObject::parentValue() const {
    return parent_ ? Value(parent_->shared_from_this()) : Value(nullptr);
}
Value DisplayObject::stageValue() const {
    return stage_ ? Value(stage_->shared_from_this()) : Value(nullptr);
}
Value DisplayObject::rootValue() const {
    return Value(const_cast<DisplayObject*>(root())->shared_from_this());
}
// Hands out clones, so editing a returned filter has no effect until the list is assigned back.
Value DisplayObject::filtersValue() const {
    ValueArray out;
    for (auto& f : filters_)
        out.push_back(Value(f->clone()));
    return Value::array(std::move(out));
}
void DisplayObject::setFiltersValue(Value v) {
    std::vector<FilterPtr> list;
    // A value that is not an array leaves the list empty, which clears the filters. Items that are
    // not filters are skipped.
    if (auto a = v.arrayValue())
        for (auto& item : *a)
            if (auto f = item.as<BitmapFilter>()) list.push_back(f);
    setFilters(std::move(list));
}
Value DisplayObject::maskValue() const {
    return mask_ ? Value(mask_) : Value(nullptr);
}
void DisplayObject::setMaskValue(Value v) {
    setMask(v.as<DisplayObject>());
}
Value DisplayObject::scale9GridValue() const {
    return scale9Grid_ ? rectToValue(*scale9Grid_) : Value(nullptr);
}
void DisplayObject::setScale9GridValue(Value v) {
    if (v.isNullish())
        setScale9Grid(std::nullopt);
    else
        setScale9Grid(rectFromValue(v));
}
Value DisplayObject::getBoundsValue(Value target) const {
    return rectToValue(getBounds(target.as<DisplayObject>().get()));
}
Value DisplayObject::getRectValue(Value target) const {
    return rectToValue(getRect(target.as<DisplayObject>().get()));
}
Value DisplayObject::localToGlobalValue(Value p) const {
    return pointToValue(localToGlobal(pointFromValue(p)));
}
Value DisplayObject::globalToLocalValue(Value p) const {
    return pointToValue(globalToLocal(pointFromValue(p)));
}
bool DisplayObject::hitTestObjectValue(Value other) const {
    auto o = other.as<DisplayObject>();
    return o && hitTestObject(*o);
}
// Builds a new map on each read, so replacing its matrix entry does not move the object.
Value DisplayObject::transformValue() const {
    Value t = Value::map();
    t.set("matrix", matrixToValue(matrix()));
    return t;
}
Value DisplayObject::matrixValue() const {
    return matrixToValue(matrix());
}
void DisplayObject::setTransformValue(Value v) {
    setMatrix(matrixFromValue(v));
}

// Both transform and matrix are written through setTransformValue, and so through the
// decomposition in setMatrix.
VORNA_DEFINE_CLASS(DisplayObject, "vorna.display.DisplayObject") {
    cls.accessor("x", &DisplayObject::x, &DisplayObject::setX)
        .accessor("y", &DisplayObject::y, &DisplayObject::setY)
        .accessor("scaleX", &DisplayObject::scaleX, &DisplayObject::setScaleX)
        .accessor("scaleY", &DisplayObject::scaleY, &DisplayObject::setScaleY)
        .accessor("rotation", &DisplayObject::rotation, &DisplayObject::setRotation)
        .accessor("alpha", &DisplayObject::alpha, &DisplayObject::setAlpha)
        .accessor("visible", &DisplayObject::visible, &DisplayObject::setVisible)
        .accessor("name", &DisplayObject::nameValue, &DisplayObject::setName)
        .accessor("width", &DisplayObject::width, &DisplayObject::setWidth)
        .accessor("height", &DisplayObject::height, &DisplayObject::setHeight)
        .accessor("mouseX", &DisplayObject::mouseX)
        .accessor("mouseY", &DisplayObject::mouseY)
        .accessor("parent", &DisplayObject::parentValue)
        .accessor("stage", &DisplayObject::stageValue)
        .accessor("root", &DisplayObject::rootValue)
        .accessor("filters", &DisplayObject::filtersValue, &DisplayObject::setFiltersValue)
        .accessor("mask", &DisplayObject::maskValue, &DisplayObject::setMaskValue)
        .accessor("cacheAsBitmap", &DisplayObject::cacheAsBitmap, &DisplayObject::setCacheAsBitmap)
        .accessor("scale9Grid", &DisplayObject::scale9GridValue, &DisplayObject::setScale9GridValue)
        .accessor("transform", &DisplayObject::transformValue, &DisplayObject::setTransformValue)
        .accessor("matrix", &DisplayObject::matrixValue, &DisplayObject::setTransformValue)
        .method("getBounds", &DisplayObject::getBoundsValue)
        .method("getRect", &DisplayObject::getRectValue)
        .method("localToGlobal", &DisplayObject::localToGlobalValue)
        .method("globalToLocal", &DisplayObject::globalToLocalValue)
        .method("hitTestPoint", &DisplayObject::hitTestPoint)
        .method("hitTestObject", &DisplayObject::hitTestObjectValue);
}

} // namespace rt
