#pragma once
// Geometry at the scripting boundary: reads any value with x/y/width/height
// (or a/b/c/d/tx/ty) members and writes plain maps with those members.
#include "runtime/core/value.h"
#include "runtime/display/geometry.h"

namespace rt {

Value pointToValue(PointF p);
PointF pointFromValue(const Value& v);
Value rectToValue(const RectF& r);
RectF rectFromValue(const Value& v);
Value matrixToValue(const Affine& m);
Affine matrixFromValue(const Value& v);

} // namespace rt
