"""Reads the display tree dumps that an input script's `tree NAME` step writes."""
import json


class Node:
    def __init__(self, data, parent, index):
        self.data, self.parent, self.index = data, parent, index
        self.children = [Node(c, self, i) for i, c in enumerate(data.get("children", []))]

    def __getattr__(self, key):
        try:
            return self.data[key]
        except KeyError:
            raise AttributeError(key) from None

    @property
    def cls(self):
        return self.data["class"]

    @property
    def style(self):
        return self.data.get("stylename")

    @property
    def box(self):
        b = self.data["bounds"]
        return Box(b["x"], b["y"], b["width"], b["height"])

    def walk(self):
        yield self
        for child in self.children:
            yield from child.walk()

    def ancestors(self):
        node = self.parent
        while node is not None and node.parent is not None:
            yield node
            node = node.parent

    def drawn(self):
        """Visible with alpha above 0, it and every ancestor."""
        return all(n.visible and n.alpha > 0 for n in [self, *self.ancestors()])

    def scale_on_stage(self):
        sx, sy = self.scaleX, self.scaleY
        for n in self.ancestors():
            sx, sy = sx * n.scaleX, sy * n.scaleY
        return sx, sy

    def key(self):
        """Where the object stands: child indices, names and classes from the stage down."""
        path, node = [], self
        while node.parent is not None:
            path.append((node.index, node.name, node.cls))
            node = node.parent
        return tuple(reversed(path))

    def find(self, pred, what="object"):
        found = [n for n in self.walk() if n is not self and pred(n)]
        if not found:
            raise AssertionError(what + " not in the display tree")
        return found[0]

    def find_all(self, pred):
        return [n for n in self.walk() if n is not self and pred(n)]

    def named(self, name):
        return self.find(lambda n: n.name == name, "'" + name + "'")

    def styled(self, style, depth=None):
        """The first descendant with the style; with a depth, searched the way the fits do:
        invisible or transparent children are skipped with their descendants."""
        if depth is None:
            return next((n for n in self.walk() if n is not self and n.style == style), None)
        for child in self.children:
            if not child.visible or child.alpha <= 0:
                continue
            if child.style == style:
                return child
            if depth > 0 and child.children:
                found = child.styled(style, depth - 1)
                if found:
                    return found
        return None

    def of_class(self, cls):
        return self.find(lambda n: n.cls == cls, cls)


class Box:
    def __init__(self, x, y, width, height):
        self.x, self.y, self.width, self.height = x, y, width, height

    right = property(lambda self: self.x + self.width)
    bottom = property(lambda self: self.y + self.height)

    def __repr__(self):
        return "Box(%.2f, %.2f, %.2f x %.2f)" % (self.x, self.y, self.width, self.height)


def read(path):
    with open(path, encoding="utf-8") as f:
        root = json.load(f)
    # The stage itself: the root, placed where the stage's own units start.
    for key, value in (("class", "stage"), ("name", ""), ("visible", True), ("alpha", 1), ("x", 0), ("y", 0),
                       ("scaleX", 1), ("scaleY", 1)):
        root.setdefault(key, value)
    root.setdefault("bounds", {"x": 0, "y": 0, "width": root["width"], "height": root["height"]})
    return Node(root, None, 0)
