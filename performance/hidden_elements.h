#pragma once
// Interface elements made transparent and closed to pointer input, with what they were
// before, so that they can be given back. Keys are weak: an element the game discards
// is forgotten.
#include "runtime/display/display_object.h"

#include <map>
#include <memory>
#include <set>

namespace performance {

class HiddenElements {
public:
    // Remembers the element's state unless already remembered, then hides it. An element
    // that is not on the stage is left alone.
    void hide(const rt::DisplayObjectPtr& element);
    void restore(const rt::DisplayObject* element);
    // Restores every remembered element that is not in `keep`.
    void restoreExcept(const std::set<const rt::DisplayObject*>& keep);
    void restoreAll() { restoreExcept({}); }
    bool holds(const rt::DisplayObject* element) const;
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::weak_ptr<rt::DisplayObject> element;
        double alpha;
        bool mouseEnabled;
        bool mouseChildren;
    };
    std::map<const rt::DisplayObject*, Entry> entries_;
};

// Closes an element to pointer input (itself and its children).
void closeToPointer(rt::DisplayObject& element);

} // namespace performance
