/*
 * Puts a dark band with one centred line of text on the stage, in a sprite that takes no mouse
 * input. The constructor builds and lays out both, then two stage listeners keep them right: a
 * resize lays them out again, and a frame handler brings the sprite back to the top when something
 * was added above it.
 */
#include "shell/storage_notice.h"

#include "runtime/display/shape.h"
#include "runtime/text/text_field.h"
#include "runtime/text/text_format.h"

namespace shell {

StorageNotice::StorageNotice(rt::Stage& stage) : stage_(stage) {
    view_ = std::make_shared<rt::Sprite>();
    view_->setName("storageNotice");
    view_->setMouseEnabled(false);
    view_->setMouseChildren(false);
    auto band = std::make_shared<rt::Shape>();
    band->setName("band");
    view_->addChild(band);
    auto text = rt::TextField::create();
    text->setName("text");
    auto f = rt::TextFormat::create();
    f->font = "_sans";
    f->size = 12;
    f->color = 0xFFD27A;
    f->align = rt::TextAlign::Center;
    text->setDefaultTextFormat(f);
    text->setSelectable(false);
    text->setMouseEnabled(false);
    text->setText(TEXT);
    view_->addChild(text);
    stage_.addChild(view_);
    layout();
    listeners_ += stage_.addEventListener(rt::Event::RESIZE, [this](rt::Event&) { layout(); });
    // The game adds its layers to the stage later; the line stays on top of them.
    listeners_ += stage_.addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) {
        // Moved only when it is not already last, so an ordinary frame leaves the child list
        // alone; the parent test comes first because the index is asked of this stage.
        if (view_->parent() == &stage_ && stage_.getChildIndex(view_) != stage_.numChildren() - 1)
            stage_.setChildIndex(view_, stage_.numChildren() - 1);
    });
}

StorageNotice::~StorageNotice() {
    // Both handlers hold this, so they go before the view is taken down.
    listeners_.clear();
    if (view_->parent()) view_->parent()->removeChild(view_);
}

void StorageNotice::layout() {
    const double w = stage_.stageWidth();
    auto* band = static_cast<rt::Shape*>(view_->getChildByName("band").get());
    // Without the clear, a resize would draw a second half-transparent band over the first and
    // darken it.
    band->graphics().clear();
    band->graphics().beginFill(0x000000, 0.75);
    band->graphics().drawRect(0, 0, w, 18);
    band->graphics().endFill();
    auto* text = static_cast<rt::TextField*>(view_->getChildByName("text").get());
    text->setWidth(w);
    text->setHeight(18);
}

} // namespace shell
