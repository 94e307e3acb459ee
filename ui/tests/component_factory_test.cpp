/*
 * Checks how style sets written as XML become filters, text formats, pictures and widgets. SetUp
 * feeds kSet to the factory, and the tests then ask the factory or its model for objects by style
 * name and compare them with the attributes in that text. The set called core is the shared
 * starting state: one test deletes it and loads it again, and others add further sets beside it.
 * Errors are checked by their text as well as by their type, and after a failed load or build the
 * factory must still serve the styles it had.
 */
#include "runtime/core/error.h"
#include "runtime/display/bitmap.h"
#include "runtime/display/filters.h"
#include "runtime/tests/support/nested_xml.h"
#include "runtime/text/text_format.h"
#include "ui/ComponentGroupManager.h"
#include "ui/tests/framework_fixture.h"
#include "utils/ObjectUtils.h"

using fixture::FrameworkTest;
using fixture::Widget;

namespace {

// The base styles form a chain of three, A to B to C, with number and label given at more than one
// level to show which value wins. The loop styles name each other as parent. The name both stands
// under components and under customDisplay, to show which list is asked first. The tests rely on
// these exact numbers, so a change here has to be followed through the expectations below.
const char* kSet = R"(<style name="core" source="core.vmod">
  <sets>
    <set stylename="core.Glow" type="vorna.filters.GlowFilter" args="0x112233,1,5,5,3"/>
    <set stylename="core.Gray" type="vorna.filters.ColorMatrixFilter"
         args="0.3086,0.6094,0.082,0,0,0.3086,0.6094,0.082,0,0,0.3086,0.6094,0.082,0,0,0,0,0,1,0"/>
    <set stylename="core.Title" type="vorna.text.TextFormat" args="Arial,20,0xFFfA04,,,,,,center" leading="3"/>
  </sets>
  <tips alltips="tip.A, tip.B,tip.A"/>
  <components>
    <component stylename="base.C" classname="test.ui.Widget" number="1" label="from C" whole="7"/>
    <component stylename="base.B" parentStyle="base.C" number="2" colour="0xFF00FF"/>
    <component stylename="base.A" parentStyle="base.B" x="10.5" label="from A"/>
    <component stylename="loop.A" classname="test.ui.Widget" parentStyle="loop.B" number="1"/>
    <component stylename="loop.B" parentStyle="loop.A" number="2" whole="5"/>
    <component stylename="both" classname="test.ui.Widget" label="component"/>
    <component stylename="panel.One" classname="test.ui.Panel"/>
    <component stylename="panel.Two" classname="test.ui.Panel"/>
    <component stylename="plain.Loner" classname="test.ui.Widget"/>
  </components>
  <customDisplay>
    <custom stylename="both" classname="test.ui.Widget" label="custom"/>
    <custom stylename="custom.Picture" classname="test.art.Swatch"/>
  </customDisplay>
  <bitmaps>
    <bitmapData resourceLink="test.art.Swatch" width="30" height="20" smoothing="true" x="4"/>
    <bitmap resourceLink="vorna.display.Bitmap" y="6"/>
  </bitmaps>
</style>)";

class FactoryTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // Each test starts with core already loaded, so a set added by a test needs another name:
        // text for a set name that counts as loaded is passed over without an error.
        factory().setupText(kSet);
    }
};

