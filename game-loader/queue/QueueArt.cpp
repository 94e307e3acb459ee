/*
 * Draws the queue screen's artwork in code: a plate with a turning emblem, two text fields and an
 * empty container, and a bitmap strip of digits. The view finds the children by name, so a name
 * changed here leaves that part unfilled.
 */
#include "game-loader/queue/QueueArt.h"

#include "loading/assets/ArtKit.h"

#include <cstring>

namespace art = loading::art;

namespace gameloader::queue {

QueueAsset::QueueAsset() {
    constexpr double W = 360, H = 200;
    art::plate(graphics(), 0, 0, W, H, 30);
    emblem_ = std::make_shared<rt::Shape>();
    emblem_->setX(W / 2);
    emblem_->setY(62);
    addChild(emblem_);
    auto count = art::goldText("countTxt", W, 16);
    count->setY(112);
    auto time = art::goldText("timeTxt", W, 16);
    time->setY(146);
    addChild(count);
    addChild(time);
    auto numberPos = std::make_shared<rt::Sprite>();
    numberPos->setName("numberPos");
    numberPos->setX(W / 2 - 22);
    numberPos->setY(88);
    addChild(numberPos);
    setTotalFrames(FRAMES);
    // Called by hand for the first drawing; emblem_ must exist by now, as frameChanged() returns
    // early without it.
    frameChanged();
}

void QueueAsset::frameChanged() {
    if (!emblem_) return;
    // Four diamonds round a ring, turning one full step each cycle.
    auto& g = emblem_->graphics();
    g.clear();
    g.lineStyle(2, art::GOLD, 0.9);
    g.drawCircle(0, 0, 22);
    g.lineStyle();
    // Frame 1 stands at 0 degrees and frame 48 at 88.125. The next step, 90, looks like 0 with
    // four diamonds at right angles, so the cycle closes without a jump.
    emblem_->setRotation(90.0 * (currentFrame() - 1) / FRAMES);
    art::diamond(g, 0, -22, 6, 8);
    art::diamond(g, 22, 0, 8, 6);
    art::diamond(g, 0, 22, 6, 8);
    art::diamond(g, -22, 0, 8, 6);
}

QueueNumberAsset::QueueNumberAsset(rt::Args)
    : rt::BitmapData(CELL_WIDTH * int(std::strlen(GLYPHS)), CELL_HEIGHT, true, 0) {
    auto field = art::goldText("glyph", CELL_WIDTH, 17);
    field->setFilters({});
    for (size_t i = 0; GLYPHS[i]; ++i) {
        field->setText(std::string(1, GLYPHS[i]));
        // The clip keeps each glyph in its own cell: "3" covers x 60 to 80 of the 220 pixel strip.
        draw(*field, rt::Affine::translation(double(i) * CELL_WIDTH, 0), rt::RectF{double(i) * CELL_WIDTH, 0,
                                                                                   CELL_WIDTH, CELL_HEIGHT});
    }
}

VORNA_DEFINE_CLASS(QueueAsset, "asset.queue.QueueAsset") {
    cls.constructor<>();
}
VORNA_DEFINE_CLASS(QueueNumberAsset, "asset.queue.QueueNumberAsset") {
    cls.constructorWithArgs({"int", "int"});
}

} // namespace gameloader::queue
