/*
 * Converts between form-encoded text and the dynamic members of an object, where a repeated name
 * is held as one array.
 */
#include "runtime/net/http_variables.h"

#include "runtime/util/text.h"

namespace rt {

HttpVariables::HttpVariables(std::string source) {
    if (!source.empty()) decode(source);
}

// Adds to the members already there. "a=1&a=2&a=3" gives 1, then [1, 2], then [1, 2, 3]. Just the
// first "=" splits, so "a=b=c" has the value "b=c", and a bare "a" has an empty one.
void HttpVariables::decode(const std::string& source) {
    for (auto& pair : split(source, "&")) {
        if (pair.empty()) continue;
        auto eq = pair.find('=');
        std::string name = urlDecode(pair.substr(0, eq));
        std::string value = eq == std::string::npos ? std::string() : urlDecode(pair.substr(eq + 1));
        ValueMap& m = dynamicMembers();
        if (!m.has(name)) {
            m.set(name, Value(value));
        } else if (auto arr = m.get(name).arrayValue()) {
            arr->push_back(Value(value));
        } else {
            m.set(name, Value::array({m.get(name), Value(value)}));
        }
    }
}

// The array [1, 2] under a gives "a=1&a=2"; an empty array adds nothing.
std::string HttpVariables::toString() const {
    std::string out;
    auto add = [&](const std::string& name, const Value& v) {
        if (!out.empty()) out += '&';
        out += urlEncode(name);
        out += '=';
        out += urlEncode(v.toString());
    };
    for (auto& [name, v] : dynamicMembers().entries()) {
        if (auto arr = v.arrayValue()) {
            for (auto& item : *arr)
                add(name, item);
        } else {
            add(name, v);
        }
    }
    return out;
}

VORNA_DEFINE_CLASS(HttpVariables, "vorna.net.HttpVariables") {
    cls.constructor<std::string>()
        .method("decode", &HttpVariables::decode)
        .method("toString", &HttpVariables::toString);
}

} // namespace rt
