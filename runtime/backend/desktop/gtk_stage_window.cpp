/*
 * Shows a stage in a GTK window and turns GTK's signals into calls on that stage. Each frame tick
 * compares the kept picture with the stage's size and render version and queues a draw when they
 * differ; onDraw then renders into the picture and paints it to the window. Pointer coordinates
 * are divided by scale_ on the way in and overlay rectangles multiplied by it on the way out, so
 * the stage works in its own pixels. Handlers are connected with a bare this pointer, so the
 * destructor has to disconnect them before it releases the widgets.
 */
#include "runtime/backend/desktop/gtk_stage_window.h"

#include "runtime/backend/desktop/key_codes.h"
#include "runtime/io/files.h"
#include "runtime/loop/event_loop.h"
#include "runtime/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace rt {

namespace {

PointerModifiers modifiersOf(guint state) {
    PointerModifiers m;
    m.ctrl = state & GDK_CONTROL_MASK;
    m.alt = state & GDK_MOD1_MASK;
    m.shift = state & GDK_SHIFT_MASK;
    return m;
}

// Modifier keys change the state only after their own event.
PointerModifiers modifiersOf(const GdkEventKey* e) {
    PointerModifiers m = modifiersOf(e->state);
    bool down = e->type == GDK_KEY_PRESS;
    // The key's own flag is overridden: a Shift release arrives with the shift bit still set, and
    // down being false clears it here.
    switch (e->keyval) {
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R:
        m.ctrl = down;
        break;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R:
        m.alt = down;
        break;
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R:
        m.shift = down;
        break;
    default:
        break;
    }
    return m;
}

// Returns string literals, so the pointer stays valid for the caller. A stage cursor not listed
// here falls back to "default".
const char* gdkCursorName(const std::string& stageCursor) {
    if (stageCursor == "hand" || stageCursor == "button") return "pointer";
    if (stageCursor == "ibeam") return "text";
    return "default";
}

// The cursor of the innermost object under the pointer that asks for one. Walked here
// rather than through Stage::cursor(), which asks the stage itself again when the
// pointer is over the bare stage.
std::string cursorOver(const Stage& stage) {
    auto target = stage.hitTarget(stage.pointer());
    // An object that answers "arrow" does not end the search; its parents are asked next. The walk
    // stops below the stage.
    for (const DisplayObject* d = target.get(); d && d != &stage; d = d->parent())
        if (d->isInteractive()) {
            auto c = static_cast<const InteractiveObject*>(d)->cursor();
            if (c != "arrow") return c;
        }
    return "arrow";
}

// The installed icon: share/icons beside the installation directory (share/vorna), else
// the icon theme's entry of the same name.
void setInstalledIcon(GtkWindow* window) {
    // With an installation in /usr/share/vorna this gives
    // /usr/share/icons/hicolor/256x256/apps/vorna.png.
    const std::filesystem::path icon =
        AppDirectories::instance().install().parent_path() / "icons" / "hicolor" / "256x256" / "apps" / "vorna.png";
    // With the error code, a path that cannot be examined counts as no file instead of throwing.
    std::error_code ec;
    if (std::filesystem::is_regular_file(icon, ec) && gtk_window_set_icon_from_file(window, icon.c_str(), nullptr))
        return;
    gtk_window_set_icon_name(window, "vorna");
}

} // namespace

