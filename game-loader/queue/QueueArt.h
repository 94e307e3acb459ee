#pragma once
// The login queue's artwork: "asset.queue.QueueAsset", a slowly turning emblem with the
// fields countTxt and timeTxt and the empty container numberPos, and
// "asset.queue.QueueNumberAsset", the digit strip "0123456789." in 20 x 22 cells.
#include "runtime/core/class_builder.h"
#include "runtime/display/bitmap_data.h"
#include "runtime/display/shape.h"
#include "runtime/display/sprite.h"

namespace gameloader::queue {

class QueueAsset : public rt::MovieClip {
    VORNA_OBJECT(QueueAsset, rt::MovieClip)
public:
    static constexpr int FRAMES = 48;
    QueueAsset();

protected:
    void frameChanged() override;

private:
    std::shared_ptr<rt::Shape> emblem_;
};

class QueueNumberAsset : public rt::BitmapData {
    VORNA_OBJECT(QueueNumberAsset, rt::BitmapData)
public:
    static constexpr const char* GLYPHS = "0123456789.";
    static constexpr int CELL_WIDTH = 20;
    static constexpr int CELL_HEIGHT = 22;
    // The size arguments of a bitmap asset are ignored: the strip has its own.
    explicit QueueNumberAsset(rt::Args args = {});
};

} // namespace gameloader::queue
