#pragma once
// The version tables' file format: a zlib stream of a zlib stream of an XML document
// whose Item elements inside version elements (not inside check elements) carry name,
// md5 and size.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace pugi {
class xml_document;
}

namespace loader {

// Views into the table that read it: valid while that table lives.
struct VersionEntry {
    std::string_view name;
    std::string_view md5;
    int size = 0;
};

// Longer names are no file of the game's.
inline constexpr size_t kMaxVersionNameLength = 1024;

// Inflated output of either stage above this is refused.
inline constexpr size_t kVersionTableInflateLimit = size_t{128} << 20;

// The entries of one table, parsed in place: the texts stay in the inflated document
// instead of being copied out one by one.
class VersionTable {
public:
    VersionTable();
    ~VersionTable();
    VersionTable(VersionTable&&) noexcept;
    VersionTable& operator=(VersionTable&&) noexcept;

    // Empty when the bytes are not a doubly compressed XML document. Entries without a
    // name or an MD5 name are left out; a missing or unreadable size is 0 (never size-tested).
    // A name that is no plain relative path is refused with a runtime log line.
    static VersionTable read(std::span<const uint8_t> bytes);

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const VersionEntry& operator[](size_t i) const { return entries_[i]; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<uint8_t> xml_;
    std::unique_ptr<pugi::xml_document> doc_; // kept only when the texts live in it
    std::vector<VersionEntry> entries_;
};

inline VersionTable readVersionTable(std::span<const uint8_t> bytes) {
    return VersionTable::read(bytes);
}

} // namespace loader
