/*
 * Plays each sound through its own GStreamer playbin pipeline, fed from a URI or from bytes in
 * memory. start() builds the pipeline and files its Play under an id; bus messages then drive the
 * delayed start, the loops and the end. Each ending goes through finish(), which takes the Play
 * out of the map and stops the pipeline. Bus messages arrive through GLib's main context, so
 * nothing loops or completes unless that context is being run. In-memory data is requested from a
 * streaming thread, which uses the read offset under a mutex.
 */
#include "runtime/backend/desktop/gst_sound_player.h"

#include "runtime/io/files.h"
#include "runtime/loop/event_loop.h"
#include "runtime/modules/module_trust.h"

#include <gst/app/gstappsrc.h>

#include <algorithm>
#include <cstring>

namespace rt {

// The callbacks hold this by raw pointer, so it has to stay at one address and outlive the
// pipeline's threads; the map therefore owns it through a unique_ptr.
struct GstSoundPlayer::Play {
    GstSoundPlayer* owner = nullptr;
    uint64_t id = 0;
    GstElement* pipeline = nullptr;
    guint busWatch = 0;
    BytesPtr bytes;
    double startMs = 0;
    int loopsLeft = 0;
    bool started = false;
    std::function<void()> onComplete;
    // Read position in `bytes`; the streaming thread moves it.
    std::mutex mutex;
    size_t offset = 0;
};

namespace {

constexpr guint kChunk = 64 * 1024;

void onNeedData(GstAppSrc* src, guint length, gpointer p) {
    auto* play = static_cast<GstSoundPlayer::Play*>(p);
    std::lock_guard lock(play->mutex);
    size_t size = play->bytes->size();
    if (play->offset >= size) {
        gst_app_src_end_of_stream(src);
        return;
    }
    // Sending at least 64 KiB per call saves round trips when little is requested: 150 KiB asked
    // for in 4 KiB steps goes out as 64, 64 and 22, and the next call ends the stream.
    size_t n = std::min<size_t>(size - play->offset, std::max(length, kChunk));
    GstBuffer* buf = gst_buffer_new_allocate(nullptr, n, nullptr);
    gst_buffer_fill(buf, 0, play->bytes->data() + play->offset, n);
    GST_BUFFER_OFFSET(buf) = play->offset;
    play->offset += n;
    gst_app_src_push_buffer(src, buf);
}

gboolean onSeekData(GstAppSrc*, guint64 offset, gpointer p) {
    auto* play = static_cast<GstSoundPlayer::Play*>(p);
    std::lock_guard lock(play->mutex);
    // An offset equal to the size is accepted; the next request for data then ends the stream.
    if (offset > play->bytes->size()) return FALSE;
    play->offset = size_t(offset);
    return TRUE;
}

void onSourceSetup(GstElement*, GstElement* source, gpointer p) {
    auto* play = static_cast<GstSoundPlayer::Play*>(p);
    if (!GST_IS_APP_SRC(source)) return;
    GstAppSrc* src = GST_APP_SRC(source);
    // Random access together with the known size lets the pipeline seek, which the start position
    // and the loops rely on.
    gst_app_src_set_stream_type(src, GST_APP_STREAM_TYPE_RANDOM_ACCESS);
    gst_app_src_set_size(src, gint64(play->bytes->size()));
    GstAppSrcCallbacks cb{};
    cb.need_data = onNeedData;
    cb.seek_data = onSeekData;
    gst_app_src_set_callbacks(src, &cb, play, nullptr);
}

bool sinkOpens(const char* factory) {
    GstElement* sink = gst_element_factory_make(factory, nullptr);
    if (!sink) return false;
    // READY is the state in which a sink opens its device, so this tells a usable output from a
    // merely installed plugin. The sink goes back to NULL because an element must not be freed in
    // another state.
    bool ok = gst_element_set_state(sink, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
    gst_element_set_state(sink, GST_STATE_NULL);
    gst_object_unref(sink);
    return ok;
}

void seekTo(GstElement* pipeline, double ms) {
    // Flushing also clears an end of stream, without which a loop could not start over.
    gst_element_seek_simple(pipeline, GST_FORMAT_TIME,
                            GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                            gint64(ms * GST_MSECOND));
}

} // namespace

std::string playableUri(const std::string& address) {
    if (address.starts_with("http://") || address.starts_with("https://")) return address;
    if (!FileRef::isLocalAddress(address)) return {};
    try {
        auto path = FileRef::fromAddress(address).nativePath();
        gchar* uri = gst_filename_to_uri(path.c_str(), nullptr);
        std::string out = uri ? uri : "";
        g_free(uri);
        return out;
    } catch (const std::exception&) {
        return {};
    }
}

GstSoundPlayer::GstSoundPlayer() {
    if (!gst_is_initialized()) gst_init(nullptr, nullptr);
    sink_ = sinkOpens("autoaudiosink") ? "autoaudiosink" : "fakesink";
}

GstSoundPlayer::~GstSoundPlayer() {
    while (!plays_.empty())
        finish(plays_.begin()->first, false);
}

uint64_t GstSoundPlayer::start(const SoundData& data, double startMs, int loops, double volume,
                               std::function<void()> onComplete) {
    bool fromMemory = data.bytes && data.bytes->size() > 0;
    std::string uri = fromMemory ? std::string("appsrc://") : playableUri(data.url);
    if (uri.empty()) return 0;
    GstElement* pipeline = gst_element_factory_make("playbin", nullptr);
    if (!pipeline) return 0;
    auto play = std::make_unique<Play>();
    play->owner = this;
    play->id = ++next_;
    play->pipeline = pipeline;
    play->bytes = fromMemory ? data.bytes : nullptr;
    play->startMs = std::max(0.0, startMs);
    play->loopsLeft = std::max(0, loops);
    play->onComplete = std::move(onComplete);

    // Audio only: no video or subtitle branches.
    g_object_set(pipeline, "uri", uri.c_str(), "volume", std::clamp(volume, 0.0, 1.0), "flags", 0x2, nullptr);
    GstElement* sink = gst_element_factory_make(sink_.c_str(), nullptr);
    if (sink) {
        // fakesink would otherwise swallow the data at full speed; keeping it on the clock makes a
        // silent sound last as long as an audible one.
        if (sink_ == "fakesink") g_object_set(sink, "sync", TRUE, nullptr);
        g_object_set(pipeline, "audio-sink", sink, nullptr);
    }
    if (fromMemory) g_signal_connect(pipeline, "source-setup", G_CALLBACK(onSourceSetup), play.get());
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline));
    play->busWatch = gst_bus_add_watch(bus, onBus, play.get());
    gst_object_unref(bus);

