/*
 * Loads pages over HTTP without showing them and reports the steps of a navigation as events.
 * loadURL and submitForm post a first hop to the event loop; startHop checks the address and asks
 * the listeners, fetch sends one request, and its completion handler announces the page and posts
 * any redirect back to startHop. Each new navigation and dispose raise generation_, and posted
 * hops that carry an older number do nothing. Listeners may call back into the view, so disposed_
 * and generation_ are tested again before work continues after an event.
 */
#include "runtime/platform/web_view.h"

#include "runtime/loop/event_loop.h"

#include <cctype>

namespace rt {

// Builds a new map on each call, so writing into the result does not move the view; a change has
// to go through the setter.
Value WebView::viewPortValue() const {
    auto m = std::make_shared<ValueMap>();
    m->set("x", viewPort_.x);
    m->set("y", viewPort_.y);
    m->set("width", viewPort_.width);
    m->set("height", viewPort_.height);
    return Value(m);
}

// Goes through the virtual setViewPort, so a backend's override also runs for changes made by
// reflection.
void WebView::setViewPortValue(Value v) {
    setViewPort(Rectangle(v.get("x").toNumber(), v.get("y").toNumber(), v.get("width").toNumber(),
                          v.get("height").toNumber()));
}

bool navigableAddress(std::string_view url) {
    if (url == "about:blank") return true;
    std::string head(url.substr(0, 8));
    for (auto& c : head)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return head.starts_with("http://") || head.starts_with("https://");
}

namespace {
// "scheme:" at the start: letters first, then letters, digits, "+", "-" or ".".
bool hasScheme(std::string_view ref) {
    size_t colon = ref.find(':');
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(ref[0])))
        return false;
    for (char c : ref.substr(0, colon))
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    return true;
}
} // namespace

std::string resolveUrl(const std::string& base, const std::string& ref) {
    if (hasScheme(ref)) return ref;
    auto schemeEnd = base.find("://");
    if (schemeEnd == std::string::npos) return ref;
    if (ref.starts_with("//")) return base.substr(0, schemeEnd + 1) + ref;
    size_t hostEnd = base.find('/', schemeEnd + 3);
    std::string origin = hostEnd == std::string::npos ? base : base.substr(0, hostEnd);
    if (ref.starts_with("/")) return origin + ref;
    std::string path = hostEnd == std::string::npos ? "/" : base.substr(hostEnd);
    // The query goes before the last '/' is looked for, since a query may hold slashes of its own.
    path = path.substr(0, path.find_first_of("?#"));
    path = path.substr(0, path.rfind('/') + 1);
    return origin + path + ref;
}

HeadlessWebView::~HeadlessWebView() {
    if (loader_) loader_->close();
}

void HeadlessWebView::setViewPort(const Rectangle& r) {
    WebView::setViewPort(r);
    setViewPortFlag();
}

// Raising generation_ makes hops already posted to the loop do nothing. The last location and page
// text stay readable.
void HeadlessWebView::dispose() {
    disposed_ = true;
    attached_ = false;
    ++generation_;
    listeners_.clear();
    if (loader_) loader_->close();
    loader_.reset();
}

// Two calls in a row post two callbacks, but the first finds its number outdated and only the
// second address is loaded. The view must be owned by a shared_ptr, or shared_from_this throws.
void HeadlessWebView::loadURL(const std::string& url) {
    if (disposed_) return;
    uint64_t gen = ++generation_;
    if (loader_) loader_->close();
    // Announced from the loop, like the navigations a page starts itself.
    std::weak_ptr<HeadlessWebView> weak = std::static_pointer_cast<HeadlessWebView>(shared_from_this());
    EventLoop::instance().post([weak, url, gen] {
        auto self = weak.lock();
        if (self && gen == self->generation_) self->startHop(url, nullptr, 0);
    });
}

// The form goes with the first hop only; redirects that follow are requested without it.
void HeadlessWebView::submitForm(const std::string& url, HttpVariablesPtr variables) {
    if (disposed_) return;
    uint64_t gen = ++generation_;
    if (loader_) loader_->close();
    std::weak_ptr<HeadlessWebView> weak = std::static_pointer_cast<HeadlessWebView>(shared_from_this());
    EventLoop::instance().post([weak, url, variables, gen] {
        auto self = weak.lock();
        if (self && gen == self->generation_) self->startHop(url, variables, 0);
    });
}

void HeadlessWebView::startHop(std::string url, HttpVariablesPtr post, int hop) {
    if (disposed_) return;
    // Hops count from 0, so the first request and 19 redirects pass and the next one fails.
    if (hop >= kMaxHops) return fail(url, "too many redirects");
    if (!navigableAddress(url)) return fail(url, "address not allowed");
    // Taken before the event because a listener may start another navigation or dispose the view;
    // this hop must then stop without a request.
    uint64_t gen = generation_;
    auto changing = std::make_shared<LocationChangeEvent>(Event::LOCATION_CHANGING, false, true, url);
    bool go = dispatchEvent(changing);
    if (!go || disposed_ || gen != generation_) return;
    ++hops_;
    fetch(url, std::move(post), hop);
}