GtkStageWindow::GtkStageWindow(std::shared_ptr<Stage> stage, int areaWidth, int areaHeight,
                               const std::string& title)
    : stage_(std::move(stage)), areaWidth_(areaWidth), areaHeight_(areaHeight), lastWidth_(areaWidth),
      lastHeight_(areaHeight) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // GTK holds its own reference to a toplevel window. This one keeps window_ valid until the
    // destructor drops it, even after the widget is destroyed.
    g_object_ref_sink(window_);
    gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window_), areaWidth, areaHeight);
    setInstalledIcon(GTK_WINDOW(window_));
    setMinimumArea(areaWidth, areaHeight);

    overlay_ = gtk_overlay_new();
    area_ = gtk_drawing_area_new();
    // A drawing area takes neither focus nor input events by default, so both have to be asked for
    // before keys and pointer reach the handlers.
    gtk_widget_set_can_focus(area_, TRUE);
    gtk_widget_add_events(area_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                     GDK_SCROLL_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK |
                                     GDK_FOCUS_CHANGE_MASK);
    gtk_container_add(GTK_CONTAINER(overlay_), area_);
    gtk_container_add(GTK_CONTAINER(window_), overlay_);

    im_ = gtk_im_multicontext_new();

    g_signal_connect(area_, "draw", G_CALLBACK(onDraw), this);
    g_signal_connect(area_, "size-allocate", G_CALLBACK(onAreaAllocate), this);
    g_signal_connect(area_, "button-press-event", G_CALLBACK(onButton), this);
    g_signal_connect(area_, "button-release-event", G_CALLBACK(onButton), this);
    g_signal_connect(area_, "motion-notify-event", G_CALLBACK(onMotion), this);
    g_signal_connect(area_, "scroll-event", G_CALLBACK(onScroll), this);
    g_signal_connect(area_, "key-press-event", G_CALLBACK(onKey), this);
    g_signal_connect(area_, "key-release-event", G_CALLBACK(onKey), this);
    g_signal_connect(area_, "realize", G_CALLBACK(onRealize), this);
    g_signal_connect(window_, "configure-event", G_CALLBACK(onConfigure), this);
    g_signal_connect(window_, "focus-in-event", G_CALLBACK(onFocus), this);
    g_signal_connect(window_, "focus-out-event", G_CALLBACK(onFocus), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(onDelete), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(onWindowState), this);
    g_signal_connect(overlay_, "get-child-position", G_CALLBACK(onChildPosition), this);
    g_signal_connect(im_, "commit", G_CALLBACK(onCommit), this);

    // Only the children are shown. The window itself stays hidden until activate() or
    // setVisible(true).
    gtk_widget_show(area_);
    gtk_widget_show(overlay_);
    gtk_widget_grab_focus(area_);
    // The first size-allocate comes only once the window is laid out, so the stage gets its size
    // here.
    stage_->resizeWindow(areaWidth, areaHeight);

    frameId_ = EventLoop::instance().addFrameCallback([this] { frameTick(); });
}

std::shared_ptr<GtkStageWindow> GtkStageWindow::simulator(std::shared_ptr<Stage> stage, int screenWidth,
                                                          int screenHeight, const std::string& title) {
    auto win = std::make_shared<GtkStageWindow>(std::move(stage), screenWidth, screenHeight, title);
    win->simulated_ = true;
    // Whole on the computer's screen, with room for the window's frame.
    Rectangle work = win->visibleScreenBounds();
    // A 1080 x 1920 device on a 1920 x 1040 work area gives min(1, 1880 / 1080, 960 / 1920) = 0.5,
    // so the window's inside is 540 x 960.
    if (!work.isEmpty() && screenWidth > 0 && screenHeight > 0)
        win->scale_ = std::min({1.0, (work.width - 40) / screenWidth, (work.height - 80) / screenHeight});
    // Keeps the scale positive even when the work area is smaller than the room set aside for the
    // frame; pointer positions are divided by it.
    win->scale_ = std::max(win->scale_, 0.1);
    const int w = std::max(1, int(std::lround(screenWidth * win->scale_)));
    const int h = std::max(1, int(std::lround(screenHeight * win->scale_)));
    gtk_window_set_default_size(GTK_WINDOW(win->window_), w, h);
    // A window that cannot be resized takes its size from what its contents request, so the area
    // has to request the scaled size.
    gtk_widget_set_size_request(win->area_, w, h);
    gtk_window_set_resizable(GTK_WINDOW(win->window_), FALSE);
    // The constructor set the minimum from the unscaled device size, which could be larger than
    // the scaled window.
    win->setMinimumArea(w, h);
    win->stage_->resizeWindow(screenWidth, screenHeight);
    return win;
}

