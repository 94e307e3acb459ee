/*
 * Takes display trees and resources apart, measures display objects, and carries property values
 * between objects, rectangles and XML elements. The disposing tree walks end in disposeObject,
 * which picks one branch by the runtime type of what it gets; they differ in whether a child is
 * detached before or after that call, and in how deep they go. The property functions work from
 * class information, so they serve script classes and native ones alike. The one piece of lasting
 * state is the description cache in describeTypeSave. The class definition at the end gives
 * scripts the same functions, with null checks where the native ones take references.
 */
#include "utils/ObjectUtils.h"

#include "runtime/display/bitmap.h"
#include "runtime/display/bitmap_data.h"
#include "runtime/display/geom_values.h"
#include "runtime/display/sprite.h"
#include "runtime/modules/code_loader.h"
#include "runtime/store/value_codec.h"
#include "runtime/util/byte_array.h"
#include "runtime/util/numbers.h"
#include "utils/Disposeable.h"
#include "utils/IManualSize.h"

#include <cmath>
#include <map>

namespace utils {

namespace {

constexpr std::string_view kComponentClass = "com.brelwick.ui.core.Component";

// Passes over null and parentless displays, so the result of a failed cast can be handed in
// unchecked.
void leaveParent(rt::DisplayObject* d) {
    if (d && d->parent()) d->parent()->removeChild(d->sharedSelf());
}

// A null method is a no-op, which lets callers pass the result of findMethod straight in.
void callMethod(rt::Object& o, const rt::MethodInfo* m) {
    if (m) m->invoke(o, {});
}

} // namespace

// The order of the tests is the rule: an object that fits several kinds takes only the first
// branch. A bitmap with a dispose method of its own, for example, goes through the bitmap branch
// unless it is also a Disposeable.
void ObjectUtils::disposeObject(const rt::Value& value) {
    if (auto bytes = value.bytes()) {
        bytes->clear();
        return;
    }
    // This owning pointer keeps the object alive after its parent lets go of it; the raw pointers
    // below rely on that.
    rt::ObjectPtr object = value.object();
    if (!object) return;
    auto* display = dynamic_cast<rt::DisplayObject*>(object.get());
    if (auto* disposable = dynamic_cast<ui::Disposeable*>(object.get())) {
        // Detached first, so the object's own dispose runs when it is already out of the tree.
        leaveParent(display);
        disposable->dispose();
    } else if (auto* bitmap = dynamic_cast<rt::Bitmap*>(object.get())) {
        // The content of a loader display goes with its loader's unload.
        auto* loader = dynamic_cast<rt::CodeLoader*>(bitmap->parent());
        // Only the bitmap that is the loader's content triggers the unload; any other child of a
        // loader is simply removed.
        if (loader && loader->content() == object) loader->unload();
        else leaveParent(bitmap);
        // The pixel data goes with the bitmap, whoever else holds it, so a bitmap whose data is
        // still needed elsewhere must not be passed here.
        if (auto data = bitmap->bitmapData()) data->dispose();
    } else if (auto* data = dynamic_cast<rt::BitmapData*>(object.get())) {
        data->dispose();
    } else if (const rt::MethodInfo* dispose = object->classInfo().findMethod("dispose")) {
        // Reached by classes that have a dispose method without implementing the interface. They
        // need not be displays, in which case display is null here.
        leaveParent(display);
        callMethod(*object, dispose);
    } else if (auto* clip = dynamic_cast<rt::MovieClip*>(object.get())) {
        clip->stop();
        leaveParent(clip);
    } else if (display) {
        leaveParent(display);
    }
}

// Each child is disposed while still in place, so disposeObject can see its parent; the loader
// test for bitmaps depends on this.
void ObjectUtils::disposeAllChildren(rt::DisplayObjectContainer* container) {
    if (!container) return;
    while (container->numChildren() > 0) {
        // The shared pointer keeps the child valid for the parent check after its disposal.
        rt::DisplayObjectPtr child = container->getChildAt(0);
        disposeObject(rt::Value(rt::ObjectPtr(child)));
        // Whatever the child's dispose did, it must not stay, or this loop never ends.
        if (child->parent() == container) container->removeChild(child);
    }
}

// Unlike disposeAllChildren, detaches each child before disposing it. The loop therefore ends
// whatever dispose does, but a bitmap no longer shows which loader it came from.
void ObjectUtils::removeChildAllChildren(rt::DisplayObjectContainer* container) {
    if (!container) return;
    while (container->numChildren() > 0) {
        rt::DisplayObjectPtr child = container->removeChildAt(0);
        disposeObject(rt::Value(rt::ObjectPtr(child)));
    }
}

// Detaches only. Nothing is disposed, so children held elsewhere can be added again.
void ObjectUtils::removeChildAllChildrenFromStage(rt::DisplayObjectContainer* container) {
    if (container) container->removeChildren();
}

// Goes one level further down but spares the middle level: a child container has its children
// disposed and is itself only detached. With a sprite holding two bitmaps beside a third bitmap,
// all three bitmaps are disposed and the sprite is not.
void ObjectUtils::disposeAllGrandson(rt::DisplayObjectContainer* container) {
    if (!container) return;
    while (container->numChildren() > 0) {
        rt::DisplayObjectPtr child = container->removeChildAt(0);
        if (auto* inner = dynamic_cast<rt::DisplayObjectContainer*>(child.get()))
            disposeAllChildren(inner);
        else
            disposeObject(rt::Value(rt::ObjectPtr(child)));
    }
}

// Disposes the whole tree from the leaves up: every nested container is emptied by the same steps
// before it goes to disposeObject itself. A loader display is the exception; it is detached and
// stopped, and its children are left alone.
void ObjectUtils::disposeViolentMc(rt::DisplayObjectContainer* container) {
    if (!container) return;
    // Leaving the parent may drop the last other reference, so this one must be taken first.
    auto keep = std::static_pointer_cast<rt::DisplayObjectContainer>(container->sharedSelf());
    leaveParent(container);
    if (auto* clip = dynamic_cast<rt::MovieClip*>(container)) clip->stop();
    // A loader display's content belongs to its loader.
    if (dynamic_cast<rt::CodeLoader*>(container)) return;
    for (int i = container->numChildren() - 1; i >= 0; --i) {
        // Disposing a child may take siblings with it, leaving the index past the end. If five
        // children shrink to two after the first step, indexes 3 and 2 are skipped and the walk
        // goes on at 1.
        if (i >= container->numChildren()) continue;
        rt::DisplayObjectPtr child = container->removeChildAt(i);
        if (auto* clip = dynamic_cast<rt::MovieClip*>(child.get())) clip->stop();
        if (auto* inner = dynamic_cast<rt::DisplayObjectContainer*>(child.get()))
            disposeViolentMc(inner);
        else
            disposeObject(rt::Value(rt::ObjectPtr(child)));
    }
    disposeObject(rt::Value(rt::ObjectPtr(keep)));
}

// Stops the given container too if it is a clip, then every clip below it at any depth. The tree
// itself is left as it is.
void ObjectUtils::stopAllSubClips(rt::DisplayObjectContainer* container) {
    if (!container) return;
    if (auto* clip = dynamic_cast<rt::MovieClip*>(container)) clip->stop();
    for (const auto& child : container->children()) {
        if (auto* inner = dynamic_cast<rt::DisplayObjectContainer*>(child.get()))
            stopAllSubClips(inner);
    }
}

void ObjectUtils::removeFromParent(rt::DisplayObject* display) {
    leaveParent(display);
}

// Empties the table in place and returns the same one, so everyone who refers to it sees it empty.
rt::ValueMap& ObjectUtils::clearDictionary(rt::ValueMap& table) {
    table.clear();
    return table;
}

// An object with both size interfaces answers by its view rectangle. Components are recognised by
// class name and read through a named property, so no component type is needed here.
// getObjectHeight has to keep the same order of tests, or width and height would come from
// different sources.
double ObjectUtils::getObjectWidth(const rt::DisplayObject& d) {
    if (auto* m = dynamic_cast<const ui::IManualSize*>(&d)) return m->viewRectangle().width;
    if (auto* t = dynamic_cast<const ui::IManualTipTargetSize*>(&d)) return t->manualWidth();
    if (d.is(kComponentClass)) return d.get("displayWidth").toNumber();
    return d.width();
}

double ObjectUtils::getObjectHeight(const rt::DisplayObject& d) {
    if (auto* m = dynamic_cast<const ui::IManualSize*>(&d)) return m->viewRectangle().height;
    if (auto* t = dynamic_cast<const ui::IManualTipTargetSize*>(&d)) return t->manualHeight();
    if (d.is(kComponentClass)) return d.get("displayHeight").toNumber();
    return d.height();
}

// The position is always set, but a zero width or height means "leave as it is". A rectangle of
// 10, 20, 0, 30 moves the display to 10, 20, keeps its width and makes it 30 high.
void ObjectUtils::copyPropertyByRectangle(rt::DisplayObject& d, const rt::Rectangle& r) {
    d.setX(r.x);
    d.setY(r.y);
    // By name, so that a component takes its logical size rather than a scale.
    if (r.width != 0) d.set("width", r.width);
    if (r.height != 0) d.set("height", r.height);
}

void ObjectUtils::modifyVisibility(bool visible, std::initializer_list<rt::DisplayObject*> displays) {
    for (auto* d : displays)
        if (d) d->setVisible(visible);
}

// The chosen description only supplies the names to try; each is then looked up in both classes.
// The target may therefore receive a value through an accessor, as long as it has a setter.
void ObjectUtils::copyProperties(rt::Object& target, const rt::Object& source, bool useSourceDescription) {
    const rt::ClassInfo& description = useSourceDescription ? source.classInfo() : target.classInfo();
    for (const rt::PropertyInfo* p : description.describeProperties()) {
        if (p->kind != rt::PropertyInfo::Kind::Variable) continue;
        const auto& t = p->type;
        // Object-valued variables are kept out, since copying them would leave both objects
        // holding the same reference.
        if (t != "int" && t != "uint" && t != "String" && t != "Boolean" && t != "Number" && t != "Date") continue;
        const rt::PropertyInfo* into = target.classInfo().findProperty(p->name);
        const rt::PropertyInfo* from = source.classInfo().findProperty(p->name);
        if (!into || !into->set || !from) continue;
        rt::Value v = from->get(source);
        // Dates are cut to whole seconds. Floor moves towards the earlier second on both sides of
        // zero: 1999 becomes 1000 and -500 becomes -1000.
        if (const rt::Date* date = v.date()) v = rt::Date{std::floor(date->epochMs / 1000) * 1000};
        into->set(target, v);
    }
}

namespace {
std::string escapeName(std::string_view name) {
    std::string out;
    for (char c : name) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '/': out += "\\/"; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // The cast matters where char is signed: without it the bytes of non-ASCII characters
            // would be negative and be escaped as control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
                out += buf;
            } else {
                out += c;
            }
        }
    }
    return out;
}
} // namespace

