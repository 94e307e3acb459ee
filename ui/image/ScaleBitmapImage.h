#pragma once
// An image whose picture is a nine-slice bitmap: corners unscaled, edges stretched along
// their length, the centre both ways, redrawn at every change of size.
#include "runtime/display/bitmap.h"
#include "ui/image/Image.h"

namespace ui {

// The nine-slice picture itself: keeps its source and draws it at the size it is given.
class ScaleBitmap : public rt::Bitmap {
    VORNA_OBJECT(ScaleBitmap, rt::Bitmap)
public:
    explicit ScaleBitmap(rt::BitmapDataPtr source);
    // Raises an ArgumentError for a grid that reaches beyond the source.
    void setGrid(const rt::Rectangle& grid);
    double width() const { return width_; }
    void setWidth(double w);
    double height() const { return height_; }
    void setHeight(double h);
    const rt::BitmapDataPtr& source() const { return source_; }
    void disposeSource();

private:
    void redraw();
    rt::BitmapDataPtr source_;
    std::optional<rt::Rectangle> grid_;
    double width_, height_;
};

class ScaleBitmapImage : public Image {
    VORNA_OBJECT(ScaleBitmapImage, Image)
protected:
    void renewDisplay() override;
    void applyGrid(const rt::RectF& grid) override;
};

} // namespace ui