GtkStageWindow::~GtkStageWindow() {
    if (frameId_) EventLoop::instance().removeFrameCallback(frameId_);
    // Destroying the window can emit signals such as a focus change, so the handlers go first;
    // otherwise they would run on a half-destroyed object.
    g_signal_handlers_disconnect_by_data(im_, this);
    g_signal_handlers_disconnect_by_data(overlay_, this);
    g_signal_handlers_disconnect_by_data(area_, this);
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_im_context_set_client_window(im_, nullptr);
    g_object_unref(im_);
    // Gives back the reference addOverlay() took for each widget still shown. The container's own
    // references go with the window.
    for (auto& [w, r] : overlays_)
        g_object_unref(w);
    gtk_widget_destroy(window_);
    g_object_unref(window_);
}

// --- drawing ---

void GtkStageWindow::frameTick() {
    int w = gtk_widget_get_allocated_width(area_), h = gtk_widget_get_allocated_height(area_);
    if (simulated_) w = areaWidth_, h = areaHeight_;
    // The size counts as well as the version: after a resize the old picture no longer fits, even
    // if the stage has nothing new to draw.
    bool sized = picture_ && cairo_image_surface_get_width(picture_.get()) == w &&
                 cairo_image_surface_get_height(picture_.get()) == h;
    if (!sized || pictureVersion_ != stage_->renderVersion()) gtk_widget_queue_draw(area_);
}

gboolean GtkStageWindow::onDraw(GtkWidget* widget, cairo_t* cr, gpointer p) {
    auto* self = static_cast<GtkStageWindow*>(p);
    int w = std::max(1, gtk_widget_get_allocated_width(widget));
    int h = std::max(1, gtk_widget_get_allocated_height(widget));
    // A simulator draws the device's whole screen and shows it scaled.
    if (self->simulated_) w = self->areaWidth_, h = self->areaHeight_;
    // The picture outlives the draw, so uncovering the window repaints it without rendering the
    // stage again.
    cairo_surface_t* picture = self->picture_.get();
    if (!picture || cairo_image_surface_get_width(picture) != w || cairo_image_surface_get_height(picture) != h) {
        self->picture_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
        picture = self->picture_.get();
        // A new surface is blank, and version 0 marks it as not rendered. This relies on the
        // stage's version being other than 0.
        self->pictureVersion_ = 0;
    }
    if (self->pictureVersion_ != self->stage_->renderVersion()) {
        render::renderStage(*self->stage_, CairoContext(cairo_create(picture)).get());
        cairo_surface_flush(picture);
        // Read after rendering, so a version step made during the render counts as painted and
        // does not queue another draw.
        self->pictureVersion_ = self->stage_->renderVersion();
        ++self->renders_;
    }
    if (self->scale_ != 1) {
        cairo_scale(cr, self->scale_, self->scale_);
        cairo_set_source_surface(cr, picture, 0, 0);
        // The filter belongs to the source pattern, which cairo_set_source_surface() replaces, so
        // it has to be set after that call.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    } else {
        cairo_set_source_surface(cr, picture, 0, 0);
    }
    // Replaces what is in the window instead of blending, so transparent parts of the picture do
    // not let old content through.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    return TRUE;
}

void GtkStageWindow::onAreaAllocate(GtkWidget*, GdkRectangle* a, gpointer p) {
    auto* self = static_cast<GtkStageWindow*>(p);
    if (self->simulated_) return; // the device's screen does not change with the window
    runGuarded(nullptr, [&] { self->stage_->resizeWindow(a->width, a->height); });
}

gboolean GtkStageWindow::onConfigure(GtkWidget*, GdkEventConfigure* e, gpointer p) {
    auto* self = static_cast<GtkStageWindow*>(p);
    // GTK sends this event for moves too; comparing with the last size lets only real size changes
    // out as RESIZE.
    if (e->width != self->lastWidth_ || e->height != self->lastHeight_) {
        self->lastWidth_ = e->width;
        self->lastHeight_ = e->height;
        runGuarded(nullptr, [&] { self->dispatchEvent(std::make_shared<Event>(Event::RESIZE)); });
    }
    // FALSE lets GtkWindow's own handler see the event, which it needs to lay out its contents.
    return FALSE;
}