// Takes a map or an object with properties; any other value gives an element without attributes. A
// map with id 5 and an array under tags becomes an element with the single attribute id.
rt::XmlPtr ObjectUtils::encode(std::string_view elementName, const rt::Value& object) {
    // Built as a document rather than as text, so that a value holding quotes or angle
    // brackets stays an attribute value and cannot break the element.
    auto doc = std::make_shared<pugi::xml_document>();
    pugi::xml_node node = doc->append_child(std::string(elementName).c_str());
    auto add = [&](std::string_view name, const rt::Value& v) {
        // Arrays and functions have no attribute form and are left out; everything else is written
        // as its text.
        if (v.isArray() || v.isFunction()) return;
        node.append_attribute(escapeName(name).c_str()).set_value(v.toString().c_str());
    };
    if (auto map = object.mapValue()) {
        for (const auto& [k, v] : map->entries())
            add(k, v);
    } else if (auto o = object.object()) {
        for (const rt::PropertyInfo* p : o->classInfo().describeProperties())
            add(p->name, p->get(*o));
    }
    // A pugixml node is only a handle into its document, so the two are handed on together.
    return std::make_shared<rt::XmlValue>(doc, node);
}

rt::Value ObjectUtils::convertText(const rt::TypeName& type, std::string_view text) {
    // Tested before the type, so this word gives the flag false for a property of any type, texts
    // included.
    if (text == "false") return false;
    if (type == "Number") return rt::textToNumber(text);
    // Out of range numbers take the nearest bound rather than wrapping.
    if (type == "int") return rt::Value(rt::clampToInt(rt::textToNumber(text)));
    // A negative text such as "-5" gives 0 here, the lower bound.
    if (type == "uint") return rt::Value(unsigned(rt::clampToInteger<uint32_t>(rt::textToNumber(text))));
    // Every other non-empty text is true, "0" among them.
    if (type == "Boolean") return !text.empty();
    return std::string(text);
}

