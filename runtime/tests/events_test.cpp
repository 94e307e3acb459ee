/*
 * Checks how an event travels along a chain of dispatchers linked by propagationParent. Most tests
 * build a root-mid-leaf Tree, dispatch on the leaf and compare a log that the listeners write, so
 * both the order and the absence of calls are verified. The rest cover cancelling, dispatching one
 * event twice and the lifetime of listener handles.
 */
#include "runtime/events/event_dispatcher.h"

#include <gtest/gtest.h>

namespace {

// A dispatcher with a parent, standing in for display objects.
class Node : public rt::EventDispatcher {
public:
    // The parent is a raw pointer and is not owned, so a parent has to outlive its children's
    // dispatches.
    explicit Node(std::string name, Node* parent = nullptr) : name(std::move(name)), parent(parent) {}
    EventDispatcher* propagationParent() const override { return parent; }
    std::string name;
    Node* parent;
};

struct Tree {
    // Members initialise in declaration order, and each node takes the address of the one before
    // it, so these three lines must keep their order.
    std::shared_ptr<Node> root = std::make_shared<Node>("root");
    std::shared_ptr<Node> mid = std::make_shared<Node>("mid", root.get());
    std::shared_ptr<Node> leaf = std::make_shared<Node>("leaf", mid.get());
    std::vector<std::string> log;

    // Logs "tag@phase", where 1 is capture, 2 the target and 3 bubbling. The listener holds this
    // Tree's address, so the Tree must stay in place while its nodes can dispatch.
    rt::ListenerHandle listen(Node& n, const std::string& tag, bool capture = false, int priority = 0) {
        return n.addEventListener(
            "click",
            [this, tag](rt::Event& e) { log.push_back(tag + "@" + std::to_string(e.eventPhaseNumber())); },
            capture, priority);
    }
};

} // namespace

TEST(Events, PhasesRunCaptureDownTargetThenBubbleUpByPriority) {
    Tree t;
    t.listen(*t.root, "root-bubble");
    t.listen(*t.root, "root-capture", true);
    t.listen(*t.mid, "mid-capture", true);
    t.listen(*t.mid, "mid-low", false, -5);
    t.listen(*t.mid, "mid-high", false, 10);
    t.listen(*t.mid, "mid-first-0");
    t.listen(*t.mid, "mid-second-0");
    // A capture listener on the target itself does not run, so this tag is absent from the
    // expected logs.
    t.listen(*t.leaf, "leaf-capture-ignored", true);
    t.listen(*t.leaf, "leaf");
    t.leaf->dispatchEvent(std::make_shared<rt::Event>("click", true));
    // On mid, priority 10 runs before the two listeners at 0, which keep their order of
    // registration, and -5 comes last.
    EXPECT_EQ(t.log,
              (std::vector<std::string>{"root-capture@1", "mid-capture@1", "leaf@2", "mid-high@3",
                                        "mid-first-0@3", "mid-second-0@3", "mid-low@3", "root-bubble@3"}));

    t.log.clear();
    t.leaf->dispatchEvent(std::make_shared<rt::Event>("click", false)); // no bubbling
    EXPECT_EQ(t.log, (std::vector<std::string>{"root-capture@1", "mid-capture@1", "leaf@2"}));
}

TEST(Events, StoppingPropagation) {
    Tree t;
    t.mid->addEventListener("click", [&](rt::Event& e) {
        t.log.push_back("mid-stop");
        e.stopPropagation();
    });
    // stopPropagation still lets the other listeners of the same node run;
    // stopImmediatePropagation, tested below, cuts those off too.
    t.listen(*t.mid, "mid-same-node");
    t.listen(*t.root, "root");
    t.leaf->dispatchEvent(std::make_shared<rt::Event>("click", true));
    EXPECT_EQ(t.log, (std::vector<std::string>{"mid-stop", "mid-same-node@3"}));

    Tree u;
    u.leaf->addEventListener("click", [&](rt::Event& e) {
        u.log.push_back("leaf-stop-now");
        e.stopImmediatePropagation();
    });
    u.listen(*u.leaf, "leaf-after");
    u.listen(*u.mid, "mid");
    u.leaf->dispatchEvent(std::make_shared<rt::Event>("click", true));
    EXPECT_EQ(u.log, (std::vector<std::string>{"leaf-stop-now"}));
}

TEST(Events, AddingAndRemovingDuringDispatch) {
    Tree t;
    // Declared ahead of the first listener, which captures it by reference, and filled in after
    // that listener is registered, so the removed one is second in line.
    rt::ListenerHandle later;
    t.leaf->addEventListener("click", [&](rt::Event&) {
        t.log.push_back("first");
        later.remove();
        t.listen(*t.leaf, "added-now");
        t.listen(*t.root, "added-on-root");
    });
    later = t.listen(*t.leaf, "removed-before-its-turn");
    t.leaf->dispatchEvent(std::make_shared<rt::Event>("click", true));
    // Additions wait for the next dispatch, even on root, which the bubbling event had yet to
    // reach.
    EXPECT_EQ(t.log, (std::vector<std::string>{"first"}));
    t.log.clear();
    t.leaf->dispatchEvent(std::make_shared<rt::Event>("click", true));
    // The first listener adds another pair during this run, and these wait as well. It also calls
    // remove() on a handle already removed.
    EXPECT_EQ(t.log.size(), 3u); // first, added-now, added-on-root
    EXPECT_FALSE(later.active());
}

TEST(Events, CancellableDefaultAndRedispatchClones) {
    auto n = std::make_shared<Node>("n");
    n->addEventListener("locationChanging", [](rt::Event& e) { e.preventDefault(); });
    auto cancellable = std::make_shared<rt::Event>("locationChanging", false, true);
    // dispatchEvent returns false once the default is prevented; an event that is not cancellable
    // ignores preventDefault and returns true.
    EXPECT_FALSE(n->dispatchEvent(cancellable));
    EXPECT_TRUE(n->dispatchEvent(std::make_shared<rt::Event>("locationChanging", false, false)));

    auto other = std::make_shared<Node>("other");
    rt::EventDispatcher* seenTarget = nullptr;
    other->addEventListener("locationChanging", [&](rt::Event& e) { seenTarget = e.target(); });
    other->dispatchEvent(cancellable); // dispatched before: a clone goes out
    EXPECT_EQ(seenTarget, other.get());
    // The original keeps the target of its first dispatch.
    EXPECT_EQ(cancellable->target(), n.get());
}

TEST(Events, ListenerDoesNotOutliveDispatcher) {
    rt::ListenerHandle h;
    {
        auto n = std::make_shared<Node>("n");
        h = n->addEventListener("x", [](rt::Event&) {});
        EXPECT_TRUE(h.active());
    }
    EXPECT_FALSE(h.active());
    h.remove(); // harmless
}
