/*
 * Turns component set documents into lookup tables. addComponentSet sorts a set's elements by tag,
 * builds the "set" objects at once and keeps the other kinds as XML for later use. Most entries
 * are also noted in a record per set name, which is what deleteConfig walks to undo a set.
 * Inheritance is not resolved while loading: resolveInheritance does it on request and rewrites
 * the stored XML, so its result lasts.
 */
#include "ui/ComponentModel.h"

#include "runtime/core/error.h"
#include "runtime/util/text.h"
#include "runtime/util/trace.h"
#include "utils/ArgumentList.h"
#include "utils/ClassUtils.h"
#include "utils/ObjectUtils.h"

#include <cmath>

namespace instance {

namespace {

// The one type whose pieces are passed as a single array argument instead of one argument each.
constexpr const char* kColorMatrix = "vorna.filters.ColorMatrixFilter";

// Elements of one set by tag name, each list in the order the walk met them, so that the kinds can
// be read in a fixed order afterwards.
struct Entries {
    std::vector<pugi::xml_node> sets, components, customs, bitmapDatas, bitmaps;
};

void collect(pugi::xml_node node, Entries& e) {
    rt::forEachDescendant(node, [&e](pugi::xml_node child) {
        if (child.type() != pugi::node_element) return false;
        std::string_view name = child.name();
        if (name == "set") e.sets.push_back(child);
        else if (name == "component") e.components.push_back(child);
        else if (name == "custom") e.customs.push_back(child);
        else if (name == "bitmapData") e.bitmapDatas.push_back(child);
        else if (name == "bitmap") e.bitmaps.push_back(child);
        return true;
    });
}

// A numeric constructor parameter given text that is no number reads as 0, as an empty
// piece does; the set is still built, and the line names the style to mend.
void readOddNumbersAsZero(const rt::ClassInfo& cls, rt::ValueArray& args, const std::string& style) {
    const auto& params = cls.constructor().parameters;
    // Stops at the shorter list: surplus arguments and unfilled parameters are left alone. For
    // numeric parameters given "12", "abc", "" and "false", only "abc" is traced and replaced.
    for (size_t i = 0; i < args.size() && i < params.size(); ++i) {
        const auto& t = params[i];
        if (t != "Number" && t != "int" && t != "uint") continue;
        const std::string text = *args[i].text();
        if (text.empty() || text == "false") continue;
        if (!std::isnan(rt::textToNumber(text))) continue;
        rt::trace("ComponentModel", "set \"" + style + "\": argument " + std::to_string(i + 1) + " (\"" +
                                        rt::substrCodePoints(text, 0, 40) + "\") is not a number, read as 0");
        args[i] = rt::Value(std::string());
    }
}

} // namespace

// The tables are keyed by std::string, hence the copy of the key; an unknown key gives null.
rt::XmlPtr ComponentModel::find(const Table& t, std::string_view key) {
    auto it = t.find(std::string(key));
    return it == t.end() ? nullptr : it->second;
}

rt::Value ComponentModel::getSet(std::string_view name) const {
    auto it = _styleSets.find(std::string(name));
    return it == _styleSets.end() ? rt::Value() : it->second;
}

// Builds the object first and stores it last, so a type or argument that throws leaves no entry
// behind. Unlike components and customs, a repeated style name is no error here: the later object
// replaces the earlier one.
void ComponentModel::addSetEntry(const rt::XmlPtr& element, Table& record) {
    pugi::xml_node node = element->node();
    const std::string style = node.attribute("stylename").value();
    const std::string type = node.attribute("type").value();
    rt::ClassInfo& cls = utils::ClassUtils::getDefinition(type);
    rt::ValueArray args;
    std::vector<std::string> pieces = utils::parasArgs(node.attribute("args").value());
    if (type == kColorMatrix) {
        auto matrix = std::make_shared<rt::ValueArray>();
        for (const auto& p : pieces)
            matrix->push_back(rt::textToNumber(p));
        args.push_back(rt::Value(matrix));
    } else {
        for (auto& p : pieces)
            args.push_back(std::move(p));
        readOddNumbersAsZero(cls, args, style);
    }
    rt::ObjectPtr object = utils::ClassUtils::CreatInstance(type, args);
    utils::ObjectUtils::copyPorpertiesByXML(*object, node);
    _styleSets[style] = rt::Value(object);
    record[style] = element;
}

void ComponentModel::addComponentSet(const rt::XmlPtr& set) {
    if (!set) return;
    // Accepts a whole document or an element, and steps over declarations and comments to the
    // first element.
    pugi::xml_node root = set->node();
    if (root.type() == pugi::node_document) root = root.first_child();
    while (root && root.type() != pugi::node_element)
        root = root.next_sibling();
    const std::string setName = root.attribute("name").value();
    if (_loadedComponentSet.count(setName)) return;
    // Recorded before anything is read, which is why a set that fails halfway still counts as
    // loaded.
    Table& record = _loadedComponentSet[setName];
    auto doc = set->document();
    // Each stored element carries the document along with its node, since a pugixml node is only a
    // handle into its document.
    auto wrap = [&](pugi::xml_node n) { return std::make_shared<rt::XmlValue>(doc, n); };

    Entries e;
    collect(root, e);
    for (pugi::xml_node n : e.sets)
        addSetEntry(wrap(n), record);
    for (pugi::xml_node n : e.components) {
        std::string style = n.attribute("stylename").value();
        // Checked before either table is written, so the first definition stays in place when the
        // error is thrown.
        if (_componentStyle.count(style)) throw rt::Error(DUPLICATE_STYLE + style);
        auto element = wrap(n);
        _componentStyle[style] = element;
        record[style] = element;
    }
    for (pugi::xml_node n : e.customs) {
        std::string style = n.attribute("stylename").value();
        if (_customObjectStyle.count(style)) throw rt::Error(DUPLICATE_STYLE + style);
        auto element = wrap(n);
        _customObjectStyle[style] = element;
        record[style] = element;
    }
    if (pugi::xml_node tips = root.child("tips")) {
        // Names already listed by an earlier set are skipped, so the list keeps first-seen order
        // without repeats. deleteConfig leaves it alone, and adding the set again does not double
        // its names.
        for (const std::string& name : utils::parasArgs(tips.attribute("alltips").value())) {
            if (name.empty() || !tipStyleNames_.insert(name).second) continue;
            _allTipStyles.push_back(name);
        }
    }
    for (pugi::xml_node n : e.bitmapDatas) {
        std::string link = n.attribute("resourceLink").value();
        // The link is written into the XML as the style name, replacing one already there, so the
        // element's stylename agrees with its key.
        pugi::xml_attribute style = n.attribute("stylename");
        if (!style) style = n.append_attribute("stylename");
        style.set_value(link.c_str());
        auto element = wrap(n);
        _bitmapSets[link] = element;
        record[link] = element;
    }
    // Read after the bitmapData entries, so a bitmap with the same link takes the place of one in
    // _bitmapSets.
    for (pugi::xml_node n : e.bitmaps)
        _bitmapSets[n.attribute("resourceLink").value()] = wrap(n);
}

void ComponentModel::resolveInheritance(const rt::XmlPtr& style, bool component) const {
    pugi::xml_node node = style->node();
    std::unordered_set<std::string> seen{node.attribute("stylename").value()};
    while (pugi::xml_attribute parentAttr = node.attribute("parentStyle")) {
        const std::string parentName = parentAttr.value();
        // Removed before merging, because combining only adds attributes the style lacks: with it
        // gone, the parent's own parentStyle comes in and drives the next round. If A names B and
        // B names C, A takes B's attributes, then C's. A second call finds no parentStyle and does
        // nothing.
        node.remove_attribute(parentAttr);
        if (!seen.insert(parentName).second) break;
        rt::XmlPtr parent = component ? getComonentStyle(parentName) : getCustomObjectStyle(parentName);
        if (!parent) break;
        utils::ObjectUtils::combineXML(node, parent->node());
    }
}

std::optional<std::pair<std::string, rt::XmlPtr>> ComponentModel::getComponentConfig(std::string_view key) const {
    // The sets are walked in no fixed order, so a key defined in several of them may be answered
    // from any.
    for (const auto& [setName, table] : _loadedComponentSet)
        if (auto e = find(table, key)) return std::make_pair(setName, e);
    return std::nullopt;
}

// Takes the key out of the set's record only; the style tables still answer for it.
std::optional<std::pair<std::string, rt::XmlPtr>> ComponentModel::deleteComponentConfig(std::string_view key) {
    for (auto& [setName, table] : _loadedComponentSet) {
        auto it = table.find(std::string(key));
        if (it == table.end()) continue;
        auto out = std::make_pair(setName, it->second);
        table.erase(it);
        return out;
    }
    return std::nullopt;
}

void ComponentModel::deleteConfig(const std::string& setName) {
    auto it = _loadedComponentSet.find(setName);
    if (it == _loadedComponentSet.end()) return;
    // A record does not say which kind a key was, so the key is erased from all four tables.
    for (const auto& [key, element] : it->second) {
        _componentStyle.erase(key);
        _customObjectStyle.erase(key);
        _styleSets.erase(key);
        _bitmapSets.erase(key);
    }
    _loadedComponentSet.erase(it);
}

VORNA_DEFINE_CLASS(ComponentModel, "com.brelwick.instance.ComponentModel") {}

} // namespace instance