    // Paused first, so the start position is set before anything is heard.
    GstStateChangeReturn r =
        gst_element_set_state(pipeline, play->startMs > 0 ? GST_STATE_PAUSED : GST_STATE_PLAYING);
    if (play->startMs <= 0) play->started = true;
    uint64_t id = play->id;
    // Filed before the result is looked at, so that finish() can find it and clean up after a
    // failed start. No completion is posted then; the 0 tells the caller.
    plays_[id] = std::move(play);
    if (r == GST_STATE_CHANGE_FAILURE) {
        finish(id, false);
        return 0;
    }
    return id;
}

gboolean GstSoundPlayer::onBus(GstBus*, GstMessage* m, gpointer p) {
    auto* play = static_cast<Play*>(p);
    GstSoundPlayer* self = play->owner;
    // Copied out because finish() destroys play before this handler returns.
    uint64_t id = play->id;
    switch (GST_MESSAGE_TYPE(m)) {
    case GST_MESSAGE_ASYNC_DONE:
        // Flushing seeks raise this message too, so the flag lets the start seek happen just once.
        if (!play->started) {
            play->started = true;
            seekTo(play->pipeline, play->startMs);
            gst_element_set_state(play->pipeline, GST_STATE_PLAYING);
        }
        break;
    case GST_MESSAGE_EOS:
        // The count is of repeats: with 2 the sound plays three times, each time from startMs.
        if (play->loopsLeft > 0) {
            --play->loopsLeft;
            seekTo(play->pipeline, play->startMs);
        } else {
            self->finish(id, true);
            return G_SOURCE_REMOVE;
        }
        break;
    case GST_MESSAGE_ERROR: {
        GError* err = nullptr;
        gst_message_parse_error(m, &err, nullptr);
        runtimeLog(std::string("sound could not be played: ") + (err ? err->message : "unknown error"));
        if (err) g_error_free(err);
        ++self->failures_;
        // A sound that cannot be played ends at once, so whoever waits for it goes on.
        self->finish(id, true);
        return G_SOURCE_REMOVE;
    }
    default:
        break;
    }
    return G_SOURCE_CONTINUE;
}

void GstSoundPlayer::finish(uint64_t id, bool complete) {
    auto it = plays_.find(id);
    if (it == plays_.end()) return;
    std::unique_ptr<Play> play = std::move(it->second);
    plays_.erase(it);
    // Removing the watch from inside its own callback is allowed: GLib drops it after.
    if (play->busWatch) g_source_remove(play->busWatch);
    // Going to NULL stops the streaming threads, so play can be freed at the end of this function
    // without a data callback still using it.
    gst_element_set_state(play->pipeline, GST_STATE_NULL);
    gst_object_unref(play->pipeline);
    // Posted, not called, so the callback runs from the event loop, when the Play is already out
    // of the map, and not in the middle of this cleanup.
    if (complete && play->onComplete) EventLoop::instance().post(std::move(play->onComplete));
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

} // namespace rt
