#pragma once
// Styled displays with numbered frames (from 1) that the layout's frame switch reaches:
// images and filtered texts. Buttons keep their frames to their own pointer states.
// A framework interface named under ui.core; it lies here because the utilities act on it.
namespace ui {

class IFramed {
public:
    virtual ~IFramed() = default;
    virtual void setFrame(int frame) = 0;
};

} // namespace ui
