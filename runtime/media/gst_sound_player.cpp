/*
 * Plays encoded sound by giving each play its own GStreamer pipeline and driving it from the event
 * loop. start() files a Play under a fresh id; collect() offers its bus descriptor to the wait,
 * and dispatch() pops the queued messages for handle(), which seeks, loops or ends the play. Once
 * filed, a play ends through finish() alone, whether by stop(), end of stream, error or
 * destruction, and that is where its pipeline, bus and file are released. A call with an unknown
 * or finished id does nothing, or gives -1 from position().
 */
#include "runtime/media/gst_sound_player.h"

#include <gst/gst.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace rt {

// One running sound. It owns a reference to the pipeline and to the bus as well as the file on
// disk, but has no destructor to release them, so a filed Play must leave the map through
// finish().
struct GstSoundPlayer::Play {
    uint64_t id = 0;
    GstElement* pipeline = nullptr;
    GstBus* bus = nullptr;
    int busFd = -1;
    std::string file;
    double startMs = 0;
    int loopsLeft = 0;
    bool started = false;
    std::function<void()> onComplete;
};

namespace {

bool initGst() {
    static bool ok = [] {
        GError* err = nullptr;
        bool r = gst_init_check(nullptr, nullptr, &err);
        if (err) g_error_free(err);
        return r;
    }();
    return ok;
}

// A private copy the pipeline can read; removed when the play ends.
std::string writeTemp(const ByteArray& bytes) {
    std::string dir = std::filesystem::temp_directory_path().string();
    std::string path = dir + "/vorna-sound-XXXXXX";
    int fd = ::mkstemp(path.data());
    if (fd < 0) return {};
    size_t off = 0;
    // write() may take only part of the data, so it goes on from the offset reached. On failure
    // the partial file is removed and the empty path tells start() to give up.
    while (off < bytes.length()) {
        ssize_t n = ::write(fd, bytes.data() + off, bytes.length() - off);
        if (n <= 0) {
            ::close(fd);
            ::unlink(path.c_str());
            return {};
        }
        off += size_t(n);
    }
    ::close(fd);
    return path;
}

// GStreamer counts in nanoseconds: 1.5 ms becomes 1500000. The flush drops audio already queued,
// and the accurate flag asks for the exact position rather than a nearby one that is quicker to
// reach.
void seekTo(GstElement* pipeline, double ms) {
    gst_element_seek_simple(pipeline, GST_FORMAT_TIME,
                            GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                            gint64(ms * GST_MSECOND));
}

} // namespace

bool GstSoundPlayer::available() {
    return initGst();
}

GstSoundPlayer::GstSoundPlayer(std::string sink) : sink_(std::move(sink)) {}

GstSoundPlayer::~GstSoundPlayer() {
    // finish() erases the entry, so the loop takes the first one afresh each time. Passing false
    // keeps completion callbacks from running for a player that is going away.
    while (!plays_.empty())
        finish(plays_.begin()->first, false);
    if (registered_) EventLoop::instance().removeIoSource(this);
}

uint64_t GstSoundPlayer::start(const SoundData& data, double startMs, int loops, double volume,
                               std::function<void()> onComplete) {
    // 0 is the "did not start" answer throughout; real ids begin at 1 because next_ is raised
    // before use.
    if (!initGst() || !data.bytes || data.bytes->length() == 0) return 0;
    auto p = std::make_unique<Play>();
    p->file = writeTemp(*data.bytes);
    if (p->file.empty()) return 0;
    p->pipeline = gst_element_factory_make("playbin", nullptr);
    GstElement* sink = gst_element_factory_make(sink_.c_str(), nullptr);
    if (!p->pipeline || !sink) {
        if (p->pipeline) gst_object_unref(p->pipeline);
        if (sink) gst_object_unref(sink);
        ::unlink(p->file.c_str());
        return 0;
    }
    // A fakesink by default takes buffers as fast as they come; with sync on, a play lasts as long
    // as the sound does.
    if (sink_ == "fakesink") g_object_set(sink, "sync", TRUE, nullptr);
    gchar* uri = gst_filename_to_uri(p->file.c_str(), nullptr);
    g_object_set(p->pipeline, "uri", uri, "audio-sink", sink, "volume", std::clamp(volume, 0.0, 1.0),
                 nullptr);
    // No video or subtitles: a sound file only.
    g_object_set(p->pipeline, "flags", 0x2 /* audio */, nullptr);
    g_free(uri);
    // This returns a new reference, which finish() gives back separately from the pipeline's.
    p->bus = gst_element_get_bus(p->pipeline);
    GPollFD pfd;
    gst_bus_get_pollfd(p->bus, &pfd);
    p->busFd = pfd.fd;
    p->startMs = std::max(0.0, startMs);
    p->loopsLeft = std::max(0, loops);
    p->onComplete = std::move(onComplete);
    p->id = ++next_;
    // Paused first, so the start position can be set before anything is heard.
    gst_element_set_state(p->pipeline, p->startMs > 0 ? GST_STATE_PAUSED : GST_STATE_PLAYING);
    // Without a start offset the pipeline goes straight to playing, and handle() has no first seek
    // to make.
    p->started = p->startMs <= 0;
    uint64_t id = p->id;
    plays_[id] = std::move(p);
    if (!registered_) {
        EventLoop::instance().addIoSource(this);
        registered_ = true;
    }
    return id;
}

