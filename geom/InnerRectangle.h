#pragma once
// A box computed from an owner's size by a lock rule, written in styles as three to
// five comma-separated numbers.
#include "runtime/core/class_builder.h"
#include "runtime/geom/rectangle.h"

#include <string_view>
#include <vector>

namespace geom {

class InnerRectangle : public rt::Object {
    VORNA_OBJECT(InnerRectangle, rt::Object)
public:
    // Three numbers a, b, c: a, b, c, -9999 with lock c; four: lock 0; five: the lock last.
    // Any other count raises an ArgumentError.
    explicit InnerRectangle(const std::vector<int>& numbers);
    InnerRectangle(int p1, int p2, int p3, int p4 = -9999, int lock = 0);
    explicit InnerRectangle(rt::Args args);
    // From the comma-separated text of a style property.
    static std::shared_ptr<InnerRectangle> parse(std::string_view text);

    rt::Rectangle getInnerRect(int ownerWidth, int ownerHeight) const;
    bool equals(const InnerRectangle* other) const;

    int para1 = 0, para2 = 0, para3 = 0, para4 = 0, lockDirection = 0;

private:
    void assign(const std::vector<int>& numbers);
    rt::Value getInnerRectValue(int w, int h) const;
};
using InnerRectanglePtr = std::shared_ptr<InnerRectangle>;

} // namespace geom
