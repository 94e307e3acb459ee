/*
 * Redraws two kinds of host text through overlay fields and fits event windows into the screen.
 * onDisplayChange and onClick register windows and start the timers, whose ticks do the label
 * drawing and the fitting, while updateBossClock works directly when called. Host elements are
 * held weakly and overlays strongly, so an element the game discards is not kept alive here. A
 * replaced host field is only hidden; giveClockBack and giveLabelsBack restore it and remove its
 * overlay, and dispose relies on both.
 */
#include "performance/hud_fixes.h"

#include "performance/AndroidCityHud.h"
#include "performance/host_lookup.h"
#include "performance/host_names.h"
#include "performance/hud_rules.h"

#include "runtime/loop/event_loop.h"
#include "runtime/text/text_field.h"
#include "runtime/text/text_format.h"

#include <cmath>

namespace performance {

namespace {
// A text field laid over `native`, with its transformation and size.
std::shared_ptr<rt::TextField> overlayFor(rt::TextField& native, double size, uint32_t color, bool bold,
                                          rt::TextAlign align) {
    auto field = rt::TextField::create();
    field->setMatrix(native.matrix());
    field->setWidth(native.fieldWidth());
    field->setHeight(native.fieldHeight());
    auto f = rt::TextFormat::create();
    f->font = "_sans";
    f->size = size;
    f->color = color;
    f->bold = bold;
    f->align = align;
    field->setDefaultTextFormat(f);
    field->setEmbedFonts(false);
    field->setSelectable(false);
    field->setMouseEnabled(false);
    // Same parent and one index higher: the copied matrix stays valid there and the overlay draws
    // directly above the native field. A field without a parent gives an unattached overlay.
    if (auto* parent = native.parent()) parent->addChildAt(field, parent->getChildIndex(native.sharedSelf()) + 1);
    return field;
}

// The format of the first character, or the default format of an empty field.
rt::TextFormatPtr firstFormat(const rt::TextField& field) {
    return field.length() > 0 ? field.getTextFormat(0, 1) : field.defaultTextFormat();
}

void removeFromParent(const std::shared_ptr<rt::TextField>& field) {
    if (field && field->parent()) field->parent()->removeChild(field);
}
} // namespace

// Neither timer is started here: onDisplayChange starts the mount refresh, scheduleEventFit the
// window fitting.
HudFixes::HudFixes(AndroidCityHud& hud) : hud_(hud) {
    mountRefresh_ = rt::Timer::create(MOUNT_REFRESH_MS);
    mountRefresh_->addEventListener(rt::TimerEvent::TIMER, [this](rt::Event&) { refreshMountLabels(); });
    eventWindowRefresh_ = rt::Timer::create(EVENT_FIT_MS, EVENT_FIT_REPEATS);
    eventWindowRefresh_->addEventListener(rt::TimerEvent::TIMER, [this](rt::Event&) { fitEventWindows(); });
}

// The listeners capture this, so they are removed before the object is gone.
HudFixes::~HudFixes() {
    dispose();
    mountRefresh_->removeAllEventListeners();
    eventWindowRefresh_->removeAllEventListeners();
}

// The timers stop first, then the host's fields are given back. A second call finds nothing left
// to undo.
void HudFixes::dispose() {
    mountRefresh_->stop();
    eventWindowRefresh_->stop();
    giveClockBack();
    giveLabelsBack();
    eventWindows_.clear();
}

// Outside the outskirts the clock is given back. Inside them, missing boss data ends the update
// early and leaves an existing overlay as it is.
void HudFixes::updateBossClock() {
    const rt::DefinitionSpace& domain = hud_.domain();
    rt::Value scenes = hostStatic(domain, names::SCENE_MANAGER);
    if ((!scenes.isObject() && !scenes.isMap()) || scenes.get("currentType").toString() != names::scene::OUTER_CITY) {
        giveClockBack();
        return;
    }
    rt::Value manager = hostStatic(domain, names::OUTER_CITY_MANAGER);
    if (!manager.isObject() && !manager.isMap()) return;
    rt::Value model = manager.get("model");
    if (!model.isObject() && !model.isMap()) return;
    rt::Value boss = model.get("bossInfo");
    if (!boss.isObject() && !boss.isMap()) return;
    auto native = nativeBossClock_.lock();
    // The found field is reused while it is on a stage; after that the current scene is searched
    // again, first for the panel by class name, then for the text field by style among its direct
    // children.
    if (!native || !native->stage()) {
        // Comes before the new search, so that the old field has its visibility back and the old
        // overlay is gone before nativeBossClockWasVisible_ is overwritten.
        giveClockBack();
        auto scene = scenes.get("currentScene").as<rt::DisplayObjectContainer>();
        if (!scene) return;
        for (const auto& child : scene->children()) {
            if (classNameOf(*child) != names::BOSS_PANEL_CLASS) continue;
            auto panel = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(child);
            if (!panel) break;
            for (const auto& inner : panel->children())
                if (auto field = std::dynamic_pointer_cast<rt::TextField>(inner); field && styleOf(*field) == names::BOSS_TIME_STYLE) {
                    native = field;
                    break;
                }
            break;
        }
        if (!native) return;
        // Has to be read before the field is hidden below, since giveClockBack restores this
        // value.
        nativeBossClockWasVisible_ = native->visible();
        auto format = firstFormat(*native);
        displayBossClock_ = overlayFor(*native, format && format->size ? *format->size : 16, 0x00FFFF, false,
                                       rt::TextAlign::Left);
        nativeBossClock_ = native;
    }
    // Repeated at each update, so a field the game has shown again does not appear under the
    // overlay.
    native->setVisible(false);
    const std::string text = bossClockText(boss.get("leftBossTime").toNumber());
    if (displayBossClock_->text() != text) displayBossClock_->setText(text);
}

// Does nothing when no clock was taken, and skips the native field when the game has already
// discarded it.
void HudFixes::giveClockBack() {
    if (auto native = nativeBossClock_.lock()) native->setVisible(nativeBossClockWasVisible_);
    removeFromParent(displayBossClock_);
    displayBossClock_.reset();
    nativeBossClock_.reset();
}

// A market window is an event window at any time; another frame becomes one only when added before
// openingEventUntil_. A mounts frame passes on to the frame check as well, so it can be both.
void HudFixes::onDisplayChange(rt::DisplayObject& object, bool added) {
    const std::string className = classNameOf(object);
    if (className == names::MARKET_WINDOW_CLASS) {
        if (added) {
            eventWindows_[&object] = object.sharedSelf();
            scheduleEventFit();
        } else {
            eventWindows_.erase(&object);
        }
        return;
    }
    const bool mounts = styleOf(object) == names::MOUNTS_STYLE || className.find(names::MOUNTS_CLASS_PART) != std::string::npos;
    if (mounts) {
        if (added && mountFrame_.lock().get() != &object) {
            // Must precede the two lines below: it stops the refresh timer and clears mountFrame_,
            // which would undo them.
            giveLabelsBack();
            mountFrame_ = object.sharedSelf();
            mountRefresh_->start();
        } else if (!added && mountFrame_.lock().get() == &object) {
            giveLabelsBack();
        }
    }
    rt::ClassInfo* frame = hud_.domain().findClass(names::FRAME);
    if (!frame || !object.is(frame->name())) return;
    if (added && rt::EventLoop::instance().now() < openingEventUntil_) {
        eventWindows_[&object] = object.sharedSelf();
        scheduleEventFit();
    } else if (!added) {
        eventWindows_.erase(&object);
    }
}

// An entry whose window has died does not count, even while it is still in the map.
bool HudFixes::isEventWindow(const rt::DisplayObject* o) const {
    auto it = eventWindows_.find(o);
    return it != eventWindows_.end() && !it->second.expired();
}

// Each click first ends the opening period, and only one inside the top tool bar or a known event
// window begins a new one. A click at 1000 ms on the bar therefore admits frames added before
// 16000 ms.
void HudFixes::onClick(rt::Event& e) {
    openingEventUntil_ = 0;
    for (auto* o = dynamic_cast<rt::DisplayObject*>(e.target()); o && o != &hud_.gameStage(); o = o->parent()) {
        if (classNameOf(*o) == names::TOP_TOOLS_BAR_CLASS || isEventWindow(o)) {
            openingEventUntil_ = rt::EventLoop::instance().now() + OPENING_MS;
            scheduleEventFit();
            return;
        }
    }
}

void HudFixes::scheduleEventFit() {
    // Resetting first gives each request a full run of ticks: 16 times 240 ms, about 3.8 seconds,
    // in which a window may still change its size.
    eventWindowRefresh_->reset();
    eventWindowRefresh_->start();
}

// Drops dead entries and collects the living windows as strong pointers before fitting them, so a
// change of eventWindows_ during a fit cannot disturb the loop.
void HudFixes::fitEventWindows() {
    const rt::Stage& stage = hud_.gameStage();
    const rt::RectF area = eventWindowArea(stage.stageWidth(), stage.stageHeight());
    if (area.width <= 0 || area.height <= 0) return;
    std::vector<std::shared_ptr<rt::DisplayObject>> windows;
    for (auto it = eventWindows_.begin(); it != eventWindows_.end();) {
        if (auto w = it->second.lock()) {
            windows.push_back(std::move(w));
            ++it;
        } else {
            it = eventWindows_.erase(it);
        }
    }
    for (auto& window : windows) {
        rt::DisplayObjectPtr element = window;
        if (classNameOf(*window) == names::MARKET_WINDOW_CLASS) {
            auto c = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(window);
            // The last child of the market window is the part to fit. With fewer than two children
            // there is nothing to tell apart from the wrapper, so it is left alone.
            element = c && c->numChildren() >= 2 ? c->getChildAt(c->numChildren() - 1) : nullptr;
        }
        if (element) fitOne(*element);
    }
}

// Measures, shrinks if needed, measures again and then moves. The factor is capped at 1, so
// repeated ticks never enlarge a window.
void HudFixes::fitOne(rt::DisplayObject& window) {
    if (!drawn(&window)) return;
    const rt::Stage& stage = hud_.gameStage();
    const double W = stage.stageWidth(), H = stage.stageHeight();
    const rt::RectF area = eventWindowArea(W, H);
    // Prefers the window's own viewRectangle, converted to stage pixels, over its drawn bounds,
    // and adds a visible close button, which may stick out of that rectangle.
    auto bounds = [&] {
        rt::RectF b;
        rt::Value view = window.has("viewRectangle") ? window.get("viewRectangle") : rt::Value();
        if (view.isObject() || view.isMap()) {
            const double x = view.get("x").toNumber(), y = view.get("y").toNumber();
            const double w = view.get("width").toNumber(), h = view.get("height").toNumber();
            if (w > 0 && h > 0) {
                const rt::PointF a = window.localToGlobal({x, y}), c = window.localToGlobal({x + w, y + h});
                // Minimum and absolute value keep the rectangle valid when the window is mirrored
                // and its corners change sides.
                b = {std::min(a.x, c.x), std::min(a.y, c.y), std::abs(c.x - a.x), std::abs(c.y - a.y)};
            }
        }
        if (b.isEmpty()) b = stageBounds(window);
        auto close = window.has("closeButton") ? displayMember(rt::Value(rt::ObjectPtr(window.sharedSelf())), "closeButton") : nullptr;
        if (close && close->visible() && close->stage()) b = b.united(stageBounds(*close));
        return b;
    };
    rt::RectF b = bounds();
    if (b.isEmpty()) return;
    const double factor = std::min({1.0, area.width / b.width, area.height / b.height});
    if (factor < 1) {
        window.setScaleX(window.scaleX() * factor);
        window.setScaleY(window.scaleY() * factor);
        // Scaling works from the window's origin and so moves its edges too; the shift needs the
        // new bounds.
        b = bounds();
    }
    rt::PointF d = shiftInto(b, area);
    const rt::RectF plain = stageBounds(window);
    if (!plain.isEmpty()) {
        // Limits the shift so that everything the window draws stays on the stage, if it can fit
        // there. Drawn from 0 to 1080 on a 1080 high stage, a wanted shift of 18 becomes min(18,
        // 0) = 0. The outer max lets the top edge win, as it does the left edge below.
        if (plain.height <= H) d.y = std::max(std::min(d.y, H - plain.bottom()), -plain.y);
        if (plain.width <= W) d.x = std::max(std::min(d.x, W - plain.right()), -plain.x);
    }
    // Without this threshold a window already in place would ask for a new layout at each tick.
    if (std::abs(d.x) < 0.5 && std::abs(d.y) < 0.5) return;
    rt::DisplayObjectContainer* parent = window.parent();
    if (!parent) return;
    // The difference of two converted points turns a stage shift into parent units: under a parent
    // scaled by 0.5, 10 pixels become 20 units.
    const rt::PointF a = parent->globalToLocal({0, 0}), c = parent->globalToLocal({d.x, d.y});
    window.setX(window.x() + c.x - a.x);
    window.setY(window.y() + c.y - a.y);
    // What the window covers now decides which buttons stay visible.
    hud_.requestLayout();
}

void HudFixes::refreshMountLabels() {
    auto frame = mountFrame_.lock();
    if (!frame || !frame->stage()) {
        giveLabelsBack();
        return;
    }
    if (auto c = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(frame)) walkMounts(*c);
}

void HudFixes::walkMounts(rt::DisplayObjectContainer& container) {
    // A copy, because overlayFor inserts labels into this same container during the walk.
    const auto children = container.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto field = std::dynamic_pointer_cast<rt::TextField>(*it);
        if (!field) {
            auto inner = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(*it);
            if (inner && inner->visible()) walkMounts(*inner);
            continue;
        }
        auto known = mountLabels_.find(field.get());
        const bool replaced = known != mountLabels_.end() && !known->second.first.expired();
        // A field already replaced is invisible by our own doing and must still be refreshed.
        // Otherwise fields the game hides are skipped, and so are our own labels, whose "12 / 100"
        // is not to be replaced again.
        if (!replaced && (!field->visible() || field->name() == MOUNT_LABEL_NAME)) continue;
        const auto text = mountLabelText(field->text());
        if (!text) continue;
        std::shared_ptr<rt::TextField> label = replaced ? known->second.second : nullptr;
        if (!label) {
            auto format = firstFormat(*field);
            label = overlayFor(*field, format && format->size ? *format->size : 14,
                               format && format->color ? *format->color : 0xFFFFFF, format && format->bold && *format->bold,
                               format && format->align ? *format->align : rt::TextAlign::Left);
            label->setName(MOUNT_LABEL_NAME);
            mountLabels_[field.get()] = {field, label};
        }
        field->setVisible(false);
        if (label->text() != *text) label->setText(*text);
    }
}

void HudFixes::giveLabelsBack() {
    mountRefresh_->stop();
    for (auto& [key, pair] : mountLabels_) {
        // Visible without a remembered state, since walkMounts takes over only fields that were
        // visible.
        if (auto field = pair.first.lock()) field->setVisible(true);
        removeFromParent(pair.second);
    }
    mountLabels_.clear();
    mountFrame_.reset();
}

} // namespace performance
