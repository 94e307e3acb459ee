/*
 * Registers two small C++ classes under script names and then works on them through strings and
 * rt::Value, comparing the outcome with the real C++ members. The registration blocks tie each
 * name to a member, and the class lookup test adopts pending classes into the shared definition
 * space before it asks for them. The remaining tests cover nested definition spaces and the
 * conversion rules on which property and argument passing rest.
 */
#include "runtime/core/class_builder.h"
#include "runtime/core/definition_space.h"

#include <gtest/gtest.h>

namespace {

class Widget : public rt::Object {
    VORNA_OBJECT(Widget, rt::Object)
public:
    // The defaults let C++ code create a widget without arguments. They are separate from what a
    // script constructor call must supply.
    Widget(int size = 0, std::string label = {}) : size(size), label(std::move(label)) {}
    int size;
    std::string label;
    bool flag = false;
    double width() const { return width_; }
    // Doubling makes the setter visible: 5 reads back as 10 only if the write went through this
    // method and not straight to the field.
    void setWidth(double w) { width_ = w * 2; }
    std::string describe(const std::string& prefix, int times) const {
        std::string out;
        for (int i = 0; i < times; ++i)
            out += prefix + label;
        return out;
    }
    static int created;

private:
    double width_ = 0;
};
int Widget::created = 0;

class DockView : public Widget {
    VORNA_OBJECT(DockView, Widget)
public:
    using Widget::Widget;
    int gap = 3;
};

} // namespace

VORNA_DEFINE_CLASS(Widget, "ui.core.Widget") {
    // The order of these calls is the order in which properties are listed later. "hook" names a
    // static with no C++ variable behind it, to be filled at run time.
    cls.constructor<int, std::string>()
        .variable("size", &Widget::size)
        .variable("label", &Widget::label)
        .accessor("width", &Widget::width, &Widget::setWidth)
        .variable("flag", &Widget::flag)
        .method("describe", &Widget::describe)
        .staticVariable("created", &Widget::created)
        .staticMember("hook");
}

VORNA_DEFINE_CLASS(DockView, "battle.view.bottom.DockView") {
    // The 1 makes the first argument required, so constructing from a script with none is refused,
    // although the C++ constructor has defaults for both.
    cls.implements("ui.core.IManualSize").constructor<int, std::string>(1).variable("gap", &DockView::gap);
}

TEST(Reflection, QualifiedNamesAndTypeTests) {
    DockView d;
    // The last dot before the class name becomes a double colon.
    EXPECT_EQ(d.qualifiedClassName(), "battle.view.bottom::DockView");
    EXPECT_EQ(rt::Object::staticClass().qualifiedClassName(), "Object");
    // A type test accepts the short name as well as the full one, in either spelling.
    EXPECT_TRUE(d.is("IManualSize"));
    EXPECT_TRUE(d.is("ui.core.Widget"));
    EXPECT_TRUE(d.is("ui.core::Widget"));
    // The interface was declared on DockView, so its base class does not have it.
    EXPECT_FALSE(Widget().is("IManualSize"));
}

TEST(Reflection, PropertiesConvertByDeclaredTypeAndListInOrder) {
    auto d = std::make_shared<DockView>();
    // The declared type decides the conversion: the text "12" becomes the int 12 and "TRUE"
    // becomes true. The undeclared name "extra" is stored on the object as it is.
    d->set("size", rt::Value("12"));
    d->set("width", rt::Value(5));
    d->set("flag", rt::Value("TRUE"));
    d->set("extra", rt::Value("dyn"));
    EXPECT_EQ(d->size, 12);
    EXPECT_EQ(d->get("width").toNumber(), 10);
    EXPECT_TRUE(d->flag);
    EXPECT_EQ(d->get("extra").toString(), "dyn");
    EXPECT_TRUE(d->has("describe"));
    EXPECT_FALSE(d->has("missing"));

    std::vector<std::string> names;
    for (auto* p : d->classInfo().describeProperties())
        names.push_back(p->name);
    // Inherited properties come first, then the class's own. Methods, statics and the added
    // "extra" are not listed.
    EXPECT_EQ(names, (std::vector<std::string>{"size", "label", "width", "flag", "gap"}));
    EXPECT_EQ(d->classInfo().findProperty("width")->kind, rt::PropertyInfo::Kind::Accessor);
    EXPECT_EQ(d->classInfo().findProperty("size")->type, "int");
}