void GstSoundPlayer::finish(uint64_t id, bool complete) {
    auto it = plays_.find(id);
    if (it == plays_.end()) return;
    // Taken out of the map before teardown, so a repeated finish() for the same id finds nothing.
    // The pipeline must reach the NULL state before its last reference goes.
    auto p = std::move(it->second);
    plays_.erase(it);
    gst_element_set_state(p->pipeline, GST_STATE_NULL);
    gst_object_unref(p->bus);
    gst_object_unref(p->pipeline);
    ::unlink(p->file.c_str());
    // Posted rather than called, so the callback never runs inside dispatch() or while this player
    // is changing its map.
    if (complete && p->onComplete) EventLoop::instance().post(std::move(p->onComplete));
}

void GstSoundPlayer::stop(uint64_t id) {
    finish(id, false);
}

void GstSoundPlayer::setVolume(uint64_t id, double volume) {
    auto it = plays_.find(id);
    if (it != plays_.end())
        g_object_set(it->second->pipeline, "volume", std::clamp(volume, 0.0, 1.0), nullptr);
}

double GstSoundPlayer::position(uint64_t id) const {
    auto it = plays_.find(id);
    if (it == plays_.end()) return -1;
    gint64 pos = 0;
    if (!gst_element_query_position(it->second->pipeline, GST_FORMAT_TIME, &pos)) return -1;
    return double(pos) / double(GST_MSECOND);
}

void GstSoundPlayer::collect(std::vector<pollfd>& fds, int&) {
    for (auto& [id, p] : plays_)
        fds.push_back(pollfd{p->busFd, POLLIN, 0});
}

void GstSoundPlayer::handle(Play& p, void* raw) {
    auto* msg = static_cast<GstMessage*>(raw);
    switch (GST_MESSAGE_TYPE(msg)) {
    case GST_MESSAGE_ASYNC_DONE:
        // A flushing seek reports ASYNC_DONE again when it settles. The flag limits this step to
        // the first report; otherwise each seek would cause another.
        if (!p.started) {
            p.started = true;
            seekTo(p.pipeline, p.startMs);
            gst_element_set_state(p.pipeline, GST_STATE_PLAYING);
        }
        break;
    case GST_MESSAGE_EOS:
        // loopsLeft counts the repeats after the first pass: 2 gives three passes in all, each
        // from startMs rather than from the beginning of the file.
        if (p.loopsLeft > 0) {
            --p.loopsLeft;
            seekTo(p.pipeline, p.startMs);
        } else {
            // This destroys `p`, so nothing after it may touch the play.
            finish(p.id, true);
        }
        break;
    case GST_MESSAGE_ERROR:
        // A sound that cannot be decoded or played simply ends.
        finish(p.id, true);
        break;
    default:
        break;
    }
}

void GstSoundPlayer::dispatch(std::span<const pollfd>) {
    // Works from a copy of the ids because handle() can erase entries, which would break a direct
    // walk over the map.
    std::vector<uint64_t> ids;
    for (auto& [id, p] : plays_)
        ids.push_back(id);
    for (uint64_t id : ids) {
        // A message may end the play; look it up again each time.
        while (true) {
            auto it = plays_.find(id);
            if (it == plays_.end()) break;
            // Returns null at once when the bus is empty, so plays without news cost little and
            // revents need not be matched to them.
            GstMessage* msg = gst_bus_pop(it->second->bus);
            if (!msg) break;
            handle(*it->second, msg);
            gst_message_unref(msg);
        }
    }
}

} // namespace rt
