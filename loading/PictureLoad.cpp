/*
 * Fetches a picture's bytes, decodes them and hands the pixels to a callback. start() begins the
 * transfer, fetched() passes the body to a decoder, and decoded() takes the bitmap out. Failures
 * after a successful start end in finish(nullptr). Listeners hold weak pointers, so releasing the
 * returned pointer cancels the load.
 */
#include "loading/PictureLoad.h"

#include "loaderii/BaseLoaderII.h"

#include "runtime/core/error.h"
#include "runtime/display/bitmap.h"
#include "runtime/events/event.h"
#include "runtime/util/byte_array.h"

namespace loading {

std::shared_ptr<PictureLoad> PictureLoad::start(const std::string& url, Done done) {
    auto load = std::make_shared<PictureLoad>();
    load->done_ = std::move(done);
    load->http_ = std::make_shared<rt::HttpLoader>();
    load->http_->dataFormat = "binary";
    std::weak_ptr<PictureLoad> weak = load;
    auto failed = [weak](rt::Event&) {
        if (auto self = weak.lock()) self->finish(nullptr);
    };
    load->listeners_ += load->http_->addEventListener(rt::Event::COMPLETE, [weak](rt::Event&) {
        if (auto self = weak.lock()) self->fetched();
    });
    load->listeners_ += load->http_->addEventListener(rt::ErrorEvent::IO_ERROR, failed);
    load->listeners_ += load->http_->addEventListener(rt::ErrorEvent::SECURITY_ERROR, failed);
    const std::string target = loaderii::BaseLoaderII::mapThroughHook(url);
    // An unchanged address means the hook did not redirect the request. Otherwise offerAs_ stays
    // empty and fetched() does not offer the bytes back to the cache.
    if (target == url) load->offerAs_ = url;
    try {
        load->http_->load(std::make_shared<rt::HttpRequest>(target));
    } catch (const std::exception&) {
        // Closing drops the callback too, so a refused address shows only as the null result.
        load->close();
        return nullptr;
    }
    return load;
}

PictureLoad::~PictureLoad() {
    close();
}

void PictureLoad::close() {
    done_ = nullptr;
    listeners_.clear();
    if (http_) http_->close();
    http_.reset();
    if (decoder_) decoder_->unload();
    decoder_.reset();
}

void PictureLoad::fetched() {
    rt::BytesPtr body = http_ ? http_->bodyBytes() : nullptr;
    // An empty body counts as a failure and is not offered to the cache.
    if (!body || body->size() == 0) return finish(nullptr);
    if (!offerAs_.empty()) loaderii::BaseLoaderII::offerToCache(offerAs_, body);
    decoder_ = std::make_shared<rt::CodeLoader>("picture");
    std::weak_ptr<PictureLoad> weak = shared_from_this();
    auto info = decoder_->contentLoaderInfo();
    listeners_ += info->addEventListener(rt::Event::COMPLETE, [weak](rt::Event&) {
        if (auto self = weak.lock()) self->decoded();
    });
    listeners_ += info->addEventListener(rt::ErrorEvent::IO_ERROR, [weak](rt::Event&) {
        if (auto self = weak.lock()) self->finish(nullptr);
    });
    rt::LoadContext context;
    context.allowCodeImport = false; // a picture address must never run code
    try {
        decoder_->loadBytes(*body, std::move(context));
    } catch (const std::exception&) {
        finish(nullptr);
    }
}

void PictureLoad::decoded() {
    // Content that decodes to something other than a bitmap gives null.
    auto bitmap = decoder_ ? std::dynamic_pointer_cast<rt::Bitmap>(decoder_->content()) : nullptr;
    finish(bitmap ? bitmap->bitmapData() : nullptr);
}

void PictureLoad::finish(rt::BitmapDataPtr pixels) {
    // The callback is moved out before it runs: a second finish() then finds nothing to call, and
    // the callback may itself close() this load without destroying the function being executed.
    auto done = std::move(done_);
    done_ = nullptr;
    if (done) done(std::move(pixels));
}

} // namespace loading
