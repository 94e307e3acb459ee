/*
 * Wraps a WebKitGTK view as a web view object that lies as an overlay on a stage window and
 * reports its page loads as events. WebKit's signals arrive in static handlers that get the object
 * back from the user data pointer and turn the signal into a location or error event. A load
 * passes through the policy decision first, where a listener may cancel it, then through commit or
 * failure. The widget lives from construction to disposal, while its place on the window comes and
 * goes with attaching.
 */
#include "runtime/backend/desktop/webkit_view.h"

#include <unistd.h>

#include <cstdlib>

namespace rt {

void prepareWebProcessEnvironment() {
    // This has to run before the widget is created, because WebKit's child processes inherit the
    // environment. The final 0 in the call below keeps a value that is already set.
    if (::geteuid() != 0) return;
    ::setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 0);
}

WebKitView::WebKitView(std::weak_ptr<GtkStageWindow> window) : window_(std::move(window)) {
    prepareWebProcessEnvironment();
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new());
    // A new widget starts with a floating reference; sinking it makes this object an owner, so the
    // widget survives being taken off the window. dispose() gives the reference back.
    g_object_ref_sink(view_);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(onLoadFailed), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(onCrashed), this);
}

WebKitView::~WebKitView() {
    dispose();
}

// Safe to repeat, as the destructor does after an explicit call: a null view_ ends it at once.
void WebKitView::dispose() {
    if (!view_) return;
    disposed_ = true;
    attached_ = false;
    // Handlers go before loading stops, otherwise the stop could call back into an object that is
    // being destroyed, where shared_from_this() no longer works.
    g_signal_handlers_disconnect_by_data(view_, this);
    webkit_web_view_stop_loading(view_);
    if (auto w = window_.lock()) w->removeOverlay(GTK_WIDGET(view_));
    gtk_widget_destroy(GTK_WIDGET(view_));
    g_object_unref(view_);
    view_ = nullptr;
    shown_ = false;
}

void WebKitView::setViewPort(const Rectangle& r) {
    WebView::setViewPort(r);
    setViewPortFlag();
    // While the view is off the window nothing is moved; setAttached() passes the current view
    // port when it adds the overlay.
    if (shown_)
        if (auto w = window_.lock()) w->placeOverlay(GTK_WIDGET(view_), r);
}

void WebKitView::setAttached(bool on) {
    if (disposed_) return;
    WebView::setAttached(on);
    auto w = window_.lock();
    if (!w) return;
    // shown_ tracks the real overlay, so attaching twice adds it once and detaching an unshown
    // view does nothing.
    if (on && !shown_) {
        w->addOverlay(GTK_WIDGET(view_), viewPort());
        shown_ = true;
        // The page's own autofocus field should take typing at once.
        gtk_widget_grab_focus(GTK_WIDGET(view_));
    } else if (!on && shown_) {
        w->removeOverlay(GTK_WIDGET(view_));
        shown_ = false;
    }
}

void WebKitView::loadURL(const std::string& url) {
    if (!view_) return;
    // Announced from decide-policy like every other navigation.
    webkit_web_view_load_uri(view_, url.c_str());
}

// Returning FALSE leaves the decision to WebKit; TRUE means it was settled here, so each such path
// has called use or ignore.
gboolean WebKitView::onDecidePolicy(::WebKitWebView*, WebKitPolicyDecision* d, WebKitPolicyDecisionType t,
                                    gpointer p) {
    auto* self = static_cast<WebKitView*>(p);
    if (t != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        t != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(d));
    WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (!uri) return FALSE;
    // A listener may drop the last outside reference during dispatch; this one keeps the object
    // alive until the handler returns.
    auto keep = self->shared_from_this();
    if (!navigableAddress(uri)) {
        webkit_policy_decision_ignore(d);
        runGuarded(nullptr, [&] {
            self->dispatchEvent(std::make_shared<ErrorEvent>(
                ErrorEvent::ERROR, false, false, std::string("address not allowed (") + uri + ")", 0));
        });
        return TRUE;
    }
    auto e = std::make_shared<LocationChangeEvent>(Event::LOCATION_CHANGING, false, true, uri);
    bool go = true;
    runGuarded(nullptr, [&] { go = self->dispatchEvent(e); });
    // A listener may also have disposed the view, which leaves view_ null for the load below.
    if (!go || self->disposed_) {
        webkit_policy_decision_ignore(d);
    } else if (t == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // No second window: the page opens in this view.
        webkit_policy_decision_ignore(d);
        // This load comes back through this handler as an ordinary navigation, so its address is
        // announced a second time.
        webkit_web_view_load_request(self->view_, request);
    } else {
        webkit_policy_decision_use(d);
    }
    return TRUE;
}

void WebKitView::onLoadChanged(::WebKitWebView* v, WebKitLoadEvent e, gpointer p) {
    auto* self = static_cast<WebKitView*>(p);
    // A page shown before the window had the keyboard gets it once it has loaded.
    if (e == WEBKIT_LOAD_FINISHED && self->shown_ && !gtk_widget_has_focus(GTK_WIDGET(v)))
        gtk_widget_grab_focus(GTK_WIDGET(v));
    // The location changes only at commit, so a cancelled navigation leaves the old one in place.
    if (e != WEBKIT_LOAD_COMMITTED) return;
    const char* uri = webkit_web_view_get_uri(v);
    self->location_ = uri ? uri : "";
    auto keep = self->shared_from_this();
    runGuarded(nullptr, [&] {
        self->dispatchEvent(
            std::make_shared<LocationChangeEvent>(Event::LOCATION_CHANGE, false, false, self->location_));
    });
    // An error page is shown like any page; the view says what it was, as the headless one does.
    WebKitWebResource* main = self->disposed_ ? nullptr : webkit_web_view_get_main_resource(v);
    WebKitURIResponse* response = main ? webkit_web_resource_get_response(main) : nullptr;
    guint status = response ? webkit_uri_response_get_status_code(response) : 0;
    // An answer of 404 therefore gives a location change first and then an error, with location_
    // already at the new address.
    if (status >= 400) self->fail("page answered HTTP " + std::to_string(status) + " (" + self->location_ + ")");
}

gboolean WebKitView::onLoadFailed(::WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer p) {
    auto* self = static_cast<WebKitView*>(p);
    // A navigation given up for a newer one, or refused by a listener, is no failure.
    if (error && (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
                  g_error_matches(error, WEBKIT_POLICY_ERROR,
                                  WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)))
        return TRUE;
    std::string text = error && error->message ? error->message : "the page could not be loaded";
    if (uri) text += std::string(" (") + uri + ")";
    self->fail(text);
    // TRUE keeps WebKit from showing its own error page.
    return TRUE;
}

void WebKitView::onCrashed(::WebKitWebView*, WebKitWebProcessTerminationReason, gpointer p) {
    static_cast<WebKitView*>(p)->fail("the web page process ended");
}

void WebKitView::fail(const std::string& text) {
    auto keep = shared_from_this();
    runGuarded(nullptr, [&] {
        dispatchEvent(std::make_shared<ErrorEvent>(ErrorEvent::ERROR, false, false, text, 0));
    });
}

VORNA_DEFINE_CLASS(WebKitView, "vorna.platform.DesktopWebView") {}

} // namespace rt
