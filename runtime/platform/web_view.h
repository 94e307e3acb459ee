#pragma once
// An embedded web view. Before each navigation it sends "locationChanging" (a
// LocationChangeEvent that can be cancelled with preventDefault), after it
// "locationChange", and "error" (ErrorEvent) when a page cannot be loaded (the headless
// view also for an error status and an empty page, after their "locationChange").
#include "runtime/events/event_dispatcher.h"
#include "runtime/geom/rectangle.h"
#include "runtime/net/http.h"

#include <functional>
#include <memory>
#include <string>

namespace rt {

class LocationChangeEvent : public Event {
    VORNA_OBJECT(LocationChangeEvent, Event)
public:
    LocationChangeEvent(std::string type, bool bubbles = false, bool cancelable = false,
                        std::string location = {})
        : Event(std::move(type), bubbles, cancelable), location(std::move(location)) {}
    std::string location;
    EventPtr clone() const override {
        return std::make_shared<LocationChangeEvent>(type(), bubbles(), cancelable(), location);
    }
};

class WebView : public EventDispatcher {
    VORNA_OBJECT(WebView, EventDispatcher)
public:
    Rectangle viewPort() const { return viewPort_; }
    virtual void setViewPort(const Rectangle& r) { viewPort_ = r; }
    bool hasViewPort() const { return hasViewPort_; }
    // The address of the page shown now ("" before the first navigation).
    const std::string& location() const { return location_; }
    virtual void loadURL(const std::string& url) = 0;
    // Ends the view: nothing more is loaded or sent.
    virtual void dispose() = 0;
    bool disposed() const { return disposed_; }

    // Shown over the stage; the shell attaches it when it opens the login page.
    bool attached() const { return attached_; }
    virtual void setAttached(bool on) { attached_ = on; }

    // Reflection takes the view port as a value the game code can read.
    Value viewPortValue() const;
    void setViewPortValue(Value v);

protected:
    void setViewPortFlag() { hasViewPort_ = true; }
    std::string location_;
    bool disposed_ = false;
    bool attached_ = false;

private:
    Rectangle viewPort_;
    bool hasViewPort_ = false;
};
using WebViewPtr = std::shared_ptr<WebView>;
using WebViewFactory = std::function<WebViewPtr()>;

// Loads pages over HTTP without rendering them and follows redirects itself, so every
// hop is announced: "locationChanging" (cancellable) before it is requested and
// "locationChange" when its answer came. At most 20 hops per navigation; a page larger
// than MAX_PAGE_BYTES fails.
class HeadlessWebView : public WebView {
    VORNA_OBJECT(HeadlessWebView, WebView)
public:
    static constexpr int kMaxHops = 20;
    static constexpr size_t MAX_PAGE_BYTES = size_t(4) << 20;
    HeadlessWebView() = default;
    ~HeadlessWebView() override;

    void setViewPort(const Rectangle& r) override;
    void loadURL(const std::string& url) override;
    void dispose() override;

    // What a user of the page does: send a form to an address (POST), then follow
    // what the site answers like any navigation.
    void submitForm(const std::string& url, HttpVariablesPtr variables);

    // The body and status of the last page that arrived.
    const std::string& pageText() const { return pageText_; }
    int pageStatus() const { return pageStatus_; }
    int navigations() const { return hops_; }

private:
    void startHop(std::string url, HttpVariablesPtr post, int hop);
    void fetch(const std::string& url, HttpVariablesPtr post, int hop);
    void fail(const std::string& url, const std::string& why);

    HttpLoaderPtr loader_;
    ListenerGroup listeners_;
    std::string pageText_;
    int pageStatus_ = 0;
    int hops_ = 0;
    uint64_t generation_ = 0; // a new navigation abandons the previous one
};

// Whether a web view may navigate to an address: http and https pages and about:blank.
// Every other scheme, the runtime's local addresses among them, stays closed, whatever
// a page or a redirect asks for.
bool navigableAddress(std::string_view url);

// Resolves a Location header against the address it came from.
std::string resolveUrl(const std::string& base, const std::string& ref);

} // namespace rt
