#pragma once
// Styled displays with numbered frames (from 1) that a frame number switches.
namespace ui {

class IFramed {
public:
    virtual ~IFramed() = default;
    virtual void setFrame(int frame) = 0;
};

} // namespace ui
