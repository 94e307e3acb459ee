#pragma once
// One picture fetched from an address and decoded: the loading screens' art arrives this
// way. The callback runs once, on the event thread, with the pixels or with null when the
// address fails or the bytes are no picture; never after close(). The address goes
// through the device cache's hook first, and bytes from the network are offered to it.
#include "runtime/display/bitmap_data.h"
#include "runtime/modules/code_loader.h"
#include "runtime/net/http.h"

#include <functional>
#include <memory>
#include <string>

namespace loading {

class PictureLoad : public std::enable_shared_from_this<PictureLoad> {
public:
    using Done = std::function<void(rt::BitmapDataPtr)>;
    // Null when the load cannot even start (a refused address).
    static std::shared_ptr<PictureLoad> start(const std::string& url, Done done);
    ~PictureLoad();
    // Stops listening, closes the transfer and unloads the decoded picture.
    void close();

private:
    void fetched();
    void decoded();
    void finish(rt::BitmapDataPtr pixels);

    Done done_;
    std::string offerAs_; // the address the fetched bytes are offered to the cache as
    rt::HttpLoaderPtr http_;
    rt::CodeLoaderPtr decoder_;
    rt::ListenerGroup listeners_;
};
using PictureLoadPtr = std::shared_ptr<PictureLoad>;

} // namespace loading
