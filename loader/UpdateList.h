#pragma once
// The update list as read: version steps in document order, each with the address
// patterns of the files anywhere below it. Files below nested steps are kept once and
// every step holds a range of that one list, so a list costs memory in its length
// however deeply its versions nest.
#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace loader {

struct UpdateStep {
    int from = 0;
    int to = 0;
    size_t firstFile = 0; // [firstFile, endFile) of UpdateList::files
    size_t endFile = 0;
};

struct UpdateList {
    std::vector<UpdateStep> steps;
    std::vector<std::string> files; // the `value` of every file below some step, in document order
};

// Every `version` at or below `root`, without recursion. A `from` or `to` that is not a
// number throws rt::TypeError; numbers past an int's range take the nearest bound.
UpdateList readUpdateList(pugi::xml_node root);

} // namespace loader