void HeadlessWebView::fetch(const std::string& url, HttpVariablesPtr post, int hop) {
    if (url == "about:blank") {
        location_ = url;
        pageText_.clear();
        dispatchEvent(std::make_shared<LocationChangeEvent>(Event::LOCATION_CHANGE, false, false, url));
        return;
    }
    listeners_.clear();
    loader_ = std::make_shared<HttpLoader>();
    auto req = std::make_shared<HttpRequest>(url);
    // Redirects come back as plain answers, so the next address passes the check and the
    // cancellable event in startHop.
    req->followRedirects = false;
    req->networkOnly = true;
    req->maxBodyBytes = MAX_PAGE_BYTES;
    if (post) {
        req->method = "POST";
        req->data = Value(post);
    }
    // The handlers hold the view weakly: it owns listeners_, and a strong pointer inside them
    // could keep it alive forever.
    std::weak_ptr<HeadlessWebView> weak = std::static_pointer_cast<HeadlessWebView>(shared_from_this());
    // Shared between two handlers: the status handler stores the resolved target, and `finished`
    // reads it once the body is in.
    auto redirectTo = std::make_shared<std::string>();
    listeners_ +=
        loader_->addEventListener(HTTPStatusEvent::HTTP_RESPONSE_STATUS, [weak, url, redirectTo](Event& e) {
            auto self = weak.lock();
            if (!self) return;
            auto& s = static_cast<HTTPStatusEvent&>(e);
            self->pageStatus_ = s.status;
            std::string loc = s.header("location");
            if (s.status >= 300 && s.status < 400 && !loc.empty()) *redirectTo = resolveUrl(url, loc);
        });
    auto finished = [weak, url, redirectTo, hop](bool ok) {
        auto self = weak.lock();
        if (!self || self->disposed_) return;
        uint64_t gen = self->generation_;
        self->location_ = url;
        self->pageText_ = ok ? self->loader_->data.toString() : std::string();
        self->dispatchEvent(std::make_shared<LocationChangeEvent>(Event::LOCATION_CHANGE, false, false, url));
        if (self->disposed_ || gen != self->generation_) return;
        // A page that shows nothing useful still arrived; the view says what it was.
        if (self->pageStatus_ >= 400) {
            self->fail(url, "page answered HTTP " + std::to_string(self->pageStatus_));
            return;
        }
        // A redirect may have an empty body, so only an empty page with nowhere to go is an error.
        if (redirectTo->empty() && self->pageText_.empty()) {
            self->fail(url, "empty page");
            return;
        }
        if (!redirectTo->empty()) {
            std::string next = *redirectTo;
            // The hop starts from the loop, not inside the loader's own event.
            EventLoop::instance().post([weak, next, hop, gen] {
                auto s = weak.lock();
                if (s && gen == s->generation_) s->startHop(next, nullptr, hop + 1);
            });
        }
    };
    listeners_ += loader_->addEventListener(Event::COMPLETE, [finished](Event&) { finished(true); });
    listeners_ += loader_->addEventListener(ErrorEvent::IO_ERROR, [weak, url, finished](Event& e) {
        auto self = weak.lock();
        if (!self) return;
        if (self->pageStatus_ >= 400) {
            // An error page is still a page.
            finished(false);
            return;
        }
        // The transport's words say why (refused, name not found, no answer).
        const std::string& detail = self->loader_->failureDetail();
        self->fail(url, detail.empty() ? static_cast<ErrorEvent&>(e).text : detail);
    });
    listeners_ += loader_->addEventListener(ErrorEvent::SECURITY_ERROR, [weak, url](Event& e) {
        if (auto self = weak.lock()) self->fail(url, static_cast<ErrorEvent&>(e).text);
    });
    // Must be cleared before load: a 404 left from the previous page would make a failed
    // connection look like an error page.
    pageStatus_ = 0;
    loader_->load(req);
}

// Only reports: location_ and generation_ stay as they are.
void HeadlessWebView::fail(const std::string& url, const std::string& why) {
    dispatchEvent(std::make_shared<ErrorEvent>(ErrorEvent::ERROR, false, false, why + " (" + url + ")", 0));
}

VORNA_DEFINE_CLASS(LocationChangeEvent, "vorna.events.LocationChangeEvent") {
    cls.variable("location", &LocationChangeEvent::location);
}

VORNA_DEFINE_CLASS(WebView, "vorna.platform.WebView") {
    cls.accessor("viewPort", &WebView::viewPortValue, &WebView::setViewPortValue)
        .accessor("location", &WebView::location)
        .method("loadURL", &WebView::loadURL)
        .method("dispose", &WebView::dispose);
}

VORNA_DEFINE_CLASS(HeadlessWebView, "vorna.platform.HeadlessWebView") {}

} // namespace rt