gboolean GtkStageWindow::onWindowState(GtkWidget*, GdkEventWindowState* e, gpointer p) {
    // Maximising is a change of size for whoever keeps the window's state.
    if (e->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) {
        // The mask says what changed, not the new state, so leaving the maximised state sends a
        // RESIZE as well.
        auto* self = static_cast<GtkStageWindow*>(p);
        runGuarded(nullptr, [&] { self->dispatchEvent(std::make_shared<Event>(Event::RESIZE)); });
    }
    return FALSE;
}

void GtkStageWindow::setMinimumArea(int width, int height) {
    // The game's layout holds down to its design size; a smaller screen still gets a
    // window that fits it.
    Rectangle work = visibleScreenBounds();
    // An empty work area means no monitor was found, and the asked size then stands. On an 800 x
    // 560 work area, 1000 x 600 becomes 800 x 560.
    if (!work.isEmpty()) {
        width = std::min(width, int(work.width));
        height = std::min(height, int(work.height));
    }
    GdkGeometry hints{};
    // The limits are also kept in minWidth_ and minHeight_, because setBounds() has to allow for
    // them itself.
    hints.min_width = minWidth_ = std::max(1, width);
    hints.min_height = minHeight_ = std::max(1, height);
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
}

void GtkStageWindow::onRealize(GtkWidget* widget, gpointer p) {
    auto* self = static_cast<GtkStageWindow*>(p);
    // The input method needs the area's GdkWindow, which does not exist before the widget is
    // realized.
    gtk_im_context_set_client_window(self->im_, gtk_widget_get_window(widget));
}

// --- input ---

gboolean GtkStageWindow::onButton(GtkWidget* widget, GdkEventButton* e, gpointer p) {
    auto* self = static_cast<GtkStageWindow*>(p);
    // Only the primary button is a stage pointer; double-click events repeat a press.
    if (e->button != 1 || (e->type != GDK_BUTTON_PRESS && e->type != GDK_BUTTON_RELEASE)) return FALSE;
    PointerModifiers m = modifiersOf(e->state);
    if (e->type == GDK_BUTTON_PRESS) {
        // An overlay widget may hold the focus; a press on the stage brings the keyboard back to
        // it.
        if (!gtk_widget_has_focus(widget)) gtk_widget_grab_focus(widget);
        // Widget pixels become stage pixels: at scale 0.5 a press at (270, 480) reaches the stage
        // as (540, 960).
        runGuarded(nullptr, [&] { self->stage_->pointerDown(e->x / self->scale_, e->y / self->scale_, m); });
    } else {
        runGuarded(nullptr, [&] { self->stage_->pointerUp(e->x / self->scale_, e->y / self->scale_, m); });
    }
    // Runs after the stage has handled the press or release, as its handlers may have changed what
    // lies under the pointer.
    self->updateCursor();
    return TRUE;
}

gboolean GtkStageWindow::onMotion(GtkWidget*, GdkEventMotion* e, gpointer p) {
    auto* self = static_cast<GtkStageWindow*>(p);
    runGuarded(nullptr, [&] { self->stage_->pointerMove(e->x / self->scale_, e->y / self->scale_, modifiersOf(e->state)); });
    self->updateCursor();
    return TRUE;
}

