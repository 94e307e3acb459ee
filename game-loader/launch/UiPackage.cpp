/*
 * Turns a compressed package of named component sets into calls of a setup function. The package
 * is inflated whole, all entries are then read in one pass, and only after that is each body
 * handed on. A malformed entry near the end therefore stops the work before the first setup call.
 */
#include "game-loader/launch/UiPackage.h"

#include "runtime/core/error.h"
#include "runtime/util/zlib.h"

namespace gameloader {

namespace {
rt::EOFError endOfFile() { return rt::EOFError("End of file was encountered.", rt::errnum::EndOfFile); }
} // namespace

std::vector<UiPackageEntry> readUiPackageEntries(std::span<const uint8_t> data, std::string* lastName) {
    std::vector<UiPackageEntry> entries;
    size_t at = 0;
    while (at < data.size()) {
        // Cleared before each entry, so a failure in the length or the name is not reported under
        // the previous entry's name.
        if (lastName) lastName->clear();
        const int8_t nameLength = int8_t(data[at++]);
        if (nameLength < 0)
            throw rt::RangeError("negative entry name length " + std::to_string(nameLength), 2006);
        // Compared with the bytes left instead of adding to `at`, so a huge length cannot wrap
        // around.
        if (size_t(nameLength) > data.size() - at) throw endOfFile();
        UiPackageEntry entry;
        entry.name.assign(reinterpret_cast<const char*>(data.data() + at), size_t(nameLength));
        at += size_t(nameLength);
        if (lastName) *lastName = entry.name;
        if (data.size() - at < 4) throw endOfFile();
        // Highest byte first: 00 00 01 02 gives 258.
        const uint32_t bodyLength = uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 |
                                    uint32_t(data[at + 2]) << 8 | uint32_t(data[at + 3]);
        at += 4;
        if (bodyLength > data.size() - at) throw endOfFile();
        entry.body = std::string_view(reinterpret_cast<const char*>(data.data() + at), bodyLength);
        at += bodyLength;
        entries.push_back(std::move(entry));
    }
    return entries;
}

size_t unpackUiPackage(std::span<const uint8_t> package,
                       const std::function<void(const std::string& name, std::string_view body)>& setup,
                       const std::function<void(const std::string& name, const std::exception& error)>& failed) {
    std::string current;
    try {
        // The entry bodies point into this buffer, so `setup` must copy whatever it keeps after
        // this call.
        const std::vector<uint8_t> inflated = rt::zlibInflate(package);
        for (const UiPackageEntry& entry : readUiPackageEntries(inflated, &current)) {
            // Reading has left the last entry's name here; `failed` needs the one being set up.
            current = entry.name;
            setup(entry.name, entry.body);
        }
        return inflated.size();
    } catch (const std::exception& e) {
        if (failed) failed(current, e);
        throw;
    }
}

} // namespace gameloader
