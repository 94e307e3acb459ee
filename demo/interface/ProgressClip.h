#pragma once
// A progress bar as the loading art's timelines have it: a holder whose child "pro" is a
// 100-frame clip, frame n showing n % of the bar.
#include "loading/assets/ArtKit.h"
#include "runtime/display/sprite.h"

#include <memory>
#include <string>

namespace demoart {

class ProClip : public rt::MovieClip {
public:
    ProClip(double w, double h) : w_(w), h_(h) {
        setName("pro");
        setTotalFrames(100);
        gotoAndStop(1);
        frameChanged();
    }

protected:
    void frameChanged() override { loading::art::goldBar(graphics(), w_, h_, currentFrame() / 100.0); }

private:
    double w_, h_;
};

inline std::shared_ptr<rt::Sprite> progressBar(const std::string& name, double x, double y, double w, double h) {
    auto holder = std::make_shared<rt::Sprite>();
    holder->setName(name);
    holder->setX(x);
    holder->setY(y);
    holder->addChild(std::make_shared<ProClip>(w, h));
    return holder;
}

} // namespace demoart
