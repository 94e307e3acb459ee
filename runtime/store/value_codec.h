#pragma once
// The runtime's own serialisation of values: what key/value stores keep on disk and
// what a deep copy goes through.
//
// Texts, numbers (int, uint and double kept apart), flags, undefined and null, dates,
// byte buffers, arrays, plain maps and XML survive as they are. An object becomes a plain
// map of its declared variables and dynamic members; functions are left out. Shared
// arrays, maps and buffers stay shared, so cycles survive too.
//
// decodeValue treats its input as hostile: every length is checked against what is
// left, nesting is bounded, and anything malformed raises IOError #2038.
#include "runtime/core/value.h"

#include <cstdint>
#include <span>
#include <vector>

namespace rt {

std::vector<uint8_t> encodeValue(const Value& v);
Value decodeValue(std::span<const uint8_t> bytes);

// A copy that shares nothing with the original.
Value deepCopy(const Value& v);

} // namespace rt