// An attribute's text is converted by the type of the property that receives it, so the same kind
// of text ends differently: 2.5 stays 2.5 in number, while 3.7 is cut toward zero to 3 in whole.
// For flag only the exact lower-case word false switches off among the words tried here: False and
// 0 both read as true. An attribute with no matching property is passed over without an error.
TEST_F(FactoryTest, ThePropertyRuleConvertsByDeclaredType) {
    struct Case {
        const char* attribute;
        const char* text;
        std::function<bool(const Widget&)> check;
    };
    const Case cases[] = {
        {"number", "0x10", [](const Widget& w) { return w.number == 16; }},
        {"number", "2.5", [](const Widget& w) { return w.number == 2.5; }},
        {"number", "", [](const Widget& w) { return w.number == 0; }},
        {"whole", "3.7", [](const Widget& w) { return w.whole == 3; }},
        {"whole", "-3.7", [](const Widget& w) { return w.whole == -3; }},
        // Numbers past the range take its nearest end (converting them is undefined).
        {"whole", "3000000000", [](const Widget& w) { return w.whole == 2147483647; }},
        {"whole", "-1e300", [](const Widget& w) { return w.whole == -2147483647 - 1; }},
        {"whole", "NaN", [](const Widget& w) { return w.whole == 0; }},
        {"colour", "0xFFfA04", [](const Widget& w) { return w.colour == 0xFFFA04u; }},
        {"colour", "99999999999", [](const Widget& w) { return w.colour == 4294967295u; }},
        {"colour", "-5", [](const Widget& w) { return w.colour == 0u; }},
        {"flag", "False", [](const Widget& w) { return w.flag; }},
        {"flag", "0", [](const Widget& w) { return w.flag; }},
        {"flag", "false", [](const Widget& w) { return !w.flag; }},
        {"flag", "", [](const Widget& w) { return !w.flag; }},
        {"label", " as is ", [](const Widget& w) { return w.label == " as is "; }},
        {"nonsense", "1", [](const Widget& w) { return w.order.empty(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attribute << "=\"" << c.text << "\"");
        // A fresh widget for each case keeps a value set by one row from satisfying the check of
        // the next.
        Widget w;
        w.flag = std::string_view(c.text) == "";  // so that "" must turn it off
        pugi::xml_document doc;
        doc.append_child("component").append_attribute(c.attribute).set_value(c.text);
        utils::ObjectUtils::copyPorpertiesByXML(w, doc.first_child());
        EXPECT_TRUE(c.check(w));
    }
}

// The args attribute is split at commas and handed over by position, and other attributes, such as
// leading on core.Title, are set by name. For the glow, 0x112233,1,5,5,3 puts 5 in blurX and 3 in
// strength.
TEST_F(FactoryTest, SetsAreBuiltOnceFromPositionalArguments) {
    auto glow = factory().model().getSet("core.Glow").as<rt::GlowFilter>();
    ASSERT_TRUE(glow);
    EXPECT_EQ(glow->color, 0x112233u);
    EXPECT_EQ(glow->blurX, 5);
    EXPECT_EQ(glow->strength, 3);
    // A second request gives the same object, so a change made to a filter taken from the model is
    // seen by everyone else who holds it.
    EXPECT_EQ(factory().model().getSet("core.Glow").object(), glow);
    auto gray = factory().model().getSet("core.Gray").as<rt::ColorMatrixFilter>();
    ASSERT_TRUE(gray);
    // The colour matrix takes its twenty numbers as one matrix and not as separate arguments, so
    // index 1 is the second number of the list.
    EXPECT_DOUBLE_EQ(gray->matrix[1], 0.6094);
    auto title = factory().model().getSet("core.Title").as<rt::TextFormat>();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->get("size").toInt(), 20);
    EXPECT_EQ(title->get("color").toUInt(), 0xFFFA04u);
    // The run of commas after the colour keeps the places of the arguments left out: center is the
    // ninth item and lands in align, while the skipped bold reads as false.
    EXPECT_EQ(title->get("align").toString(), "center");
    EXPECT_EQ(title->get("bold").toBool(), false);
    EXPECT_EQ(title->get("leading").toInt(), 3);
    // The list in the XML is tip.A, tip.B, tip.A: the space after the comma is trimmed and the
    // repeated name is kept once, at its first place.
    EXPECT_EQ(factory().model().allTipStyles(), (std::vector<std::string>{"tip.A", "tip.B"}));

    // Commas separate frames and the bar joins filters within one frame. The word null and a name
    // that is not found both give an empty list instead of being dropped, so later frames keep
    // their numbers: four items give four frames with 1, 0, 2 and 0 filters.
    auto frames = factory().creatFrameFilters("core.Glow,null,core.Glow|core.Gray,missing");
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].size(), 1u);
    EXPECT_TRUE(frames[1].empty());
    EXPECT_EQ(frames[2].size(), 2u);
    EXPECT_TRUE(frames[3].empty());
}

// The nearest style to give an attribute wins. For base.A, label comes from A itself, number is 2
// from B although C says 1, and whole is 7 from C. The x of 10.5 becomes 11 because components
// round their position.
TEST_F(FactoryTest, InheritanceAppliesTheChildsOwnValuesFirstAndFlattensOnce) {
    auto a = make<Widget>("base.A");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->id, 1);
    EXPECT_EQ(a->label, "from A");
    EXPECT_EQ(a->number, 2);
    EXPECT_EQ(a->whole, 7);
    EXPECT_EQ(a->colour, 0xFF00FFu);
    EXPECT_EQ(a->x(), 11);
    EXPECT_EQ(a->stylename, "base.A");
    // Own attributes, then B's, then C's, in each one's order.
    EXPECT_EQ(a->order, (std::vector<std::string>{"label", "number", "colour", "whole"}));
    // One draw for the whole style.
    EXPECT_EQ(a->draws, 1);
    // The first build writes the merged result back into the stored style: the parent link is gone
    // and the class name inherited from C stands on the node itself. The next build therefore has
    // no chain to walk.
    pugi::xml_node flat = factory().model().getComonentStyle("base.A")->node();
    EXPECT_FALSE(flat.attribute("parentStyle"));
    EXPECT_STREQ(flat.attribute("classname").value(), "test.ui.Widget");
    EXPECT_EQ(make<Widget>("base.A")->id, 2);

    // loop.B has no class name of its own and gets it from loop.A, so the parent must be read once
    // even though it points back. B's own number 2 stays ahead of A's 1.
    auto loop = make<Widget>("loop.B");
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->number, 2); // the chain back to B ends at A
    EXPECT_EQ(loop->whole, 5);
}

