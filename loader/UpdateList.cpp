/*
 * Walks an update document once and flattens its nested version elements into a list of steps and
 * a list of files. A step is added when its element is entered, with its range starting at the
 * current file count, and the range is closed when the element is left. An outer step therefore
 * also covers the files of the steps nested in it.
 */
#include "loader/UpdateList.h"

#include "runtime/core/error.h"
#include "runtime/util/numbers.h"
#include "runtime/util/text.h"

#include <cmath>
#include <cstring>

namespace loader {

namespace {

int readInt(pugi::xml_node n, const char* name) {
    double v = rt::parseInt(n.attribute(name).value(), 10);
    if (!std::isfinite(v)) throw rt::TypeError(std::string("not a number: ") + name);
    return rt::clampToInt(v);
}

} // namespace

UpdateList readUpdateList(pugi::xml_node root) {
    UpdateList list;
    std::vector<size_t> open; // steps whose element is being walked
    auto enter = [&](pugi::xml_node n) {
        if (n.type() != pugi::node_element) return;
        if (std::strcmp(n.name(), "version") == 0) {
            list.steps.push_back({readInt(n, "from"), readInt(n, "to"), list.files.size(), 0});
            // Holds an index, not a pointer, because a nested version can make list.steps
            // reallocate.
            open.push_back(list.steps.size() - 1);
        } else if (std::strcmp(n.name(), "file") == 0 && !open.empty()) {
            list.files.emplace_back(n.attribute("value").value());
        }
    };
    auto leave = [&](pugi::xml_node n) {
        if (n.type() == pugi::node_element && std::strcmp(n.name(), "version") == 0) {
            // With file a, a nested version holding b, then file c, the inner range is [1, 2) and
            // the outer [0, 3).
            list.steps[open.back()].endFile = list.files.size();
            open.pop_back();
        }
    };
    for (pugi::xml_node n = root; n;) {
        enter(n);
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        for (;;) {
            leave(n);
            // Tested before the sibling step, so the walk cannot run on into elements beside root.
            if (n == root) {
                n = pugi::xml_node();
                break;
            }
            if (n.next_sibling()) {
                n = n.next_sibling();
                break;
            }
            n = n.parent();
        }
    }
    return list;
}

} // namespace loader
