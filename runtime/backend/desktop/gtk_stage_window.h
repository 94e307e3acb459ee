#pragma once
// The desktop window: a GtkWindow whose drawing area shows a stage through the shared
// software renderer and feeds it real pointer, keyboard and text input. Web views sit
// over the drawing area in a GtkOverlay, each at its own rectangle.
//
//   auto win = std::make_shared<GtkStageWindow>(stage);   // stage area 1000 x 600
//   win->activate();
//   EventLoop::instance().run();                          // with a GlibSource installed
#include "runtime/display/stage.h"
#include "runtime/platform/native_window.h"
#include "runtime/render/cairo_handle.h"

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <string>

namespace rt {

class GtkStageWindow : public NativeWindow {
    VORNA_OBJECT(GtkStageWindow, NativeWindow)
public:
    static constexpr int kDesignWidth = 1000;
    static constexpr int kDesignHeight = 600;

    // A hidden window with a stage area of areaWidth x areaHeight, which is also its least
    // size (within the screen), and the installed icon; it redraws on the loop's frame
    // ticks when the stage changed, and reports maximising as a resize.
    explicit GtkStageWindow(std::shared_ptr<Stage> stage, int areaWidth = kDesignWidth,
                            int areaHeight = kDesignHeight, const std::string& title = "Vorna");
    // A device simulator: the stage keeps the device's screen of screenWidth x screenHeight
    // and the window shows it whole, scaled down to fit the computer's screen, at a size
    // that does not change.
    static std::shared_ptr<GtkStageWindow> simulator(std::shared_ptr<Stage> stage, int screenWidth,
                                                     int screenHeight, const std::string& title = "Vorna");
    // Window pixels per stage pixel: 1, or below it for a simulator on a smaller screen.
    double displayScale() const { return scale_; }
    ~GtkStageWindow() override;

    Rectangle bounds() const override;
    void setBounds(const Rectangle& r) override;
    Rectangle stageArea() const override;
    bool activate() override;
    bool visible() const override;
    void setVisible(bool v) override;
    bool maximize() override;
    bool maximized() const override;
    Rectangle screenBounds() const override;
    Rectangle visibleScreenBounds() const override;

    Stage& stage() const { return *stage_; }
    GtkWindow* gtkWindow() const { return GTK_WINDOW(window_); }
    GtkWidget* drawingArea() const { return area_; }

    // Widgets shown over the stage at a rectangle of the stage area (window pixels).
    void addOverlay(GtkWidget* w, const Rectangle& r);
    void placeOverlay(GtkWidget* w, const Rectangle& r);
    void removeOverlay(GtkWidget* w);

    // What was painted: the number of stage pictures rendered and the stage's render
    // version of the last one; the picture itself (owned here, may be null).
    uint64_t renders() const { return renders_; }
    uint64_t paintedVersion() const { return pictureVersion_; }
    cairo_surface_t* picture() const { return picture_.get(); }
    // The GDK cursor name in use over the stage ("default", "pointer", "text").
    const std::string& cursorName() const { return cursorName_; }

private:
    static gboolean onDraw(GtkWidget*, cairo_t* cr, gpointer self);
    static void onAreaAllocate(GtkWidget*, GdkRectangle* a, gpointer self);
    static gboolean onConfigure(GtkWidget*, GdkEventConfigure* e, gpointer self);
    static gboolean onButton(GtkWidget*, GdkEventButton* e, gpointer self);
    static gboolean onMotion(GtkWidget*, GdkEventMotion* e, gpointer self);
    static gboolean onScroll(GtkWidget*, GdkEventScroll* e, gpointer self);
    static gboolean onKey(GtkWidget*, GdkEventKey* e, gpointer self);
    static gboolean onFocus(GtkWidget*, GdkEventFocus* e, gpointer self);
    static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean onWindowState(GtkWidget*, GdkEventWindowState* e, gpointer self);
    static void onRealize(GtkWidget*, gpointer self);
    static void onCommit(GtkIMContext*, gchar* text, gpointer self);
    static gboolean onChildPosition(GtkOverlay*, GtkWidget* child, GdkRectangle* out, gpointer self);

    void frameTick();
    void setMinimumArea(int width, int height);
    void updateCursor();
    GdkMonitor* monitor() const;

    std::shared_ptr<Stage> stage_;
    GtkWidget* window_ = nullptr;
    GtkWidget* overlay_ = nullptr;
    GtkWidget* area_ = nullptr;
    GtkIMContext* im_ = nullptr;
    uint64_t frameId_ = 0;
    CairoSurface picture_;
    uint64_t pictureVersion_ = 0;
    uint64_t renders_ = 0;
    int areaWidth_, areaHeight_;
    int lastWidth_, lastHeight_; // the window's size as last configured
    int minWidth_ = 1, minHeight_ = 1;
    bool simulated_ = false; // the stage keeps areaWidth_ x areaHeight_, shown at scale_
    double scale_ = 1;
    std::string cursorName_ = "default";
    std::map<GtkWidget*, Rectangle> overlays_;
};

} // namespace rt
