/*
 * Declares a window whose parts can be given either as ready objects or as style strings that a
 * factory turns into objects. Each part is owned by the frame, which disposes it when it is
 * replaced or when the frame itself is disposed. The properties feed Component's change cycle, so
 * several of them set between beginChanges() and commitChanges() cost one draw. All frames share
 * the two sounds and the count of open frames.
 */
#pragma once
// A window: background, title, content area, close button and drag area. It answers
// Escape, Enter and its close button with response codes and leaves closing to its owner.
#include "geom/InnerRectangle.h"
#include "geom/OuterRectPos.h"
#include "runtime/text/text_field.h"
#include "ui/controls/BaseButton.h"
#include "ui/core/Component.h"

#include <string>

namespace ui {

class Frame : public Component {
    VORNA_OBJECT(Frame, Component)
public:
    Frame();

    void setBackStyle(std::string style);
    std::string backStyle() const { return backStyle_; }
    void setBackgound(rt::DisplayObjectPtr display);
    const rt::DisplayObjectPtr& backgound() const { return back_; }
    void setClosestyle(std::string style);
    std::string closestyle() const { return closeStyle_; }
    // Hands the button over to the frame; one that is replaced gets disposed and must not be used
    // again.
    void setCloseButton(std::shared_ptr<BaseButton> button);
    const std::shared_ptr<BaseButton>& closeButton() const { return close_; }
    void setCloseInnerRectString(std::string text);
    std::string closeInnerRectString() const { return closeRectText_; }
    void setCloseButtonEnable(bool on);
    bool closeButtonEnable() const { return closeEnable_; }
    void setContainerX(double v);
    void setContainerY(double v);
    double containerX() const { return containerX_; }
    double containerY() const { return containerY_; }
    // Set to false before dispose() to keep the objects in the content area alive for use
    // elsewhere.
    bool disposeChildren = true;
    void setMoveEnable(bool on);
    bool moveEnable() const { return moveEnable_; }
    void setMoveInnerRectString(std::string text);
    std::string moveInnerRectString() const { return moveRectText_; }
    void setTitleStyle(std::string style);
    std::string titleStyle() const { return titleStyle_; }
    void setTitle(rt::DisplayObjectPtr title);
    void setTitleText(std::string text);
    std::string titleText() const { return titleText_; }
    void setTitleOuterRectPosString(std::string text);
    std::string titleOuterRectPosString() const { return titleRectText_; }
    void setEscEnable(bool on);
    bool escEnable() const { return escEnable_; }
    void setEnterEnable(bool on);
    bool enterEnable() const { return enterEnable_; }
    unsigned frameType = 0;

    void addToContent(const rt::DisplayObjectPtr& d) { content_->addChild(d); }
    void addToContentAt(const rt::DisplayObjectPtr& d, int index) { content_->addChildAt(d, index); }
    // Valid as long as the frame exists, since content_ is made in the constructor and not
    // replaced.
    rt::Sprite& content() const { return *content_; }
    rt::Sprite& moveArea() const { return *moveArea_; }
    // Sends "response" with any code.
    void onResponse(int code, bool flag = true);
    void dispose() override;

    static rt::Value closeSoundFunc;
    static rt::Value submitSoundFunc;
    // Stays true when a counted frame is merely taken off the stage; its place is given back in
    // dispose().
    static bool hasOpenFrame() { return openCount_ > 0; }
    static void setHasOpenFrame(bool on);

protected:
    void onProppertiesUpdate() override;
    void addChildren() override;

private:
    void onKey(rt::Event& e);
    // Hides the inherited startDrag(), which it calls after checking for a stage.
    void startDrag();
    void endDrag();
    bool focusInside() const;

    // The texts as they were given, so the getters return them unchanged beside the parsed forms
    // below.
    std::string backStyle_, closeStyle_, closeRectText_, moveRectText_, titleStyle_, titleText_, titleRectText_;
    rt::DisplayObjectPtr back_, title_;
    std::shared_ptr<BaseButton> close_;
    geom::InnerRectanglePtr closeRect_, moveRect_;
    geom::OuterRectPosPtr titlePos_;
    // All off at first: a new frame answers neither key and cannot be dragged until the setters
    // turn these on.
    bool closeEnable_ = false, moveEnable_ = false, escEnable_ = false, enterEnable_ = false;
    double containerX_ = 0, containerY_ = 0;
    std::shared_ptr<rt::Sprite> content_, moveArea_;
    void dropDragWatch();
    // The four drag handles are filled only during a move, so they also tell endDrag() and
    // dispose() whether one is running.
    rt::ListenerHandle closeClick_, keys_, movePress_, dragMove_, dragUp_, dragMoveOnStage_, dragUpOnStage_, press_,
        attach_;
    // True while this frame holds a place in openCount_.
    bool counted_ = false;
    static inline int openCount_ = 0;
};

} // namespace ui
