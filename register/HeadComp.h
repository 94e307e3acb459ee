#pragma once
// One hero's head on the character creation screen: a small picture on its background,
// a hover frame, and when selected a larger picture with a light behind the hero.
#include "runtime/display/sprite.h"
#include "ui/core/Component.h"

#include <memory>

namespace creation {

class HeadComp : public ui::Component {
    VORNA_OBJECT(HeadComp, ui::Component)
public:
    static constexpr const char* ART = "asset.mainloadingii.register.";
    static constexpr double SMALL_SCALE = 0.65;

    // (head id, click handler); the handler receives the click event.
    explicit HeadComp(rt::Args args);

    int headId() const { return headId_; }
    bool selected() const { return selected_; }
    void setSelected(bool on);
    rt::Sprite* inner() const { return inner_.get(); }
    rt::DisplayObject* hoverFrame() const { return hover_.get(); }
    rt::DisplayObject* light() const { return light_.get(); }
    void dispose() override;

private:
    rt::DisplayObjectPtr art(const std::string& name);

    int headId_ = 0;
    rt::Value clickHandler_;
    bool selected_ = false;
    std::shared_ptr<rt::Sprite> inner_;
    rt::DisplayObjectPtr hover_;
    rt::DisplayObjectPtr light_;
    rt::ListenerGroup own_;
};

} // namespace creation
