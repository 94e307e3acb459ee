#pragma once
// Drives GLib's default main context from rt::EventLoop, so GTK, the web view and the
// sound pipelines run while EventLoop::run() is the only loop of the program. Each loop
// wait becomes one GLib iteration: prepare and query before the poll, check and
// dispatch after it, with GLib's own timeout lowering the loop's.
#include "runtime/loop/event_loop.h"

#include <glib.h>

#include <vector>

namespace rt {

class GlibSource : public IoSource {
public:
    // Takes ownership of the default context for the event thread.
    GlibSource();
    ~GlibSource() override;
    GlibSource(const GlibSource&) = delete;
    GlibSource& operator=(const GlibSource&) = delete;

    void collect(std::vector<pollfd>& fds, int& timeoutMs) override;
    void dispatch(std::span<const pollfd> fds) override;
    // GLib's sources never hold the virtual clock: they are driven by real time.
    bool busy() const override { return false; }

    // Adds itself to the event loop (once) / removes itself.
    void install();
    void uninstall();

    uint64_t iterations() const { return iterations_; }

private:
    GMainContext* context_;
    bool owner_ = false;
    EventLoop* loop_ = nullptr; // the loop it is registered with
    bool prepared_ = false;
    gint priority_ = 0;
    std::vector<GPollFD> polled_;
    int count_ = 0;
    uint64_t iterations_ = 0;
};

} // namespace rt
