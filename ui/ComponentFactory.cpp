/*
 * Builds components, custom objects, bitmaps and filter lists from the XML styles and sets kept by
 * the model. The usual path is to look the name up, resolve the style's inheritance, create an
 * instance of its class and copy the node's attributes onto it. Components also get a number from
 * a running counter and an entry in the registry, through which they can be found later. A nesting
 * counter shared by component and custom styles stops styles that contain themselves, and the last
 * group style used is remembered so that a repeated request closes the group. The functions ending
 * in Value adapt these calls for callers by name.
 */
#include "ui/ComponentFactory.h"

#include "runtime/core/error.h"
#include "runtime/util/text.h"
#include "ui/ComponentGroupManager.h"
#include "ui/core/Component.h"
#include "ui/image/CustomBitmap.h"
#include "utils/ArgumentList.h"
#include "utils/ClassUtils.h"
#include "utils/ObjectUtils.h"


namespace instance {

void ComponentFactory::setupText(std::string_view text) {
    setup(rt::XmlValue::parse(text));
}

std::vector<std::string> ComponentFactory::parasArgs(std::string_view text) {
    return utils::parasArgs(text);
}

// The order decides when a name is known in several places: component style, bitmap, custom style,
// and last a plain class name. Only that last case passes args on; styles and bitmaps are built
// without them. A bitmap that cannot be made gives a null value, while the style builders throw.
rt::Value ComponentFactory::creat(std::string_view name, rt::Args args) {
    if (model_->getComonentStyle(name)) return rt::Value(creatComponentByStylename(name));
    if (model_->getBitmapSet(name) || utils::ClassUtils::classIsBitmapData(name)) {
        auto bitmap = creatBitmap(name);
        return bitmap ? rt::Value(rt::ObjectPtr(bitmap)) : rt::Value(nullptr);
    }
    if (model_->getCustomObjectStyle(name)) return rt::Value(creatCustomObject(name));
    return rt::Value(utils::ClassUtils::CreatInstance(name, args));
}

namespace {

// Counts one style being built for as long as it is.
class Nesting {
public:
    // The check comes before the increment. When it throws, the destructor does not run, so the
    // depth must not have been raised yet.
    Nesting(int& depth, std::string_view name) : depth_(depth) {
        if (depth_ >= ComponentFactory::MAX_STYLE_NESTING)
            throw rt::RangeError("style \"" + std::string(name) + "\" nests deeper than " +
                                 std::to_string(ComponentFactory::MAX_STYLE_NESTING) + " styles (does it contain itself?)");
        ++depth_;
    }
    // Also runs when building a style throws, so the depth is right again for the next request.
    ~Nesting() { --depth_; }
    // A copy would lower the depth a second time for a single raise.
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

private:
    int& depth_;
};

} // namespace

// Builds the object, numbers and registers it, then copies the style onto it. Throws for an
// unknown style, for nesting that is too deep, and for a class that is neither a component nor the
// filter frame text.
rt::ObjectPtr ComponentFactory::creatComponentByStylename(std::string_view name, rt::Args args) {
    rt::XmlPtr style = model_->getComonentStyle(name);
    if (!style) throw rt::ReferenceError("no component style \"" + std::string(name) + "\"");
    // Held until the method returns, so a style built while this one's properties are being copied
    // counts as one level deeper.
    Nesting nesting(nesting_, name);
    // Has to come before the class name and the attributes are read, so that what the style
    // inherits is taken into account.
    model_->resolveInheritance(style, true);
    pugi::xml_node node = style->node();
    const std::string className = node.attribute("classname").value();
    rt::ObjectPtr object = utils::ClassUtils::CreatInstance(className, args);
    // Read only after the constructor has run, since that may itself have built components and
    // taken numbers. With the counter at 7 this object gets 7, and one built during the property
    // copy below gets 8, because the counter is raised before the copy.
    const int newId = COMPONENT_COUNTER;
    if (auto* component = dynamic_cast<ui::Component*>(object.get())) {
        ++COMPONENT_COUNTER;
        component->id = newId;
        // Entered before the properties are copied, so the object can already be found by its id
        // during the copy. The registry shares ownership and keeps the object alive as long as the
        // entry stays.
        registry_[newId] = object;
        // The copy runs between beginChanges and commitChanges, so the component can treat all
        // attributes as one change.
        component->beginChanges();
        utils::ObjectUtils::copyPorpertiesByXML(*object, node);
        component->commitChanges();
    } else if (className == FILTER_FRAME_TEXT) {
        ++COMPONENT_COUNTER;
        // This class is not a ui::Component and has no id field to assign, so the number is set as
        // a named property.
        object->set("id", newId);
        registry_[newId] = object;
        // Each property takes effect at once, in attribute order.
        utils::ObjectUtils::copyPorpertiesByXML(*object, node);
    } else {
        throw rt::TypeError("style \"" + std::string(name) + "\": " + className + " is not a component class");
    }
    return object;
}

// Like the component path but without number, registry entry or class check, so the object cannot
// be found by id later. It uses the same nesting counter, so a mix of custom and component styles
// is limited too.
rt::ObjectPtr ComponentFactory::creatCustomObject(std::string_view name, rt::Args args) {
    rt::XmlPtr style = model_->getCustomObjectStyle(name);
    if (!style) throw rt::ReferenceError("no custom style \"" + std::string(name) + "\"");
    Nesting nesting(nesting_, name);
    model_->resolveInheritance(style, false);
    rt::ObjectPtr object = utils::ClassUtils::CreatInstance(style->node().attribute("classname").value(), args);
    utils::ObjectUtils::copyPorpertiesByXML(*object, style->node());
    return object;
}

// Returns null for a link with no bitmap entry. A "bitmap" entry names a display class whose
// bitmapData is taken; for other entries the link is itself the bitmap data class.
rt::BitmapDataPtr ComponentFactory::creatBitmapData(std::string_view link) {
    rt::XmlPtr entry = model_->getBitmapSet(link);
    if (!entry) return nullptr;
    pugi::xml_node node = entry->node();
    if (std::string_view(node.name()) == "bitmap") {
        rt::ObjectPtr display = utils::ClassUtils::CreatInstance(link);
        return display->get("bitmapData").as<rt::BitmapData>();
    }
    // A missing attribute reads as 0, so the constructor always gets two integers.
    const rt::Value size[] = {node.attribute("width").as_int(), node.attribute("height").as_int()};
    return std::dynamic_pointer_cast<rt::BitmapData>(utils::ClassUtils::CreatInstance(link, size));
}

// Three ways: a "bitmap" entry creates its display class directly, another entry wraps its data in
// a CustomBitmap, and a link without an entry is tried as a class in the UI domain. Null means
// that no usable class was found.
rt::DisplayObjectPtr ComponentFactory::creatBitmap(std::string_view link) {
    rt::XmlPtr entry = model_->getBitmapSet(link);
    if (entry && std::string_view(entry->node().name()) == "bitmap") {
        auto display = std::dynamic_pointer_cast<rt::DisplayObject>(utils::ClassUtils::CreatInstance(link));
        if (display) utils::ObjectUtils::copyPorpertiesByXML(*display, entry->node());
        return display;
    }
    if (entry) {
        pugi::xml_node node = entry->node();
        // Smoothing is on only for the exact text "true"; a missing attribute or "1" leaves it
        // off.
        auto bitmap = std::make_shared<ui::CustomBitmap>(creatBitmapData(link), "auto",
                                                         std::string_view(node.attribute("smoothing").value()) == "true");
        bitmap->adoptResourceLink(std::string(link));
        utils::ObjectUtils::copyPorpertiesByXML(*bitmap, node);
        return bitmap;
    }
    if (!utils::ClassUtils::uiSourceDomain()->findClass(link)) return nullptr;
    // The size is not known without an entry, so 0 by 0 is passed and the actual size is read from
    // the finished data below.
    const rt::Value zero[] = {0, 0};
    auto data = std::dynamic_pointer_cast<rt::BitmapData>(utils::ClassUtils::CreatInstance(link, zero));
    if (!data) return nullptr;
    auto bitmap = std::make_shared<ui::CustomBitmap>(data, "auto", false);
    bitmap->adoptResourceLink(std::string(link));
    // Remembered for the next call (in no loaded set).
    auto doc = std::make_shared<pugi::xml_document>();
    // The node name matters: since it is not "bitmap", the next call takes the CustomBitmap way
    // above and passes the recorded width and height to the constructor. No smoothing is recorded,
    // which gives false as here. The document goes into the value along with the node, because a
    // node is valid only while its document lives.
    pugi::xml_node node = doc->append_child("bitmapData");
    node.append_attribute("resourceLink").set_value(std::string(link).c_str());
    node.append_attribute("width").set_value(data->width());
    node.append_attribute("height").set_value(data->height());
    model_->addBitmapSet(std::string(link), std::make_shared<rt::XmlValue>(doc, node));
    return bitmap;
}

// Names that are unknown or not filters are skipped without an error, so the result can be shorter
// than the list. Spaces around the bars do not matter.
std::vector<rt::FilterPtr> ComponentFactory::creatFilters(std::string_view names) {
    std::vector<rt::FilterPtr> out;
    for (const std::string& name : rt::split(names, "|")) {
        if (auto f = model_->getSet(rt::trim(name)).as<rt::BitmapFilter>()) out.push_back(f);
    }
    return out;
}

// One list for each frame, in order. A piece "null" still adds an empty list, because dropping it
// would move the later filters to the wrong frames: "null", "a|b", "null" give three frames with
// filters only in the middle one.
std::vector<std::vector<rt::FilterPtr>> ComponentFactory::creatFrameFilters(std::string_view text) {
    std::vector<std::vector<rt::FilterPtr>> frames;
    for (const std::string& piece : parasArgs(text))
        frames.push_back(piece == "null" ? std::vector<rt::FilterPtr>{} : creatFilters(piece));
    return frames;
}

// Works as a switch. The first request for a style builds and registers the group, and a second
// one in a row disposes it and returns null. With another style in between, as in A, B, A, the
// third call returns the existing A, and only a fourth for A closes it. The bool is not used, and
// args matter only when the group is built.
rt::ObjectPtr ComponentFactory::createComponentGroupByStylename(std::string_view name, bool, rt::Args args) {
    auto& groups = ComponentGroupManager::Instance();
    const std::string style(name);
    if (auto existing = groups.getInstanceByKey(style)) {
        if (preStylename_ == style) {
            // Cleared so that the next request for this style is not taken for another repeat.
            preStylename_.clear();
            existing->dispose();
            return nullptr;
        }
        preStylename_ = style;
        return existing;
    }
    rt::ObjectPtr object = creatComponentByStylename(name, args);
    auto component = std::dynamic_pointer_cast<ui::Component>(object);
    // The group manager needs to know the component's groups, so an object that is no component or
    // names no groups is refused before it is registered.
    if (!component || component->groups().empty()) throw rt::Error("该实例没有分配组，请重载groups().");
    groups.addGroups(style, component);
    preStylename_ = style;
    return object;
}

// An id that was never given out yields null, not an error.
rt::ObjectPtr ComponentFactory::getComponentByID(int id) const {
    auto it = registry_.find(id);
    return it == registry_.end() ? nullptr : it->second;
}

// An unknown style yields a default-constructed value, so callers have to test the result.
rt::Value ComponentFactory::getInstanceByStyleName(const std::string& style) const {
    auto it = instances_.find(style);
    return it == instances_.end() ? rt::Value() : it->second;
}

rt::Value ComponentFactory::parasArgsValue(std::string text) const {
    rt::ValueArray pieces;
    for (auto& p : parasArgs(text))
        pieces.push_back(std::move(p));
    return rt::Value::array(std::move(pieces));
}

// The second argument is an array holding the constructor's arguments, not the first of them: a
// name and [1, 2] pass on 1 and 2. Anything but an array there is ignored, as are further
// arguments.
rt::Value ComponentFactory::creatValue(rt::Args args) {
    if (args.empty()) throw rt::ArgumentError("creat needs a name");
    rt::ValueArray rest;
    if (args.size() > 1)
        if (auto list = args[1].arrayValue()) rest = *list;
    return creat(args[0].toString(), rest);
}

// Callers by name pass the style name first; the rest are the constructor's arguments.
rt::Value ComponentFactory::creatComponentByStylenameValue(rt::Args args) {
    // Must come first, because both args[0] and subspan(1) need at least one element. With the
    // name alone the rest is simply empty.
    if (args.empty()) throw rt::ArgumentError("creatComponentByStylename needs a style name");
    return rt::Value(creatComponentByStylename(args[0].toString(), args.subspan(1)));
}

rt::Value ComponentFactory::creatCustomObjectValue(rt::Args args) {
    if (args.empty()) throw rt::ArgumentError("creatCustomObject needs a style name");
    return rt::Value(creatCustomObject(args[0].toString(), args.subspan(1)));
}

// The host game and the title diagnostics look it up by this name and read `Instance` as
// the factory itself.
VORNA_DEFINE_CLASS(ComponentFactory, "com.brelwick.ui.ComponentFactory") {
    // These strings are what callers by name use, so their spelling has to stay. The creation
    // functions are bound through their Value forms, which unpack the argument list.
    cls.methodWithArgs("creat", &ComponentFactory::creatValue)
        .methodWithArgs("creatComponentByStylename", &ComponentFactory::creatComponentByStylenameValue)
        .methodWithArgs("creatCustomObject", &ComponentFactory::creatCustomObjectValue)
        .method("parasArgs", &ComponentFactory::parasArgsValue)
        .method("componentID", &ComponentFactory::componentID)
        .staticAccessor("Instance", [] { return rt::Value(rt::ObjectPtr(InstancePtr())); });
}

} // namespace instance