gboolean GtkStageWindow::onScroll(GtkWidget*, GdkEventScroll* e, gpointer p) {
    auto* self = static_cast<GtkStageWindow*>(p);
    // Positive is up, with 3 per wheel step. GDK's smooth delta_y is positive downwards, hence the
    // sign change: 0.5 gives -1.5, which rounds to -2.
    int delta = 0;
    if (e->direction == GDK_SCROLL_UP)
        delta = 3;
    else if (e->direction == GDK_SCROLL_DOWN)
        delta = -3;
    else if (e->direction == GDK_SCROLL_SMOOTH)
        delta = int(std::lround(-e->delta_y * 3));
    // Sideways scrolling and smooth steps that round to 0, such as a delta_y of 0.1, are left
    // unhandled for GTK to pass on.
    if (delta == 0) return FALSE;
    runGuarded(nullptr, [&] { self->stage_->pointerWheel(e->x / self->scale_, e->y / self->scale_, delta, modifiersOf(e->state)); });
    return TRUE;
}

gboolean GtkStageWindow::onKey(GtkWidget*, GdkEventKey* e, gpointer p) {
    auto* self = static_cast<GtkStageWindow*>(p);
    unsigned code = keyCodeFor(e->keyval);
    unsigned ch = charCodeFor(e->keyval);
    // Uses the key event overload, so a press of Control itself already counts as ctrl down and is
    // kept from the input method below.
    PointerModifiers m = modifiersOf(e);
    // Key events first, then whatever text the input method makes of the key.
    if (e->type == GDK_KEY_PRESS)
        runGuarded(nullptr, [&] { self->stage_->keyDown(code, ch, m); });
    else
        runGuarded(nullptr, [&] { self->stage_->keyUp(code, ch, m); });
    // Control and Alt chords are shortcuts, not text.
    if (!m.ctrl && !m.alt) gtk_im_context_filter_keypress(self->im_, e);
    // Tab stays with the stage instead of moving GTK's focus.
    return TRUE;
}

void GtkStageWindow::onCommit(GtkIMContext*, gchar* text, gpointer p) {
    auto* self = static_cast<GtkStageWindow*>(p);
    std::string s = text ? text : "";
    // Enter, Tab and Backspace reach the stage as keys; only printable text goes on.
    std::string printable;
    // Works on single bytes, yet keeps UTF-8 whole: bytes of multi-byte characters are 0x80 or
    // above, so "é" (0xC3 0xA9) passes while a carriage return (0x0D) is dropped. Without the
    // cast, a signed char would make those bytes negative and lose them.
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) printable += c;
    if (!printable.empty()) runGuarded(nullptr, [&] { self->stage_->textInput(printable); });
}

gboolean GtkStageWindow::onFocus(GtkWidget*, GdkEventFocus* e, gpointer p) {
    auto* self = static_cast<GtkStageWindow*>(p);
    bool in = e->in;
    if (in)
        gtk_im_context_focus_in(self->im_);
    else
        gtk_im_context_focus_out(self->im_);
    runGuarded(nullptr, [&] {
        // The stage is made active before ACTIVATE goes out, so listeners find it in its new
        // state. Losing the focus changes the stage but sends no event from here.
        self->stage_->setActive(in);
        if (in) self->dispatchEvent(std::make_shared<Event>(Event::ACTIVATE));
    });
    // GtkWindow's own focus handling still has to run, as it passes the focus on to the focused
    // child.
    return FALSE;
}

gboolean GtkStageWindow::onDelete(GtkWidget*, GdkEvent*, gpointer) {
    // Closing the window ends the program; the owner tears the window down.
    EventLoop::instance().quit();
    // TRUE stops GTK's default answer, which would destroy the window while this object still uses
    // it.
    return TRUE;
}

void GtkStageWindow::updateCursor() {
    const char* name = gdkCursorName(cursorOver(*stage_));
    // Runs after each pointer motion, so an unchanged name ends it before a cursor is created.
    if (cursorName_ == name) return;
    cursorName_ = name;
    GdkWindow* gw = gtk_widget_get_window(area_);
    if (!gw) return;
    GdkCursor* c = gdk_cursor_new_from_name(gdk_window_get_display(gw), name);
    gdk_window_set_cursor(gw, c);
    // The GdkWindow keeps its own reference to the cursor. A null cursor makes it use its
    // parent's.
    if (c) g_object_unref(c);
}

// --- overlays ---