// Both ends of the change bracket are looked up by name, and a class without them has its
// properties set directly.
void ObjectUtils::copyPorpertiesByXML(rt::Object& object, pugi::xml_node element) {
    const rt::ClassInfo& info = object.classInfo();
    const rt::MethodInfo* begin = info.findMethod("beginChanges");
    callMethod(object, begin);
    for (pugi::xml_attribute a : element.attributes()) {
        const rt::PropertyInfo* p = info.findProperty(a.name());
        // Names the object lacks or cannot write are passed over silently, so one element may
        // carry attributes meant for other classes.
        if (!p || !p->set) continue;
        const auto& t = p->type;
        // Object-valued properties cannot take text; their text companions do.
        if (t != "int" && t != "uint" && t != "Number" && t != "Boolean" && t != "String" && t != "*") continue;
        p->set(object, convertText(t, a.value()));
    }
    callMethod(object, info.findMethod("commitChanges"));
}

void ObjectUtils::combineXML(pugi::xml_node child, pugi::xml_node parent) {
    for (pugi::xml_attribute a : parent.attributes()) {
        // The test is whether the attribute exists, not whether it has text, so an empty one in
        // the child still wins. A child with width 10 and a parent with width 20 and height 5 end
        // as width 10, height 5.
        if (!child.attribute(a.name())) child.append_attribute(a.name()).set_value(a.value());
    }
}

