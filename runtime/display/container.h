#pragma once
// Display objects that own children, drawn in index order (last on top).
#include "runtime/display/interactive_object.h"

namespace rt {

class DisplayObjectContainer : public InteractiveObject {
    VORNA_OBJECT(DisplayObjectContainer, InteractiveObject)
public:
    DisplayObjectContainer();
    ~DisplayObjectContainer() override;

    int numChildren() const { return int(children_.size()); }
    // A child that has another parent is taken from it first. Adding an ancestor
    // of this container (or itself) raises an ArgumentError; a bad index a RangeError.
    DisplayObjectPtr addChild(DisplayObjectPtr child);
    DisplayObjectPtr addChildAt(DisplayObjectPtr child, int index);
    DisplayObjectPtr removeChild(DisplayObjectPtr child);
    DisplayObjectPtr removeChildAt(int index);
    void removeChildren();
    DisplayObjectPtr getChildAt(int index) const;
    int getChildIndex(const DisplayObjectPtr& child) const;
    void setChildIndex(DisplayObjectPtr child, int index);
    void swapChildren(DisplayObjectPtr a, DisplayObjectPtr b);
    // True for this container itself and anything below it.
    bool contains(const DisplayObjectPtr& obj) const;
    bool contains(const DisplayObject* obj) const;
    DisplayObjectPtr getChildByName(std::string_view name) const;
    const std::vector<DisplayObjectPtr>& children() const { return children_; }

    bool mouseChildren() const { return mouseChildren_; }
    void setMouseChildren(bool v) { mouseChildren_ = v; }
    bool tabChildren() const { return tabChildren_; }
    void setTabChildren(bool v) { tabChildren_ = v; }

protected:
    void setStageRecursive(Stage* s) override;

private:
    void attach(const DisplayObjectPtr& child, size_t index);
    DisplayObjectPtr detach(size_t index);
    Value addChildValue(Value c);
    Value addChildAtValue(Value c, int index);
    Value removeChildValue(Value c);
    Value removeChildAtValue(int index);
    Value getChildAtValue(int index) const;
    int getChildIndexValue(Value c) const;
    void setChildIndexValue(Value c, int index);
    bool containsValue(Value c) const;
    Value getChildByNameValue(std::string name) const;

    std::vector<DisplayObjectPtr> children_;
    bool mouseChildren_ = true;
    bool tabChildren_ = true;
};

} // namespace rt