// One entry point serves several kinds of name: component styles, custom objects, listed pictures
// and plain class names. The order in which these are tried decides what a shared name gives.
TEST_F(FactoryTest, CreatDispatchesByTheKindOfName) {
    // This name is in both lists, and the component entry wins over the custom one.
    EXPECT_EQ(factory().creat("both").as<Widget>()->label, "component");
    // The arguments go to the class's constructor, so the picture is 8 wide from the first of them
    // and not a size from the set.
    rt::Value args[] = {rt::Value(8), rt::Value(9)};
    auto picture = factory().creatCustomObject("custom.Picture", args);
    EXPECT_EQ(std::dynamic_pointer_cast<rt::BitmapData>(picture)->width(), 8);

    // The size comes from the bitmapData entry, 30 wide, and the entry's other attributes,
    // smoothing and x, are applied to the bitmap that shows it.
    auto listed = factory().creat("test.art.Swatch").as<rt::Bitmap>();
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->bitmapData()->width(), 30);
    EXPECT_TRUE(listed->smoothing());
    EXPECT_EQ(listed->x(), 4);
    EXPECT_EQ(factory().creat("vorna.display.Bitmap").as<rt::Bitmap>()->y(), 6);

    // An unlisted picture class gets an entry of its own size on first use.
    factory().model().deleteConfig("core");
    // With core deleted, the size of 30 is gone too. Asking for the data alone neither finds nor
    // makes an entry; asking for a bitmap makes one, and from then on the data can be had as well,
    // at 16 wide.
    EXPECT_FALSE(factory().model().getBitmapSet("test.art.Swatch"));
    EXPECT_FALSE(factory().creatBitmapData("test.art.Swatch"));
    auto unlisted = factory().creatBitmap("test.art.Swatch");
    ASSERT_TRUE(unlisted);
    auto entry = factory().model().getBitmapSet("test.art.Swatch");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->node().attribute("width").as_int(), 16);
    EXPECT_EQ(factory().creatBitmapData("test.art.Swatch")->width(), 16);
    EXPECT_FALSE(factory().creatBitmap("no.such.Class"));
    try {
        factory().creat("no.such.Class");
        FAIL();
    } catch (const rt::Error& e) {
        // The whole message is compared, odd spelling included, so rewording it in the factory
        // breaks this check.
        EXPECT_EQ(e.message(), "can't fi1nd the class of\"no.such.Class\"in current domain");
    }
    EXPECT_THROW(factory().creatComponentByStylename("no.such.Style"), rt::Error);
}

// A button whose back style is the button itself (or a ring of styles) once recursed
// until the stack ran out: the innermost build fails instead, with a clear error.
TEST_F(FactoryTest, StylesThatContainThemselvesFailInsteadOfRecursing) {
    // Both shapes of ring are covered: a button that is its own back, and two buttons that are
    // each other's back. Unlike the parentStyle loop, which ends quietly, each level here builds
    // another object, so it has to end in an error.
    factory().setupText(R"(<style name="ring"><components>
      <component stylename="ring.Self" classname="com.brelwick.ui.controls.BaseButton" backStyle="ring.Self"/>
      <component stylename="ring.A" classname="com.brelwick.ui.controls.BaseButton" backStyle="ring.B"/>
      <component stylename="ring.B" classname="com.brelwick.ui.controls.BaseButton" backStyle="ring.A"/>
    </components></style>)");
    for (const char* style : {"ring.Self", "ring.A"}) {
        SCOPED_TRACE(style);
        try {
            factory().creat(style);
            ADD_FAILURE() << "no error";
        } catch (const rt::Error& e) {
            // The text is searched and not compared whole, which leaves room for the message to
            // say more than the limit.
            EXPECT_NE(e.message().find("nests deeper than 32 styles"), std::string::npos) << e.message();
        }
    }
    // The factory is whole again afterwards.
    EXPECT_TRUE(make<Widget>("base.A"));
}

