/*
 * Checks how images and framed texts built from a component set arrive at their size, filters and
 * text formats. The fixture loads one set of filters, formats and components. The tests create
 * components from it by style name, or build text fields directly where the order of the setters
 * matters. They then change a property or switch the frame, and read the result back from the
 * component and from the picture it displays. Frames count from 1, and a frame number outside the
 * list leaves the look as it was.
 */
#include "runtime/core/error.h"
#include "runtime/display/bitmap.h"
#include "runtime/text/text_format.h"
#include "ui/image/Image.h"
#include "ui/image/ScaleBitmapImage.h"
#include "ui/tests/framework_fixture.h"
#include "ui/text/FilterFrameText.h"
#include "utils/DisplayUtils.h"

using fixture::FrameworkTest;

namespace {

class ImagesTextTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // In filterString a comma starts the next frame and a bar joins filters within one frame,
        // so "f.Glow,f.Glow|f.Blur,null" gives three frames with one, two and no filters.
        factory().setupText(R"(<style name="art">
          <set stylename="f.Glow" type="vorna.filters.GlowFilter" args="0xFFFFFF,1,4,4,2"/>
          <set stylename="f.Blur" type="vorna.filters.BlurFilter" args="2,2,1"/>
          <set stylename="t.Small" type="vorna.text.TextFormat" args="Sans,12,0x000000"/>
          <set stylename="t.Big" type="vorna.text.TextFormat" args="Sans,24,0xFF0000"/>
          <component stylename="img.Plain" classname="com.brelwick.ui.image.Image" resourceLink="test.art.Swatch"
                     filterString="f.Glow,f.Glow|f.Blur,null"/>
          <component stylename="img.Sized" classname="com.brelwick.ui.image.Image" resourceLink="test.art.Swatch"
                     width="64" height="48" scaleGridString="4,4,12,12"/>
          <component stylename="img.Nine" classname="com.brelwick.ui.image.ScaleBitmapImage"
                     width="40" height="30" scaleGridString="10,10,30,20" resourceLink="test.art.Swatch"/>
          <component stylename="txt.Two" classname="com.brelwick.ui.text.FilterFrameText"
                     textFormatStyle="t.Small,t.Big" filterString="null,f.Glow" text="Hello"/>
        </style>)");
    }
};

TEST_F(ImagesTextTest, AnImageTakesItsSizeFromThePictureOnlyWhenItHasNone) {
    auto plain = make<ui::Image>("img.Plain");
    ASSERT_TRUE(plain && plain->display());
    // img.Plain names no size, so the 16 x 16 picture decides it; img.Sized below keeps its own
    // 64.
    EXPECT_EQ(plain->width(), 16);
    EXPECT_EQ(plain->height(), 16);
    EXPECT_EQ(plain->display()->filters().size(), 1u);

    auto sized = make<ui::Image>("img.Sized");
    EXPECT_EQ(sized->display()->width(), 64);
    ASSERT_TRUE(sized->display()->scale9Grid());
    // The string gives the edges left, top, right and bottom, not a size: "4,4,12,12" becomes a
    // rectangle at 4, 4 that is 12 - 4 = 8 wide and high.
    EXPECT_EQ(*sized->display()->scale9Grid(), rt::RectF(rt::Rectangle(4, 4, 8, 8)));
    sized->setWidth(100);
    EXPECT_EQ(sized->display()->width(), 100);
    // A new link renews the picture.
    auto before = sized->display();
    sized->setResourceLink("vorna.display.Bitmap");
    EXPECT_NE(sized->display(), before);
    // The replaced picture has to leave the image, or both would be drawn.
    EXPECT_EQ(before->parent(), nullptr);
    EXPECT_THROW(sized->setScaleGridString("1,2,3"), rt::ArgumentError);
}

