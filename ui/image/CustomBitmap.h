#pragma once
// The bitmap the factory makes: disposable, and named by the bitmap-data class it shows.
#include "runtime/display/bitmap.h"
#include "utils/Disposeable.h"

#include <string>

namespace ui {

class CustomBitmap : public rt::Bitmap, public Disposeable {
    VORNA_OBJECT(CustomBitmap, rt::Bitmap)
public:
    explicit CustomBitmap(rt::BitmapDataPtr data = nullptr, std::string pixelSnapping = "auto", bool smoothing = false)
        : rt::Bitmap(std::move(data), std::move(pixelSnapping), smoothing) {}

    std::string stylename;
    const std::string& resourceLink() const { return resourceLink_; }
    std::string resourceLinkValue() const { return resourceLink_; }
    // A different link disposes the picture and shows a new one of that class.
    void setResourceLink(std::string link);
    // Names the picture already shown, without making a new one.
    void adoptResourceLink(std::string link) { resourceLink_ = std::move(link); }
    void dispose() override;

private:
    std::string resourceLink_;
};

} // namespace ui
