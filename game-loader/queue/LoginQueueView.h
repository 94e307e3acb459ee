#pragma once
// The login queue screen: the queue artwork centred on the stage, with the place drawn
// from the digit strip, the wait and the count.
#include "game-loader/queue/QueueArt.h"
#include "runtime/display/stage.h"

#include <optional>

namespace gameloader::queue {

class LoginQueueView : public rt::Sprite {
    VORNA_OBJECT(LoginQueueView, rt::Sprite)
public:
    // The screen's own words, used while the language table has none for them.
    static constexpr const char* ESTIMATING = "正在估算中";
    static constexpr const char* MINUTES = "  分钟";
    // The count field shows a number of players: a longer text from the site is cut.
    static constexpr size_t MAX_COUNT_TEXT = 16;

    // Puts itself on top of the stage's display.
    static std::shared_ptr<LoginQueueView> create(rt::Stage& stage);
    LoginQueueView();
    ~LoginQueueView() override;

    // wait: minutes, or -2 while the site is estimating.
    void update(double wait, double place, const std::string& count);
    // Writes the wait again, in the language table's words once it has arrived.
    void refreshTexts();
    void dispose();

    QueueAsset* artwork() const { return asset_.get(); }
    static std::string waitText(double wait);

private:
    void centre();
    std::shared_ptr<QueueAsset> asset_;
    std::optional<double> wait_;
    std::shared_ptr<QueueNumberAsset> strip_;
    rt::ListenerHandle resize_;
};

} // namespace gameloader::queue
