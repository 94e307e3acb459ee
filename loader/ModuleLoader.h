#pragma once
// Content loader for code modules (load type 3): strips and checks the MD5 header when
// the file's MD5 name calls for one, rebuilds the scrambled form, and loads the module
// into the shared definition space. The runtime verifies the module's signature before
// any of its code runs.
#include "loader/DisplayLoader.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace loader {

class ModuleLoader : public DisplayLoader {
    VORNA_OBJECT(ModuleLoader, DisplayLoader)
public:
    static constexpr size_t MD5_HEADER_SIZE = 37;

    void loadFromBytes(rt::BytesPtr bytes, LoaderInfoPtr info) override;
    void dispose() override;

    static rt::Value getDefinition(const std::string& name);
    static bool hasDefinition(const std::string& name);

    // The module bytes of a stored file, or nothing when a test fails: with a non-empty
    // `headerName` the file carries the 37-byte header whose name must match, and a
    // non-zero `expectedSize` must be within the size tolerance of the whole file. A file
    // that does not begin with the compressed-module signature is rebuilt from its
    // scrambled form.
    // The name a module at this address must be signed with: its file name without the
    // extension and without an MD5 name.
    static std::string askedName(const std::string& url);

    static std::optional<std::vector<uint8_t>> moduleBytes(std::span<const uint8_t> file,
                                                           std::string_view headerName, int expectedSize);

private:
    // The copy it came from is dropped, wherever it was kept, and fetched afresh next time.
    void refused(const std::string& why) override;

    std::vector<uint8_t> module_;
};

} // namespace loader
