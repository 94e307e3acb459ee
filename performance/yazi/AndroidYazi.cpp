/*
 * Finds the text fields below the game viewport and raises those drawn too small to read. Being
 * put on a stage starts the watch: fields already there and fields added later pass through
 * collect(), which remembers them weakly and raises them at once. At the end of each frame
 * refresh() raises the remembered ones again, since the game may have reset them. watched_ is the
 * stage being watched and is null while the module is off the stage, when nothing is raised.
 */
#include "performance/yazi/AndroidYazi.h"

#include "performance/yazi/readable_text.h"

#include "runtime/display/stage.h"
#include "runtime/platform/runtime_facts.h"
#include "runtime/text/text_format.h"

#include <cmath>
#include <limits>

namespace yazi {

AndroidYazi::AndroidYazi() {
    // The target check keeps an event aimed at another object from starting or stopping the watch.
    ownListeners_ += addEventListener(rt::Event::ADDED_TO_STAGE, [this](rt::Event& e) {
        if (e.target() == this) start();
    });
    ownListeners_ += addEventListener(rt::Event::REMOVED_FROM_STAGE, [this](rt::Event& e) {
        if (e.target() == this) stop();
    });
    ownListeners_ += addEventListener(rt::Event::EXIT_FRAME, [this](rt::Event&) { refresh(); });
}

AndroidYazi::~AndroidYazi() = default;

void AndroidYazi::start() {
    rt::Stage* st = stage();
    if (!st || st == watched_) return;
    stop();
    watched_ = st;
    stageListeners_ += st->addEventListener(
        rt::Event::ADDED, [this](rt::Event& e) {
            if (auto* o = dynamic_cast<rt::DisplayObject*>(e.target())) collect(*o);
        },
        true);
    // Whatever the game put up before this module was loaded.
    for (const auto& child : st->children())
        if (child->name() == VIEWPORT_NAME) collect(*child);
}

// fields_ is kept: refresh() does nothing while watched_ is null, and a later start() finds the
// fields still known.
void AndroidYazi::stop() {
    stageListeners_.clear();
    watched_ = nullptr;
}

// Climbs to the stage's direct child. A detached object ends at a root without a parent and fails.
// Callers check watched_ first, because a null watched_ would match such a root.
bool AndroidYazi::insideViewport(const rt::DisplayObject& object) const {
    const rt::DisplayObject* top = &object;
    while (top->parent() && top->parent() != watched_) top = top->parent();
    return top->parent() == watched_ && top->name() == VIEWPORT_NAME;
}

void AndroidYazi::collect(rt::DisplayObject& object) {
    if (!watched_ || !insideViewport(object)) return;
    // A subtree built off the stage arrives as one object, so all of it is walked, with a list in
    // place of recursion.
    std::vector<rt::DisplayObject*> open{&object};
    while (!open.empty()) {
        rt::DisplayObject* o = open.back();
        open.pop_back();
        if (auto* field = dynamic_cast<rt::TextField*>(o)) {
            // Adding a field again just renews its entry, also when a new field has the address of
            // a dead one.
            fields_[field] = field->self<rt::TextField>();
            raise(*field);
        } else if (o->isContainer()) {
            for (const auto& child : static_cast<rt::DisplayObjectContainer*>(o)->children()) open.push_back(child.get());
        }
    }
}

int AndroidYazi::refresh() {
    if (!watched_) return 0;
    int raised = 0;
    for (auto it = fields_.begin(); it != fields_.end();) {
        auto field = it->second.lock();
        if (!field) {
            it = fields_.erase(it);
            continue;
        }
        ++it;
        raised += raise(*field);
    }
    return raised;
}

// The box a field's text may fill, in the field's units: a fixed field's own box, and in
// any case no further right or down than what it is drawn with (its panel, its siblings).
AndroidYazi::Room AndroidYazi::roomOf(const rt::TextField& field) {
    // An open side stays infinite and so sets no limit in sizeWithRoom().
    constexpr double OPEN = std::numeric_limits<double>::infinity();
    double width = field.autoSize() == "none" ? field.fieldWidth() : OPEN;
    double height = field.autoSize() == "none" ? field.fieldHeight() : OPEN;
    rt::DisplayObjectContainer* parent = field.parent();
    if (!parent || field.scaleX() <= 0 || field.scaleY() <= 0) return {width, height};
    rt::RectF around = parent->contentBounds(true);
    // The field itself is left out, or its present size would limit its growth.
    for (const auto& sibling : parent->children())
        if (sibling.get() != &field && sibling->visible()) around = around.united(sibling->getBounds(parent));
    if (around.isEmpty()) return {width, height};
    // On a panel 200 wide, a field at x 12 with scale 1 has 188 left.
    width = std::min(width, (around.right() - field.x()) / field.scaleX());
    height = std::min(height, (around.bottom() - field.y()) / field.scaleY());
    return {std::max(0.0, width), std::max(0.0, height)};
}

// Only fields whose text has one size: mixed sizes are the game's own emphasis.
bool AndroidYazi::raise(rt::TextField& field) {
    // By its parents: a field is announced before it counts as being on the stage.
    if (!watched_ || !insideViewport(field)) return false;
    const auto& runs = field.engine().runs();
    const double defaultSize = field.engine().defaultFormat().size;
    double textSize = runs.empty() ? defaultSize : runs.front().format.size;
    for (const auto& run : runs)
        if (run.end > run.begin && run.format.size != textSize) return false;
    const double smallest = std::min(textSize, defaultSize);
    // The length of one unit on the screen, all parent scales included and whatever the rotation.
    // Scales of 1.2 and 0.5 give 0.6; with a minimum of 16 pixels that asks for 26.67, raised to
    // 27.
    const rt::PointF a = field.localToGlobal({0, 0}), b = field.localToGlobal({0, 1});
    const double scale = std::hypot(b.x - a.x, b.y - a.y);
    const double minPixels = readablePixels(rt::RuntimeFacts::instance().screenDpi());
    double wanted = readableSize(smallest, scale, minPixels);
    if (wanted <= smallest) return false;
    if (field.length() > 0) {
        // The text was measured at textSize, so growth is reckoned from there. With text at 14, a
        // default of 10 and 13.5 wanted, this yields 14 and only the default is raised.
        const Room room = roomOf(field);
        wanted = sizeWithRoom(textSize, std::max(wanted, textSize), field.textWidth(), field.textHeight(), room.width,
                              room.height, field.wordWrap());
    }
    // Without room the size comes back unchanged, and the field is not counted as raised.
    if (wanted <= smallest) return false;
    rt::TextFormat format;
    format.size = wanted;
    // Text already there and text set later take their sizes from different formats, so each is
    // raised separately.
    if (textSize < wanted && field.length() > 0) field.setTextFormat(format);
    if (defaultSize < wanted) {
        auto def = field.defaultTextFormat();
        def->size = wanted;
        field.setDefaultTextFormat(def);
    }
    return true;
}

// The name must match the one given in module_document.cpp.
VORNA_DEFINE_CLASS(AndroidYazi, "AndroidYazi") {
    cls.constructor<>();
}

} // namespace yazi