// The copy holds just what the codec writes and reads back.
rt::Value ObjectUtils::cloneSimpleObject(const rt::Value& object) {
    return rt::decodeValue(rt::encodeValue(object));
}

// Gives null for anything that is not an object. Callers with the same class share one cached
// element, so it must be treated as read-only.
rt::XmlPtr ObjectUtils::describeTypeSave(const rt::Value& object) {
    static std::map<std::string, rt::XmlPtr> cache;
    rt::ObjectPtr o = object.object();
    if (!o) return nullptr;
    const rt::ClassInfo& info = o->classInfo();
    if (auto it = cache.find(info.name()); it != cache.end()) return it->second;
    auto doc = std::make_shared<pugi::xml_document>();
    pugi::xml_node type = doc->append_child("type");
    type.append_attribute("name").set_value(info.qualifiedClassName().c_str());
    if (info.base()) type.append_attribute("base").set_value(info.base()->qualifiedClassName().c_str());
    for (const rt::PropertyInfo* p : info.describeProperties()) {
        const bool variable = p->kind == rt::PropertyInfo::Kind::Variable;
        pugi::xml_node n = type.append_child(variable ? "variable" : "accessor");
        n.append_attribute("name").set_value(p->name.c_str());
        n.append_attribute("type").set_value(std::string(p->type).c_str());
        if (!variable) n.append_attribute("access").set_value(p->set ? "readwrite" : "readonly");
    }
    // Walks from the class up through its bases, so a method name appears once for each class that
    // lists it.
    for (const rt::ClassInfo* c = &info; c; c = c->base())
        for (const std::string& name : c->methodNames())
            type.append_child("method").append_attribute("name").set_value(name.c_str());
    auto description = std::make_shared<rt::XmlValue>(doc, type);
    cache[info.name()] = description;
    return description;
}

