/*
 * Tests how text and icon buttons lay out their parts, using a label and pictures of known size.
 * SetUp() installs the styles, the factory builds a button from them, and the checks compare
 * positions with sums over those sizes.
 */
#include "runtime/display/bitmap.h"
#include "runtime/display/shape.h"
#include "ui/controls/AbstractTextButton.h"
#include "ui/tests/framework_fixture.h"

using fixture::FrameworkTest;

namespace {

class TextButtonsTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // The bitmaps entry gives the Swatch a size of 60 x 30 in place of its 16 x 16 fallback.
        factory().setupText(R"(<style name="textbuttons">
          <bitmaps><bitmapData resourceLink="test.art.Swatch" width="60" height="30"/></bitmaps>
          <components>
            <component stylename="label.Box" classname="test.ui.Widget" width="40" height="20"/>
            <component stylename="btn.Text" classname="com.brelwick.ui.controls.AbstractTextButton"
                       backStyle="test.art.Swatch" textStyle="label.Box" text="OK" backgoundInnerRectString="5,5,5,5,-1"/>
            <component stylename="btn.Icon" classname="com.brelwick.ui.controls.IconButton"
                       backStyle="test.art.Swatch" iconStyle="test.art.Swatch" offSetX="2"/>
            <component stylename="btn.ShapeIcon" classname="com.brelwick.ui.controls.IconButton"
                       backStyle="test.art.Swatch" iconStyle="label.Box"/>
          </components></style>)");
    }
};

TEST_F(TextButtonsTest, AnAutoSizedTextButtonIsItsTextPlusTheMargins) {
    auto b = make<ui::AbstractTextButton>("btn.Text");
    ASSERT_TRUE(b && b->textField());
    // The label is 40 x 20 with a margin of 5 on each side: 40 + 5 + 5 = 50 wide, 20 + 5 + 5 = 30
    // high.
    EXPECT_EQ(b->ui::Component::width(), 50);
    EXPECT_EQ(b->ui::Component::height(), 30);
    EXPECT_EQ(rt::Point(b->textField()->x(), b->textField()->y()), rt::Point(5, 5));
    EXPECT_EQ(b->textField()->get("text").toString(), "OK");
    EXPECT_EQ(b->backgound()->width(), 50); // the background follows the button
    // The text display lies above the background.
    EXPECT_GT(b->getChildIndex(b->textField()), b->getChildIndex(b->backgound()));
}

TEST_F(TextButtonsTest, AnIconIsCentredOnlyWhenItIsABitmap) {
    auto icon = make<ui::IconButton>("btn.Icon");
    ASSERT_TRUE(icon && icon->icon());
    icon->beginChanges();
    icon->setWidth(100);
    icon->setHeight(50);
    icon->commitChanges();
    // A 60 x 30 picture in a 100 x 50 background, 2 to the right.
    EXPECT_NEAR(icon->icon()->x(), 22, 1e-9);
    // Across it is (100 - 60) / 2 + 2 = 22; down, with no offset given, (50 - 30) / 2 = 10.
    EXPECT_NEAR(icon->icon()->y(), 10, 1e-9);

    auto shapeIcon = make<ui::IconButton>("btn.ShapeIcon");
    ASSERT_TRUE(shapeIcon && shapeIcon->icon());
    // This icon is a Widget and not a bitmap, so a position set by hand must survive a change of
    // the offset.
    shapeIcon->icon()->set("x", 7);
    shapeIcon->setOffSetX(3);
    EXPECT_EQ(shapeIcon->icon()->x(), 7);
}

} // namespace