// Each row fails at a different stage: text that does not parse, a component name that core
// already uses, and a filter class that cannot be found.
TEST_F(FactoryTest, BadSetsEndWithAClearErrorAndTheFactoryKeepsItsSets) {
    struct Case {
        const char* text;
        const char* messagePart;
    };
    const Case cases[] = {
        {"not xml at all <", ""},
        {R"(<style name="dup"><component stylename="both" classname="test.ui.Widget"/></style>)",
         "样式重名。。。请注意检查!!!!!!!!both"},
        {R"(<style name="noclass"><set stylename="s" type="no.Filter" args=""/></style>)", "no.Filter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            factory().setupText(c.text);
            ADD_FAILURE() << "no error";
        } catch (const rt::Error& e) {
            EXPECT_NE(e.message().find(c.messagePart), std::string::npos) << e.message();
        }
        // Checked after every failure, so a load that fails partway must not take the sets loaded
        // before it along.
        EXPECT_TRUE(factory().model().getComonentStyle("base.A"));
        EXPECT_TRUE(factory().model().getSet("core.Glow").isObject());
    }
    // A number argument that is no number reads as 0: the set is still built.
    EXPECT_NO_THROW(factory().setupText(
        R"(<style name="badargs"><set stylename="s.Odd" type="vorna.filters.GlowFilter" args="red,0.5"/></style>)"));
    // The unreadable first argument does not shift the ones after it: red gives colour 0, and 0.5
    // still reaches alpha.
    auto odd = factory().model().getSet("s.Odd").as<rt::GlowFilter>();
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->color, 0u);
    EXPECT_DOUBLE_EQ(odd->alpha, 0.5);
    // A set that failed counts as loaded: feeding it again does nothing.
    EXPECT_NO_THROW(factory().setupText(cases[1].text));
    // The loaded-set table has sets, components, customs and bitmap data, not bitmaps.
    const auto& core = factory().model().loadedComponentSet().at("core");
    EXPECT_TRUE(core.count("core.Glow") && core.count("base.A") && core.count("custom.Picture") &&
                core.count("test.art.Swatch"));
    EXPECT_FALSE(core.count("vorna.display.Bitmap"));
    factory().model().deleteConfig("core");
    EXPECT_FALSE(factory().model().getComonentStyle("base.A"));
    // Deleting a set must also clear its mark as loaded. Otherwise this second load would be
    // passed over, as it is for a failed set, and base.A would stay missing.
    EXPECT_NO_THROW(factory().setupText(kSet));
    EXPECT_TRUE(factory().model().getComonentStyle("base.A"));
}

// The style is buried 200000 elements down. A search that called itself once per level could run
// out of stack here, so the walk through the set must not depend on call depth.
TEST_F(FactoryTest, AStyleDeepInsideItsSetIsFound) {
    factory().setupText(R"(<style name="deep">)" +
                        rt::test::nestedXml(200000, R"(<component stylename="deep.One" classname="test.ui.Widget"/>)", "g") +
                        "</style>");
    EXPECT_TRUE(factory().model().getComonentStyle("deep.One"));
}

// Asking for a group's panel by the same name twice in a row opens and then closes it. The second
// call returns null, which here means closed and not failed.
TEST_F(FactoryTest, GroupTogglesOpenCloseAndConflict) {
    auto first = factory().createComponentGroupByStylename("panel.One");
    ASSERT_TRUE(first);
    EXPECT_FALSE(factory().createComponentGroupByStylename("panel.One")); // closed
    EXPECT_TRUE(std::static_pointer_cast<Widget>(first)->isDie());
    auto reopened = factory().createComponentGroupByStylename("panel.One");
    ASSERT_TRUE(reopened);
    // The first panel is still held by this test, so its address cannot be reused, and a different
    // pointer really means a newly built panel.
    EXPECT_NE(reopened, first);

    int conflicts = 0;
    std::static_pointer_cast<Widget>(reopened)->addEventListener("GROUP_CONFLICT", [&](rt::Event&) { ++conflicts; });
    // Both panels belong to the group panels, so opening Two makes One give way: it hears
    // GROUP_CONFLICT once, is disposed, and leaves one member in the group.
    auto second = factory().createComponentGroupByStylename("panel.Two");
    EXPECT_EQ(conflicts, 1);
    EXPECT_TRUE(std::static_pointer_cast<Widget>(reopened)->isDie());
    EXPECT_EQ(instance::ComponentGroupManager::Instance().groupSize("panels"), 1u);
    // Another name toggled in between: the open panel is returned, not closed.
    factory().preStylenameForTests("panel.One");
    EXPECT_EQ(factory().createComponentGroupByStylename("panel.Two"), second);

    try {
        // This widget style has no group assigned, and the toggle refuses it with an error instead
        // of opening it as a lone component.
        factory().createComponentGroupByStylename("plain.Loner");
        FAIL();
    } catch (const rt::Error& e) {
        EXPECT_EQ(e.message(), "该实例没有分配组，请重载groups().");
    }
}

} // namespace
