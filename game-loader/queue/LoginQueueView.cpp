/*
 * Fills the queue artwork with the current wait, place and count and keeps it centred as the stage
 * changes size. Text fields are looked up by name at each update, and a field the artwork lacks is
 * skipped. The last wait is remembered so that its text can be written again without a new answer
 * from the site. Updates belong before dispose, which releases the artwork and the digit strip
 * they draw with.
 */
#include "game-loader/queue/LoginQueueView.h"

#include "game-loader/queue/QueueTexts.h"
#include "game-loader/utils/CopyBitmapDataUtils.h"
#include "runtime/text/text_field.h"
#include "runtime/util/text.h"
#include "toplevel/StageReferance.h"

#include <cmath>

namespace gameloader::queue {

namespace {
// Null when the child is missing or is not a text field. The pointer is borrowed and stays good
// only while the artwork keeps the child.
rt::TextField* field(rt::DisplayObjectContainer& art, const char* name) {
    return dynamic_cast<rt::TextField*>(art.getChildByName(name).get());
}
} // namespace

std::shared_ptr<LoginQueueView> LoginQueueView::create(rt::Stage& stage) {
    auto view = std::make_shared<LoginQueueView>();
    stage.addChild(view);
    view->centre();
    return view;
}

LoginQueueView::LoginQueueView()
    : asset_(std::make_shared<QueueAsset>()), strip_(std::make_shared<QueueNumberAsset>()) {
    addChild(asset_);
    resize_ = toplevel::StageReferance::addEventListener(rt::Event::RESIZE, [this](rt::Event&) { centre(); });
}

LoginQueueView::~LoginQueueView() { resize_.remove(); }

// Truncation keeps the artwork on whole pixels: 400 wide on a stage of 1001 gives x 300, not
// 300.5.
void LoginQueueView::centre() {
    asset_->setX(std::trunc((toplevel::StageReferance::stageWidth() - asset_->width()) / 2));
    asset_->setY(std::trunc((toplevel::StageReferance::stageHeight() - asset_->height()) / 2));
}

std::string LoginQueueView::waitText(double wait) {
    return wait == -2 ? queueText(ESTIMATING_KEY, ESTIMATING) : rt::Value(wait).toString() + queueText(MINUTES_KEY, MINUTES);
}

void LoginQueueView::update(double wait, double place, const std::string& count) {
    wait_ = wait;
    if (auto* t = field(*asset_, "countTxt")) t->setText(rt::cutWithEllipsis(count, MAX_COUNT_TEXT));
    if (auto* t = field(*asset_, "timeTxt")) t->setText(waitText(wait));
    auto numberPos = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(asset_->getChildByName("numberPos"));
    if (numberPos && strip_) CopyBitmapDataUtils::getNumberView(*numberPos, place, *strip_, 20, 22, 15, 20);
}

void LoginQueueView::refreshTexts() {
    if (!asset_) return;
    // wait_ is empty until the first update, so no wait is shown before the site has given one.
    if (auto* t = field(*asset_, "timeTxt"); t && wait_) t->setText(waitText(*wait_));
}

void LoginQueueView::dispose() {
    // The resize listener goes first, because centre uses asset_, which is reset below.
    resize_.remove();
    if (asset_) {
        asset_->stop();
        removeChild(asset_);
        asset_.reset();
    }
    if (auto* p = parent()) p->removeChild(self<rt::DisplayObject>());
    strip_.reset();
}

VORNA_DEFINE_CLASS(LoginQueueView, "queue.LoginQueueView") {
    cls.method("dispose", &LoginQueueView::dispose);
}

} // namespace gameloader::queue