void GtkStageWindow::addOverlay(GtkWidget* w, const Rectangle& r) {
    // Adding a widget a second time only moves it, so one reference is held per widget, matching
    // the single unref on removal.
    if (overlays_.count(w)) return placeOverlay(w, r);
    g_object_ref(w);
    // Recorded before the widget enters the overlay, so that onChildPosition() finds its rectangle
    // at the first layout.
    overlays_[w] = r;
    gtk_widget_set_halign(w, GTK_ALIGN_START);
    gtk_widget_set_valign(w, GTK_ALIGN_START);
    // The request follows the display scale and never drops below one pixel: at 0.5, 300 x 41
    // becomes 150 x 21.
    gtk_widget_set_size_request(w, std::max(1, int(std::lround(r.width * scale_))),
                                std::max(1, int(std::lround(r.height * scale_))));
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), w);
    gtk_widget_show(w);
}

void GtkStageWindow::placeOverlay(GtkWidget* w, const Rectangle& r) {
    auto it = overlays_.find(w);
    if (it == overlays_.end()) return;
    it->second = r;
    gtk_widget_set_size_request(w, std::max(1, int(std::lround(r.width * scale_))),
                                std::max(1, int(std::lround(r.height * scale_))));
    // A move without a change of size leaves the size request as it was, so the new layout that
    // reads the position has to be asked for.
    gtk_widget_queue_resize(w);
}

void GtkStageWindow::removeOverlay(GtkWidget* w) {
    auto it = overlays_.find(w);
    if (it == overlays_.end()) return;
    // The entry goes first, so a layout during the removal no longer finds it. The reference from
    // addOverlay() is dropped last and keeps the widget valid until then.
    overlays_.erase(it);
    gtk_container_remove(GTK_CONTAINER(overlay_), w);
    g_object_unref(w);
}

gboolean GtkStageWindow::onChildPosition(GtkOverlay*, GtkWidget* child, GdkRectangle* out, gpointer p) {
    auto* self = static_cast<GtkStageWindow*>(p);
    auto it = self->overlays_.find(child);
    // FALSE leaves a child without an entry to GTK's own placement by alignment.
    if (it == self->overlays_.end()) return FALSE;
    const Rectangle& r = it->second;
    const double s = self->scale_;
    out->x = int(std::lround(r.x * s));
    out->y = int(std::lround(r.y * s));
    out->width = std::max(1, int(std::lround(r.width * s)));
    out->height = std::max(1, int(std::lround(r.height * s)));
    return TRUE;
}

// --- the window on the screen ---

Rectangle GtkStageWindow::bounds() const {
    // On the screen this is the outer rectangle with the window manager's frame. Before the window
    // is mapped there is no frame to measure, so GTK's position and inner size are returned.
    GdkWindow* gw = gtk_widget_get_window(window_);
    if (gw && gtk_widget_get_mapped(window_)) {
        GdkRectangle f;
        gdk_window_get_frame_extents(gw, &f);
        return Rectangle(f.x, f.y, f.width, f.height);
    }
    int x = 0, y = 0, w = 0, h = 0;
    gtk_window_get_position(GTK_WINDOW(window_), &x, &y);
    gtk_window_get_size(GTK_WINDOW(window_), &w, &h);
    return Rectangle(x, y, w, h);
}

void GtkStageWindow::setBounds(const Rectangle& r) {
    // The frame stays what the window manager makes it; the inside takes the rest.
    Rectangle outer = bounds();
    int w = 0, h = 0;
    gtk_window_get_size(GTK_WINDOW(window_), &w, &h);
    // An outer size of 1010 x 640 around an inside of 1000 x 600 gives a frame of 10 x 40. For an
    // unmapped window both are 0, since bounds() then returns the inner size.
    double frameW = std::max(0.0, outer.width - w), frameH = std::max(0.0, outer.height - h);
    // Below the least size the window grows about the asked rectangle's middle, so a
    // centred wish stays centred.
    const double w0 = r.width - frameW, h0 = r.height - frameH;
    // With no frame and a minimum of 1000 x 600, asking for 800 x 500 at (200, 100) gives 1000 x
    // 600 at (100, 50): each side moves out by half of what is missing.
    const double inW = std::max<double>(w0, minWidth_), inH = std::max<double>(h0, minHeight_);
    gtk_window_move(GTK_WINDOW(window_), int(std::lround(r.x - (inW - w0) / 2)), int(std::lround(r.y - (inH - h0) / 2)));
    gtk_window_resize(GTK_WINDOW(window_), std::max(1, int(std::lround(inW))), std::max(1, int(std::lround(inH))));
}

