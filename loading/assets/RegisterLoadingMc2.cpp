/*
 * Builds the registration display from drawn shapes instead of stored pictures. The clip's current
 * frame is its only progress state: a frame change runs frameChanged, which repaints the bar from
 * the frame number. The two backgrounds work the same way on their own two frames, so the caller
 * switches their colours separately from the progress.
 */
#include "loading/assets/RegisterLoadingMc2.h"

#include "loading/assets/ArtKit.h"

namespace loading::assets {
namespace {

constexpr double BAR_X = 40, BAR_Y = 96, BAR_W = 340, BAR_H = 14;

// A background plate clip: frame 1 warm dusk, frame 2 cold night.
class Backdrop : public rt::MovieClip {
public:
    Backdrop(bool halo) : halo_(halo) {
        setTotalFrames(2);
        gotoAndStop(1);
        draw();
    }

protected:
    void frameChanged() override { draw(); }

private:
    void draw() {
        const bool night = currentFrame() == 2;
        auto& g = graphics();
        g.clear();
        rt::GradientSpec grad;
        grad.radial = halo_;
        const uint32_t tone = night ? 0x123048 : 0x4A2412;
        // The halo fades from the tone at its centre to full transparency at its edge, so the
        // plate beneath shows through; the plate itself stays nearly opaque.
        grad.colors = halo_ ? std::vector<uint32_t>{tone, art::STAGE} : std::vector<uint32_t>{art::STAGE, tone};
        grad.alphas = halo_ ? std::vector<double>{0.8, 0} : std::vector<double>{0.95, 0.95};
        grad.ratios = {0, 255};
        grad.matrix = halo_ ? rt::gradientBox(RegisterLoadingMc2::WIDTH, 110, 0, 0, 10)
                            : rt::gradientBox(RegisterLoadingMc2::WIDTH, RegisterLoadingMc2::HEIGHT, 1.5708);
        if (!halo_) g.lineStyle(2, art::GOLD, 1);
        g.beginGradientFill(grad);
        if (halo_)
            g.drawEllipse(0, 10, RegisterLoadingMc2::WIDTH, 110);
        else
            g.drawRoundRect(0, 0, RegisterLoadingMc2::WIDTH, RegisterLoadingMc2::HEIGHT, 28);
        g.endFill();
    }
    bool halo_;
};

} // namespace

RegisterLoadingMc2::RegisterLoadingMc2() {
    setTotalFrames(100);
    auto bg1 = std::make_shared<Backdrop>(false);
    bg1->setName("bg1");
    auto bg2 = std::make_shared<Backdrop>(true);
    bg2->setName("bg2");
    addChild(bg1);
    addChild(bg2);
    auto title = art::goldText("txtTitle", WIDTH, 20);
    title->setY(30);
    title->setText("Kahramanın hazırlanıyor");
    addChild(title);
    bar_ = std::make_shared<rt::Shape>();
    bar_->setX(BAR_X);
    bar_->setY(BAR_Y);
    addChild(bar_);
    auto ornaments = std::make_shared<rt::Shape>();
    // The diamond spans x 18 to 34, leaving 6 pixels before the bar at 40; the right one mirrors
    // it.
    art::diamond(ornaments->graphics(), BAR_X - 14, BAR_Y + BAR_H / 2, 8, 8);
    art::diamond(ornaments->graphics(), BAR_X + BAR_W + 14, BAR_Y + BAR_H / 2, 8, 8);
    addChild(ornaments);
    gotoAndStop(1);
    frameChanged();
}

void RegisterLoadingMc2::frameChanged() {
    // The constructor sets the frame count before bar_ exists, hence the null check. Frame 50
    // gives 0.5, a fill of (340 - 4) * 0.5 = 168 pixels.
    if (bar_) art::goldBar(bar_->graphics(), BAR_W, BAR_H, currentFrame() / 100.0);
}

VORNA_DEFINE_CLASS(RegisterLoadingMc2, "asset.smallloading.RegisterLoadingMc2") {
    cls.constructor<>();
}

} // namespace loading::assets