TEST_F(ImagesTextTest, FramesSwitchFiltersOfTheImageAndFormatsOfTheText) {
    auto plain = make<ui::Image>("img.Plain");
    utils::DisplayUtils::setFrame(*plain, 2);
    EXPECT_EQ(plain->filters().size(), 2u);
    EXPECT_EQ(plain->display()->filters().size(), 1u); // the picture keeps frame 1's
    // Only frames 1 to 3 exist here, so 0 and 4 must leave the two filters of frame 2 in place.
    for (int frame : {0, 4}) {
        utils::DisplayUtils::setFrame(*plain, frame);
        EXPECT_EQ(plain->filters().size(), 2u) << frame;
    }
    // "null" is a frame of its own with an empty list, so it clears the filters, unlike a frame
    // out of range.
    utils::DisplayUtils::setFrame(*plain, 3);
    EXPECT_TRUE(plain->filters().empty());

    auto text = std::dynamic_pointer_cast<ui::FilterFrameText>(factory().creatComponentByStylename("txt.Two"));
    ASSERT_TRUE(text);
    EXPECT_GT(text->id, 0);
    EXPECT_EQ(text->totalFrame(), 2);
    EXPECT_EQ(text->getTextFormat()->get("size").toInt(), 12);
    EXPECT_TRUE(text->filters().empty());
    utils::DisplayUtils::setFrame(*text, 2);
    EXPECT_EQ(text->getTextFormat()->get("size").toInt(), 24);
    EXPECT_EQ(text->filters().size(), 1u);
    // setText applies the current frame again, so the new text stays in the format of frame 2.
    text->setText("Later text");
    EXPECT_EQ(text->getTextFormat()->get("size").toInt(), 24);
    text->dispose();
    // dispose() leaves the id on the object, so it still serves to ask the factory whether the
    // component is gone.
    EXPECT_EQ(factory().getComponentByID(text->id), nullptr);

    // A name without a set keeps its frame, so the next format stays on frame 2.
    auto gap = std::make_shared<ui::FilterFrameText>();
    gap->setText("Gap");
    gap->setTextFormatStyle("t.Missing,t.Big");
    EXPECT_EQ(gap->totalFrame(), 2);
    const int sizeBefore = gap->getTextFormat()->get("size").toInt();
    EXPECT_NE(sizeBefore, 24);
    gap->setFrame(2);
    EXPECT_EQ(gap->getTextFormat()->get("size").toInt(), 24);
    gap->setFrame(1); // frame 1 has no format: the text keeps what it shows
    EXPECT_EQ(gap->getTextFormat()->get("size").toInt(), 24);
}

TEST_F(ImagesTextTest, TheNineSlicePictureIsDrawnAtTheImagesSize) {
    auto nine = make<ui::Image>("img.Nine");
    ASSERT_TRUE(nine && nine->display());
    // The bitmap is fetched once, before the resize, so the later checks also show that the same
    // Bitmap object receives the new pixel data.
    auto bitmap = std::dynamic_pointer_cast<rt::Bitmap>(nine->display());
    ASSERT_TRUE(bitmap && bitmap->bitmapData());
    EXPECT_EQ(bitmap->bitmapData()->width(), 40);
    nine->beginChanges();
    nine->setWidth(120);
    nine->setHeight(50);
    nine->commitChanges();
    EXPECT_EQ(bitmap->bitmapData()->width(), 120);
    EXPECT_EQ(bitmap->bitmapData()->height(), 50);
    EXPECT_THROW(nine->setScaleGridString("10,10,250,70"), rt::ArgumentError); // beyond the picture
}

// The constructor sets automatic sizing to "left", so each field here turns it off to make the
// given size count.
TEST_F(ImagesTextTest, FilteredTextGrowsOnceCutsOverlongTextAndInputNeverGrows) {
    ui::FilterFrameText grows;
    grows.setAutoSize("none");
    grows.setWidth(30);
    grows.setHeight(20);
    grows.setText("a rather long line of text");
    const double grown = grows.width();
    EXPECT_GT(grown, 30);
    // Growth happens once per axis: the first text widened the field to its text width plus 8, so
    // this longer one must leave the width alone.
    grows.setText("an even longer line of text than the first one was");
    EXPECT_EQ(grows.width(), grown);

    ui::FilterFrameText input;
    input.setAutoSize("none");
    // The type comes before the text, because setText decides about growing by the type the field
    // has at that moment.
    input.setType("input");
    input.setWidth(30);
    input.setText("a rather long line of text");
    EXPECT_EQ(input.width(), 30);
    EXPECT_TRUE(input.mouseEnabled());

    ui::FilterFrameText cut;
    cut.setAutoSize("none");
    // With growth off the field stays 120 wide. The cut point is 120 - 22 = 98 across and 5 down,
    // and the characters before it are kept.
    cut.autoDisplay = false;
    cut.isAutoFitLength = true;
    cut.setWidth(120);
    cut.setHeight(30);
    cut.setText("a rather long line of text that cannot fit");
    EXPECT_TRUE(cut.text().ends_with("...")) << cut.text();
    EXPECT_GT(cut.text().size(), 3u);
    ui::FilterFrameText narrow;
    narrow.setAutoSize("none");
    narrow.autoDisplay = false;
    narrow.isAutoFitLength = true;
    // The cut point is 15 - 22 = -7, left of the field, so no character is kept and only the dots
    // remain.
    narrow.setWidth(15);
    narrow.setHeight(30);
    narrow.setText("wide");
    EXPECT_EQ(narrow.text(), "...");
}

} // namespace
