/*
 * Runs one iteration of GLib's default context around each poll of the event loop. collect()
 * prepares the context and hands its descriptors and timeout to the loop, and dispatch() copies
 * the results back by index and lets GLib run what is ready. prepared_ pairs the two, so a
 * dispatch() without a collect() before it does nothing.
 */
#include "runtime/backend/desktop/glib_source.h"

#include <algorithm>

namespace rt {

GlibSource::GlibSource() : context_(g_main_context_default()) {
    owner_ = g_main_context_acquire(context_);
    polled_.resize(16);
}

GlibSource::~GlibSource() {
    uninstall();
    if (owner_) g_main_context_release(context_);
}

void GlibSource::install() {
    if (loop_) return;
    loop_ = &EventLoop::instance();
    loop_->addIoSource(this);
}

void GlibSource::uninstall() {
    if (!loop_) return;
    loop_->removeIoSource(this);
    loop_ = nullptr;
}

void GlibSource::collect(std::vector<pollfd>& fds, int& timeoutMs) {
    prepared_ = false;
    count_ = 0;
    if (!owner_) return;
    bool ready = g_main_context_prepare(context_, &priority_);
    gint timeout = -1;
    // The query returns the count it needs, even above the room given, so one too large grows the
    // array and asks again.
    while (true) {
        count_ = g_main_context_query(context_, priority_, &timeout, polled_.data(), gint(polled_.size()));
        if (count_ <= int(polled_.size())) break;
        polled_.resize(size_t(count_));
    }
    for (int i = 0; i < count_; ++i) {
        pollfd p{};
        p.fd = polled_[size_t(i)].fd;
        p.events = short(polled_[size_t(i)].events);
        fds.push_back(p);
    }
    if (ready) timeout = 0;
    // A negative timeout means no limit: -1 and 5 give 5.
    if (timeout >= 0) timeoutMs = timeoutMs < 0 ? timeout : std::min(timeoutMs, timeout);
    prepared_ = true;
}

void GlibSource::dispatch(std::span<const pollfd> fds) {
    if (!prepared_) return;
    prepared_ = false;
    int n = std::min(count_, int(fds.size()));
    for (int i = 0; i < n; ++i)
        polled_[size_t(i)].revents = gushort(fds[size_t(i)].revents);
    ++iterations_;
    if (g_main_context_check(context_, priority_, polled_.data(), n)) g_main_context_dispatch(context_);
}

} // namespace rt
