#pragma once
// Form variables: the body of a form POST, the query of a GET, and the "variables"
// data format of a loader.
#include "runtime/core/class_builder.h"

#include <memory>
#include <string>
#include <string_view>

namespace rt {

// Form variables, kept as dynamic members so code can write `vars.user = "x"`.
// An array value encodes as the name repeated once per element.
class HttpVariables : public Object {
    VORNA_OBJECT(HttpVariables, Object)
public:
    explicit HttpVariables(std::string source = {});
    // Adds the pairs of "a=1&b=2" (form-decoded); a name seen twice becomes an array.
    void decode(const std::string& source);
    // Form-encoded, in the order the names were first set.
    std::string toString() const;
    void setVariable(std::string_view name, Value value) { dynamicMembers().set(name, std::move(value)); }
    Value variable(std::string_view name) const { return dynamicMembers().get(name); }
};
using HttpVariablesPtr = std::shared_ptr<HttpVariables>;

} // namespace rt
