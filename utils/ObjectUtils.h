#pragma once
// Disposal of display trees and resources, sizes of framework objects, and the
// property rule that applies a style's attribute texts to an object.
#include "runtime/core/class_builder.h"
#include "runtime/core/xml.h"
#include "runtime/display/container.h"
#include "runtime/geom/rectangle.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace utils {

class ObjectUtils : public rt::Object {
    VORNA_OBJECT(ObjectUtils, rt::Object)
public:
    // By the first kind that fits: a disposable, a bitmap, bitmap data, anything with a
    // dispose operation, a clip, any display, a byte buffer. Every display leaves its parent.
    static void disposeObject(const rt::Value& object);
    static void disposeAllChildren(rt::DisplayObjectContainer* container);
    static void removeChildAllChildren(rt::DisplayObjectContainer* container);
    static void removeChildAllChildrenFromStage(rt::DisplayObjectContainer* container);
    static void disposeAllGrandson(rt::DisplayObjectContainer* container);
    static void disposeViolentMc(rt::DisplayObjectContainer* container);
    static void stopAllSubClips(rt::DisplayObjectContainer* container);
    static void removeFromParent(rt::DisplayObject* display);
    static void disposeSelf(rt::DisplayObject* display) { removeFromParent(display); }
    static rt::ValueMap& clearDictionary(rt::ValueMap& table);

    // IManualSize by its view rectangle, IManualTipTargetSize by its manual size, a
    // component by its drawn size, anything else by its width and height.
    static double getObjectWidth(const rt::DisplayObject& display);
    static double getObjectHeight(const rt::DisplayObject& display);
    static void copyPropertyByRectangle(rt::DisplayObject& display, const rt::Rectangle& r);
    static void modifyVisibility(bool visible, std::initializer_list<rt::DisplayObject*> displays);

    // Declared variables of simple types, from source to target where the target has them.
    static void copyProperties(rt::Object& target, const rt::Object& source, bool useSourceDescription = true);
    // A deep copy through the runtime's own serialisation: shares nothing with the original.
    static rt::Value cloneSimpleObject(const rt::Value& object);
    // The description of the object's class (its name, base, variables, accessors and
    // methods as an XML element), made once per class name.
    static rt::XmlPtr describeTypeSave(const rt::Value& object);
    // One empty element whose attributes are the object's values.
    static rt::XmlPtr encode(std::string_view elementName, const rt::Value& object);

    // Converts an attribute text to a declared type: numbers read decimal or "0x" text and
    // the empty text as 0, whole numbers drop the fraction, flags are false only for "false"
    // and the empty text, texts stay as they are. Other types take the text unchanged.
    static rt::Value convertText(const rt::TypeName& type, std::string_view text);
    // The property rule: every attribute that names a writable property of the object is
    // assigned in document order, inside the object's change bracket if it has one.
    static void copyPorpertiesByXML(rt::Object& object, pugi::xml_node element);
    // Appends each attribute of `parent` that `child` lacks, in the parent's order.
    static void combineXML(pugi::xml_node child, pugi::xml_node parent);
};

} // namespace utils