namespace {
using Container = std::shared_ptr<rt::DisplayObjectContainer>;
using Display = std::shared_ptr<rt::DisplayObject>;
rt::Rectangle rectangleOf(const rt::Value& v) {
    rt::RectF r = rt::rectFromValue(v);
    return {r.x, r.y, r.width, r.height};
}
} // namespace

// Functions that take pointers check for null themselves; those that take references are guarded
// here, and a null display measures 0.
VORNA_DEFINE_CLASS(ObjectUtils, "com.brelwick.utils.ObjectUtils") {
    cls.staticMethod("disposeObject", +[](rt::Value v) { disposeObject(v); })
        .staticMethod("disposeAllChildren", +[](Container c) { disposeAllChildren(c.get()); })
        .staticMethod("removeChildAllChildren", +[](Container c) { removeChildAllChildren(c.get()); })
        .staticMethod("removeChildAllChildrenFromStage",
                      +[](Container c) { removeChildAllChildrenFromStage(c.get()); })
        .staticMethod("disposeAllGrandson", +[](Container c) { disposeAllGrandson(c.get()); })
        .staticMethod("disposeViolentMc", +[](Container c) { disposeViolentMc(c.get()); })
        .staticMethod("stopAllSubClips", +[](Container c) { stopAllSubClips(c.get()); })
        .staticMethod("removeFromParent", +[](Display d) { removeFromParent(d.get()); })
        .staticMethod("disposeSelf", +[](Display d) { disposeSelf(d.get()); })
        .staticMethod("clearDictionary", +[](rt::MapPtr m) {
            // Clears the map directly, because a null map has to come back as null.
            if (m) m->clear();
            return m;
        })
        .staticMethod("getObjectWidth", +[](Display d) { return d ? getObjectWidth(*d) : 0.0; })
        .staticMethod("getObjectHeight", +[](Display d) { return d ? getObjectHeight(*d) : 0.0; })
        .staticMethod("copyPropertyByRectangle", +[](Display d, rt::Value r) {
            if (d) copyPropertyByRectangle(*d, rectangleOf(r));
        })
        .staticMethod("modifyVisibility", +[](bool visible, rt::ArrayPtr displays) {
            if (!displays) return;
            for (const rt::Value& v : *displays)
                if (auto d = v.as<rt::DisplayObject>()) d->setVisible(visible);
        })
        .staticMethod("copyProperties", +[](rt::ObjectPtr target, rt::ObjectPtr source, rt::Value useSource) {
            // An omitted flag counts as true, matching the native default.
            if (target && source) copyProperties(*target, *source, useSource.isUndefined() || useSource.toBool());
        })
        .staticMethod("cloneSimpleObject", +[](rt::Value v) { return cloneSimpleObject(v); })
        .staticMethod("describeTypeSave", +[](rt::Value v) { return describeTypeSave(v); })
        .staticMethod("encode", +[](std::string name, rt::Value v) { return encode(name, v); })
        .staticMethod("copyPorpertiesByXML", +[](rt::ObjectPtr o, rt::XmlPtr x) {
            if (o && x) copyPorpertiesByXML(*o, x->node());
        })
        .staticMethod("combineXML", +[](rt::XmlPtr child, rt::XmlPtr parent) {
            if (child && parent) combineXML(child->node(), parent->node());
        });
}

} // namespace utils