Rectangle GtkStageWindow::stageArea() const {
    int w = gtk_widget_get_allocated_width(area_), h = gtk_widget_get_allocated_height(area_);
    // Before the area is realized its allocation means nothing yet, so the size given to the
    // constructor is returned at the origin.
    if (!gtk_widget_get_realized(area_)) return Rectangle(0, 0, areaWidth_, areaHeight_);
    // From the frame's corner: the frame around the window, then the area inside it.
    int ax = 0, ay = 0;
    gtk_widget_translate_coordinates(area_, window_, 0, 0, &ax, &ay);
    double fx = 0, fy = 0;
    GdkWindow* gw = gtk_widget_get_window(window_);
    if (gw && gtk_widget_get_mapped(window_)) {
        GdkRectangle f;
        gdk_window_get_frame_extents(gw, &f);
        int ox = 0, oy = 0;
        gdk_window_get_origin(gw, &ox, &oy);
        // The window's origin less the frame's corner is the thickness of the frame at the left
        // and top: origin (105, 138) and frame (100, 100) give 5 and 38. Unmapped, both stay 0.
        fx = ox - f.x, fy = oy - f.y;
    }
    return Rectangle(fx + ax, fy + ay, w, h);
}

bool GtkStageWindow::activate() {
    // Shows a hidden window before presenting it. The result is true whether or not the window
    // manager grants the focus.
    gtk_widget_show(window_);
    gtk_window_present(GTK_WINDOW(window_));
    return true;
}

bool GtkStageWindow::visible() const {
    return gtk_widget_get_visible(window_);
}

void GtkStageWindow::setVisible(bool v) {
    if (v)
        gtk_widget_show(window_);
    else
        gtk_widget_hide(window_);
}

bool GtkStageWindow::maximize() {
    // This is a request to the window manager. The result says it was made; maximized() follows
    // once the state has changed.
    gtk_window_maximize(GTK_WINDOW(window_));
    return true;
}

bool GtkStageWindow::maximized() const {
    return gtk_window_is_maximized(GTK_WINDOW(window_));
}

GdkMonitor* GtkStageWindow::monitor() const {
    GdkDisplay* d = gtk_widget_get_display(window_);
    // The primary monitor, or the first one where none is marked as primary, whichever one the
    // window is on. Null without monitors, which both callers turn into an empty rectangle.
    GdkMonitor* m = gdk_display_get_primary_monitor(d);
    if (!m && gdk_display_get_n_monitors(d) > 0) m = gdk_display_get_monitor(d, 0);
    return m;
}

Rectangle GtkStageWindow::screenBounds() const {
    GdkMonitor* m = monitor();
    if (!m) return Rectangle(0, 0, 0, 0);
    GdkRectangle g;
    gdk_monitor_get_geometry(m, &g);
    return Rectangle(g.x, g.y, g.width, g.height);
}

Rectangle GtkStageWindow::visibleScreenBounds() const {
    GdkMonitor* m = monitor();
    if (!m) return Rectangle(0, 0, 0, 0);
    GdkRectangle g;
    // The work area leaves out panels and docks, unlike the full geometry in screenBounds().
    // setMinimumArea() and simulator() fit their windows to it.
    gdk_monitor_get_workarea(m, &g);
    return Rectangle(g.x, g.y, g.width, g.height);
}

VORNA_DEFINE_CLASS(GtkStageWindow, "vorna.platform.DesktopWindow") {}

} // namespace rt
