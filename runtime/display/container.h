#pragma once
// Display objects that own children, drawn in index order (last on top).
#include "runtime/display/interactive_object.h"

#include <cstdint>
#include <memory>
#include <vector>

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

    // Children whose picture or place changed after `version` (a render version), for
    // renderers that redraw only what changed. False when the container no longer knows
    // that far back: then every child has to be looked at.
    bool changedChildrenSince(uint64_t version, std::vector<const DisplayObject*>& out) const;
    // Changes whenever children are added, removed or reordered.
    uint64_t childListVersion() const { return childListVersion_; }
    // The renderer's index of where the children lie, kept with the container.
    struct ChildIndex;
    std::shared_ptr<ChildIndex>& childIndex() const { return childIndex_; }

    bool mouseChildren() const { return mouseChildren_; }
    void setMouseChildren(bool v) { mouseChildren_ = v; }
    bool tabChildren() const { return tabChildren_; }
    void setTabChildren(bool v) { tabChildren_ = v; }

protected:
    void setStageRecursive(Stage* s) override;

private:
    friend class DisplayObject;
    // A short log of changed children; older entries are dropped, and then the log only
    // answers for versions after the drop.
    static constexpr size_t kLoggedChanges = 32;
    struct ChildChange {
        const DisplayObject* child;
        uint64_t version;
    };
    void noteChildChanged(const DisplayObject* child, uint64_t version);
    void forgetChildChanges(const DisplayObject* child);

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
    std::vector<ChildChange> changes_;
    uint64_t changesKnownAfter_ = 0;
    uint64_t childListVersion_ = 0;
    mutable std::shared_ptr<ChildIndex> childIndex_;
    bool mouseChildren_ = true;
    bool tabChildren_ = true;
};

} // namespace rt