TEST(Reflection, MethodsConstructorsAndStatics) {
    rt::DefinitionSpace& shared = rt::DefinitionSpace::shared();
    // Must come before getClass, as registered classes wait as pending until a space adopts them.
    shared.adoptPendingClasses();
    rt::ClassInfo& cls = shared.getClass("battle.view.bottom.DockView");
    EXPECT_THROW(cls.construct({}), rt::ArgumentError);
    rt::Value args[] = {rt::Value(7), rt::Value("ab")};
    auto obj = cls.construct(args);
    EXPECT_EQ(obj->get("size").toInt(), 7);
    // The prefix and the label give "-ab", repeated twice.
    EXPECT_EQ(obj->call("describe", {rt::Value("-"), rt::Value(2)}).toString(), "-ab-ab");
    EXPECT_EQ(cls.constructor().parameters, (std::vector<std::string>{"int", "String"}));

    // Statics: backed by storage, or a function value installed from outside and called by the class.
    rt::ClassInfo& widget = shared.getClass("ui.core.Widget");
    // Writes through to the C++ variable instead of a copy kept by the class.
    widget.setStatic("created", rt::Value(4));
    EXPECT_EQ(Widget::created, 4);
    std::string seen;
    widget.setStatic("hook", rt::Value::function("hook", [&](rt::Args a) {
                         seen = a[0].toString();
                         return rt::Value("mapped");
                     }));
    rt::Value in[] = {rt::Value("http://x/a.swf")};
    EXPECT_EQ(widget.callStatic("hook", in).toString(), "mapped");
    EXPECT_EQ(seen, "http://x/a.swf");
}

TEST(DefinitionSpaces, ChildSeesParentAndMissingNameRaises1065) {
    auto shared = rt::DefinitionSpace::sharedPtr();
    auto child = rt::DefinitionSpace::createChild(shared);
    shared->define("test.Shared", rt::Value(1));
    child->define("test.Own", rt::Value(2));
    // Lookup goes from child to parent and never the other way.
    EXPECT_TRUE(child->hasDefinition("test.Shared"));
    EXPECT_FALSE(shared->hasDefinition("test.Own"));
    child->define("test.Shared", rt::Value(3)); // shadows in the child only
    EXPECT_EQ(child->getDefinition("test.Shared").toInt(), 3);
    EXPECT_EQ(shared->getDefinition("test.Shared").toInt(), 1);
    try {
        shared->getDefinition("zeltu.lunch.Zeltu");
        FAIL();
    } catch (const rt::ReferenceError& e) {
        EXPECT_EQ(e.number(), 1065);
        EXPECT_EQ(e.message(), "Variable zeltu.lunch.Zeltu is not defined.");
    }
}

TEST(Values, ConversionsFollowScriptRules) {
    struct Case {
        rt::Value v;
        double number;
        std::string text;
        bool flag;
    };
    // Blanks around a number are ignored for its value but kept in its text. Text that is no
    // number is still true, and only the empty string is false. Negative zero prints without its
    // sign.
    const Case cases[] = {
        {rt::Value(), NAN, "undefined", false}, {rt::Value(nullptr), 0, "null", false},
        {rt::Value(" 12 "), 12, " 12 ", true},  {rt::Value("0x1F"), 31, "0x1F", true},
        {rt::Value("abc"), NAN, "abc", true},   {rt::Value(""), 0, "", false},
        {rt::Value(2.5), 2.5, "2.5", true},     {rt::Value(1e21), 1e21, "1e+21", true},
        {rt::Value(-0.0), 0, "0", false},       {rt::Value(4294967295u), 4294967295.0, "4294967295", true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        // NaN differs from itself, so an equality check could not confirm it.
        if (std::isnan(c.number))
            EXPECT_TRUE(std::isnan(c.v.toNumber()));
        else
            EXPECT_EQ(c.v.toNumber(), c.number);
        EXPECT_EQ(c.v.toString(), c.text);
        EXPECT_EQ(c.v.toBool(), c.flag);
    }
    // Conversion wraps at 32 bits: 4294967295 + 2 is 2^32 + 1, which leaves 1. In the same way -1
    // becomes 2^32 - 1 when read as unsigned.
    EXPECT_EQ(rt::Value(4294967295.0 + 2).toInt(), 1);
    EXPECT_EQ(rt::Value(-1).toUInt(), 4294967295u);
    EXPECT_TRUE(rt::Value(3) == rt::Value(3.0));
}
