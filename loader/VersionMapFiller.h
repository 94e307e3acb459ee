#pragma once
// Enters version entries into the version map in bulk. The entries' FileVo objects come
// from shared blocks instead of one allocation each; a block is freed when the last
// entry made from it is gone.
#include "loader/VersionTable.h"

#include <memory>
#include <string>

namespace loader {

class VersionMapFiller {
public:
    // Keys are the entry names under the resource root, or the bare names.
    explicit VersionMapFiller(bool underResourceRoot);
    ~VersionMapFiller();

    // Makes room in the map for this many more entries.
    void reserve(size_t more);
    // An entry under a key already present replaces it.
    void enter(const VersionEntry& e);

    class Blocks;

private:
    std::shared_ptr<Blocks> blocks_;
    std::string root_;
};

} // namespace loader
