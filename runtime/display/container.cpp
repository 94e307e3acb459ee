/*
 * Keeps an ordered list of children and the links between them and their parent, with events for
 * arrivals and departures. Additions of new children end in attach and removals in detach, which
 * update list, parent pointer, stage and render versions around the dispatches. Listeners run in
 * the middle of both, so the code checks the tree again afterwards. A small log of changed
 * children, fed by DisplayObject's walk up the ancestors, answers changedChildrenSince.
 */
#include "runtime/display/container.h"

#include "runtime/display/stage.h"

#include <algorithm>

namespace rt {

namespace {
// An object hears the event before its descendants. The copied vector also holds references, so a
// child that a listener removes stays alive until its turn and still gets the event.
void dispatchToSubtree(const DisplayObjectPtr& obj, const char* type) {
    obj->dispatchEvent(std::make_shared<Event>(type));
    if (obj->isContainer()) {
        // A copy: listeners may change the children while we walk.
        auto kids = static_cast<DisplayObjectContainer&>(*obj).children();
        for (auto& c : kids)
            dispatchToSubtree(c, type);
    }
}

[[noreturn]] void rangeError() {
    throw RangeError("The supplied index is out of bounds.", 2006);
}
} // namespace

DisplayObjectContainer::DisplayObjectContainer() {
    isContainer_ = true;
}

// Children can outlive the container through other references, so their raw parent and stage
// pointers are cleared. No removal events are sent.
DisplayObjectContainer::~DisplayObjectContainer() {
    for (auto& c : children_) {
        c->parent_ = nullptr;
        c->setStageRecursive(nullptr);
    }
}

void DisplayObjectContainer::setStageRecursive(Stage* s) {
    DisplayObject::setStageRecursive(s);
    for (auto& c : children_)
        c->setStageRecursive(s);
}

void DisplayObjectContainer::noteChildChanged(const DisplayObject* child, uint64_t version) {
    if (!changes_.empty() && changes_.back().child == child) {
        changes_.back().version = version; // the same child again: one entry
        return;
    }
    // A full log restarts with this change alone. If version is 500, the floor becomes 499: a
    // query for 499 still finds this child, while one for 498 returns false.
    if (changes_.size() >= kLoggedChanges) {
        changes_.clear();
        changesKnownAfter_ = version - 1;
    }
    changes_.push_back({child, version});
}

// The log holds raw pointers, so an entry left behind after detach could name a destroyed child.
void DisplayObjectContainer::forgetChildChanges(const DisplayObject* child) {
    std::erase_if(changes_, [child](const ChildChange& c) { return c.child == child; });
}

// Appends to out without clearing it, and leaves it alone when returning false. With A logged at
// 10, B at 11 and A at 12, a query since 10 yields B, then A.
bool DisplayObjectContainer::changedChildrenSince(uint64_t version, std::vector<const DisplayObject*>& out) const {
    if (version < changesKnownAfter_) return false;
    for (const ChildChange& c : changes_)
        if (c.version > version && std::find(out.begin(), out.end(), c.child) == out.end()) out.push_back(c.child);
    return true;
}

// Expects an index within 0..numChildren. The parent link must be set before touch, so that the
// change climbs to this container, and before ADDED, so that the event can propagate here.
void DisplayObjectContainer::attach(const DisplayObjectPtr& child, size_t index) {
    children_.insert(children_.begin() + long(index), child);
    childListVersion_ = nextRenderVersion();
    child->parent_ = this;
    child->touch();
    child->dispatchEvent(std::make_shared<Event>(Event::ADDED, true));
    // A listener of "added" may have moved the child away already.
    if (child->parent_ != this) return;
    // If a listener removed and re-added the child, the inner attach has already set the stage and
    // sent ADDED_TO_STAGE; comparing stages avoids a second one.
    if (stage() && child->stage() != stage()) {
        child->setStageRecursive(stage());
        dispatchToSubtree(child, Event::ADDED_TO_STAGE);
    }
}

// Both events go out before this method unlinks the child, so listeners can still read its parent
// and stage. The local pointer keeps the child alive after the erase, and wasOn remembers the
// stage for the focus check.
DisplayObjectPtr DisplayObjectContainer::detach(size_t index) {
    DisplayObjectPtr child = children_[index];
    Stage* wasOn = child->stage();
    child->dispatchEvent(std::make_shared<Event>(Event::REMOVED, true));
    if (child->stage()) dispatchToSubtree(child, Event::REMOVED_FROM_STAGE);
    // Listeners may have rearranged the children; find the child again.
    auto it = std::find(children_.begin(), children_.end(), child);
    // A listener has already taken the child out; a new parent it may have by now must not be
    // overwritten.
    if (it == children_.end()) return child;
    children_.erase(it);
    childListVersion_ = nextRenderVersion();
    forgetChildChanges(child.get());
    touch();
    child->parent_ = nullptr;
    child->setStageRecursive(nullptr);
    if (Stage* s = wasOn) {
        // Losing the focus with the tree it was in.
        auto f = s->focus();
        // The links below the child are intact, so contains still works on the detached branch.
        // The direct comparison covers a child that is no container.
        if (f && (f.get() == child.get() ||
                  (child->isContainer() && static_cast<DisplayObjectContainer&>(*child).contains(f.get()))))
            s->setFocus(nullptr);
    }
    return child;
}

DisplayObjectPtr DisplayObjectContainer::addChild(DisplayObjectPtr child) {
    int index = numChildren();
    // Re-adding moves the child to the top, and setChildIndex accepts at most numChildren - 1:
    // with three children the target is 2, not 3.
    if (child && child->parent_ == this) index--;
    return addChildAt(std::move(child), index);
}

DisplayObjectPtr DisplayObjectContainer::addChildAt(DisplayObjectPtr child, int index) {
    if (!child) throw TypeError("Parameter child must be non-null.", 2007);
    if (child.get() == this) throw ArgumentError("An object cannot be added as a child of itself.", 2024);
    // Climbs from this container towards the root, looking for child among the ancestors. A cycle
    // would make such parent walks endless.
    if (child->isContainer() && static_cast<DisplayObjectContainer&>(*child).contains(this))
        throw ArgumentError(
            "An object cannot be added as a child to one of it's children (or children's children, etc.).",
            2150);
    if (child->parent_ == this) {
        setChildIndex(child, index);
        return child;
    }
    if (index < 0 || index > numChildren()) rangeError();
    if (child->parent_) child->parent_->removeChild(child);
    // Leaving the old parent runs listeners that may shrink this list: an index of 3, valid for
    // three children, becomes 2 if one has gone.
    index = std::min(index, numChildren());
    attach(child, size_t(index));
    return child;
}

DisplayObjectPtr DisplayObjectContainer::removeChild(DisplayObjectPtr child) {
    int i = getChildIndex(child);
    if (i < 0) throw ArgumentError("The supplied DisplayObject must be a child of the caller.", 2025);
    return detach(size_t(i));
}

DisplayObjectPtr DisplayObjectContainer::removeChildAt(int index) {
    if (index < 0 || index >= numChildren()) rangeError();
    return detach(size_t(index));
}

void DisplayObjectContainer::removeChildren() {
    while (!children_.empty())
        detach(children_.size() - 1);
}

DisplayObjectPtr DisplayObjectContainer::getChildAt(int index) const {
    if (index < 0 || index >= numChildren()) rangeError();
    return children_[size_t(index)];
}

int DisplayObjectContainer::getChildIndex(const DisplayObjectPtr& child) const {
    auto it = std::find(children_.begin(), children_.end(), child);
    return it == children_.end() ? -1 : int(it - children_.begin());
}

// The index is the position after the move: in A, B, C, D, moving A to 2 gives B, C, A, D.
// Reordering sends no events.
void DisplayObjectContainer::setChildIndex(DisplayObjectPtr child, int index) {
    int from = getChildIndex(child);
    if (from < 0) throw ArgumentError("The supplied DisplayObject must be a child of the caller.", 2025);
    if (index < 0 || index >= numChildren()) rangeError();
    if (from == index) return;
    children_.erase(children_.begin() + from);
    children_.insert(children_.begin() + index, child);
    childListVersion_ = nextRenderVersion();
    touch();
}

void DisplayObjectContainer::swapChildren(DisplayObjectPtr a, DisplayObjectPtr b) {
    int ia = getChildIndex(a), ib = getChildIndex(b);
    if (ia < 0 || ib < 0)
        throw ArgumentError("The supplied DisplayObject must be a child of the caller.", 2025);
    std::swap(children_[size_t(ia)], children_[size_t(ib)]);
    childListVersion_ = nextRenderVersion();
    touch();
}

// Climbs from obj, so the cost grows with depth, not with the size of the subtree. Null gives
// false.
bool DisplayObjectContainer::contains(const DisplayObject* obj) const {
    for (const DisplayObject* o = obj; o; o = o->parent())
        if (o == this) return true;
    return false;
}
bool DisplayObjectContainer::contains(const DisplayObjectPtr& obj) const {
    return contains(obj.get());
}

DisplayObjectPtr DisplayObjectContainer::getChildByName(std::string_view name) const {
    for (auto& c : children_)
        if (c->name() == name) return c;
    return nullptr;
}

// --- reflection ---

Value DisplayObjectContainer::addChildValue(Value c) {
    return Value(addChild(fromValue<DisplayObjectPtr>(c)));
}
Value DisplayObjectContainer::addChildAtValue(Value c, int index) {
    return Value(addChildAt(fromValue<DisplayObjectPtr>(c), index));
}
Value DisplayObjectContainer::removeChildValue(Value c) {
    return Value(removeChild(fromValue<DisplayObjectPtr>(c)));
}
Value DisplayObjectContainer::removeChildAtValue(int index) {
    return Value(removeChildAt(index));
}
Value DisplayObjectContainer::getChildAtValue(int index) const {
    return Value(getChildAt(index));
}
// Raises an error for an object that is not a child, where getChildIndex returns -1.
int DisplayObjectContainer::getChildIndexValue(Value c) const {
    int i = getChildIndex(c.as<DisplayObject>());
    if (i < 0) throw ArgumentError("The supplied DisplayObject must be a child of the caller.", 2025);
    return i;
}
void DisplayObjectContainer::setChildIndexValue(Value c, int index) {
    setChildIndex(fromValue<DisplayObjectPtr>(c), index);
}
bool DisplayObjectContainer::containsValue(Value c) const {
    return contains(c.as<DisplayObject>());
}
Value DisplayObjectContainer::getChildByNameValue(std::string name) const {
    auto c = getChildByName(name);
    return c ? Value(c) : Value(nullptr);
}

VORNA_DEFINE_CLASS(DisplayObjectContainer, "vorna.display.DisplayObjectContainer") {
    cls.accessor("numChildren", &DisplayObjectContainer::numChildren)
        .accessor("mouseChildren", &DisplayObjectContainer::mouseChildren,
                  &DisplayObjectContainer::setMouseChildren)
        .accessor("tabChildren", &DisplayObjectContainer::tabChildren,
                  &DisplayObjectContainer::setTabChildren)
        .method("addChild", &DisplayObjectContainer::addChildValue)
        .method("addChildAt", &DisplayObjectContainer::addChildAtValue)
        .method("removeChild", &DisplayObjectContainer::removeChildValue)
        .method("removeChildAt", &DisplayObjectContainer::removeChildAtValue)
        .method("removeChildren", &DisplayObjectContainer::removeChildren)
        .method("getChildAt", &DisplayObjectContainer::getChildAtValue)
        .method("getChildIndex", &DisplayObjectContainer::getChildIndexValue)
        .method("setChildIndex", &DisplayObjectContainer::setChildIndexValue)
        .method("contains", &DisplayObjectContainer::containsValue)
        .method("getChildByName", &DisplayObjectContainer::getChildByNameValue);
}

} // namespace rt
