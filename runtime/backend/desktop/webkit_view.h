#pragma once
// The embedded web view: a WebKitGTK view over the stage of a GtkStageWindow, at the
// view port rectangle (window pixels of the stage area). Every navigation, the ones the
// page starts and server redirects included, is first announced as a cancellable
// "locationChanging"; "locationChange" follows when the new page is committed, and
// "error" (ErrorEvent) when it could not be loaded.
#include "runtime/backend/desktop/gtk_stage_window.h"
#include "runtime/platform/web_view.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

namespace rt {

// WebKit's processes refuse to start as root unless their sandbox is off: turns it off
// for a root user only. Leaves the environment alone for anyone else.
void prepareWebProcessEnvironment();

class WebKitView : public WebView {
    VORNA_OBJECT(WebKitView, WebView)
public:
    explicit WebKitView(std::weak_ptr<GtkStageWindow> window);
    ~WebKitView() override;

    void setViewPort(const Rectangle& r) override;
    void loadURL(const std::string& url) override;
    void dispose() override;
    void setAttached(bool on) override;

    // Null once disposed.
    ::WebKitWebView* view() const { return view_; }

private:
    static gboolean onDecidePolicy(::WebKitWebView*, WebKitPolicyDecision* d, WebKitPolicyDecisionType t,
                                   gpointer self);
    static void onLoadChanged(::WebKitWebView*, WebKitLoadEvent e, gpointer self);
    static gboolean onLoadFailed(::WebKitWebView*, WebKitLoadEvent e, gchar* uri, GError* error,
                                 gpointer self);
    static void onCrashed(::WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);

    void fail(const std::string& text);

    std::weak_ptr<GtkStageWindow> window_;
    ::WebKitWebView* view_ = nullptr;
    bool shown_ = false;
};

} // namespace rt
