#pragma once
// The style model: every component set fed to the factory, kept as tables keyed by
// style name (or resource link for bitmaps).
#include "runtime/core/class_builder.h"
#include "runtime/core/xml.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace instance {

class ComponentModel : public rt::Object {
    VORNA_OBJECT(ComponentModel, rt::Object)
public:
    using Table = std::unordered_map<std::string, rt::XmlPtr>;
    static constexpr const char* DUPLICATE_STYLE = "样式重名。。。请注意检查!!!!!!!!";

    // Reads a set; a set whose name was added before is ignored. A duplicate component or
    // custom style, or a set that cannot be constructed, stops the reading with an error;
    // what was read before stays, and the set counts as loaded.
    void addComponentSet(const rt::XmlPtr& set);

    rt::XmlPtr getComonentStyle(std::string_view name) const { return find(_componentStyle, name); }
    rt::XmlPtr getCustomObjectStyle(std::string_view name) const { return find(_customObjectStyle, name); }
    rt::Value getSet(std::string_view name) const;
    rt::XmlPtr getBitmapSet(std::string_view link) const { return find(_bitmapSets, link); }
    void addBitmapSet(const std::string& link, rt::XmlPtr element) { _bitmapSets[link] = std::move(element); }
    // Flattens a style's parentStyle chain into it, in place: each attribute of a parent that
    // the style lacks is appended, so the style's own values win. A missing parent, or a chain
    // back to a style already taken in, ends it.
    void resolveInheritance(const rt::XmlPtr& style, bool component) const;
    const std::vector<std::string>& allTipStyles() const { return _allTipStyles; }

    // The set that defined a key, with the key's element.
    std::optional<std::pair<std::string, rt::XmlPtr>> getComponentConfig(std::string_view key) const;
    std::optional<std::pair<std::string, rt::XmlPtr>> deleteComponentConfig(std::string_view key);
    // Forgets a set and everything it defined, so that it can be added again.
    void deleteConfig(const std::string& setName);
    const std::unordered_map<std::string, Table>& loadedComponentSet() const { return _loadedComponentSet; }

private:
    static rt::XmlPtr find(const Table& t, std::string_view key);
    void addSetEntry(const rt::XmlPtr& element, Table& record);

    std::unordered_map<std::string, rt::Value> _styleSets;
    Table _componentStyle;
    Table _customObjectStyle;
    Table _bitmapSets;
    std::vector<std::string> _allTipStyles;
    std::unordered_set<std::string> tipStyleNames_;
    std::unordered_map<std::string, Table> _loadedComponentSet;
};

} // namespace instance
