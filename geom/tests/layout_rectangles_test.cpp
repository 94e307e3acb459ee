/*
 * Checks the layout formulas of InnerRectangle and OuterRectPos against numbers worked out by
 * hand. A table runs the same four numbers through the lock rules, and the later tests cover how
 * texts of different lengths are read, equality, rejected texts and the three outcomes of getPos.
 * Because the four numbers differ from one another, a formula that swaps two of them shows up as a
 * wrong box.
 */
#include "geom/InnerRectangle.h"
#include "geom/OuterRectPos.h"
#include "runtime/core/error.h"

#include <gtest/gtest.h>

using geom::InnerRectangle;
using geom::OuterRectPos;

namespace {

// One row of the table: a lock, an owner size and the box expected as x, y, width and height.
struct LockCase {
    int lock;
    int W, H;
    rt::Rectangle expected;
};

TEST(InnerRectangleTest, EveryLockRuleOnTwoOwnerSizes) {
    // p1..p4 = 10, 20, 30, 40 throughout.
    const LockCase cases[] = {
        {0, 200, 100, {10, 30, 170, 30}},    {0, 300, 160, {10, 30, 270, 90}},
        {1, 200, 100, {10, 30, 170, 40}},    {2, 200, 100, {10, 30, 20, 30}},
        {3, 200, 100, {170, 30, 10, 30}},    {3, 300, 160, {270, 30, 10, 90}},
        {4, 200, 100, {10, 30, 170, 30}},    {4, 300, 160, {10, 90, 270, 30}},
        {5, 200, 100, {10, 20, 170, 60}},    {6, 200, 100, {0, 0, 0, 0}},
        {7, 200, 100, {0, 0, 0, 0}},         {8, 200, 100, {0, 0, 0, 0}},
        {9, 200, 100, {135, 30, 10, 20}},    {9, 301, 160, {185.5, 30, 10, 20}},
        {10, 200, 100, {125, 40, 10, 20}},   {11, 200, 100, {10, 50, 30, 40}},
        {11, 300, 161, {10, 80.5, 30, 40}},  {12, 200, 100, {150, 45, 30, 40}},
        {13, 200, 100, {10, 30, 20, 40}},    {14, 200, 100, {170, 30, 10, 40}},
        {15, 200, 100, {10, 30, 20, 30}},    {16, 200, 100, {170, 30, 10, 30}},
        {16, 300, 160, {270, 90, 10, 30}},   {17, 200, 100, {100, 60, 20, 40}},
        {18, 200, 100, {10, 20, 170, 40}},   {19, 200, 100, {10, 20, 0, 0}},
        {-1, 200, 100, {-10, -30, 230, 170}}, {42, 200, 100, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Names the lock and owner size in a failure message, as the rows share the same
        // assertion.
        SCOPED_TRACE(testing::Message() << "lock " << c.lock << " in " << c.W << "x" << c.H);
        InnerRectangle r(10, 20, 30, 40, c.lock);
        EXPECT_EQ(r.getInnerRect(c.W, c.H), c.expected);
    }
    // A negative p4 reads as its absolute value in lock 18.
    EXPECT_EQ(InnerRectangle(10, 20, 30, -40, 18).getInnerRect(200, 100), rt::Rectangle(10, 20, 170, 40));
}

TEST(InnerRectangleTest, TextsOfThreeToFiveNumbers) {
    // Under lock 13 the owner's size plays no part: x and y come from the first and third numbers,
    // width and height from the second and fourth.
    EXPECT_EQ(InnerRectangle::parse("40,102,15,29,13")->getInnerRect(200, 60), rt::Rectangle(40, 15, 102, 29));
    // The blanks after the commas must be accepted. Lock 19 uses only the first two numbers, so
    // the -9999 never reaches the box.
    auto three = InnerRectangle::parse("10, 10, 19");
    EXPECT_EQ(three->para4, -9999);
    EXPECT_EQ(three->lockDirection, 19);
    EXPECT_EQ(three->getInnerRect(500, 500), rt::Rectangle(10, 10, 0, 0));
    auto margins = InnerRectangle::parse("5,5,5,5");
    EXPECT_EQ(margins->lockDirection, 0);
    EXPECT_EQ(margins->getInnerRect(100, 40), rt::Rectangle(5, 5, 90, 30));
    // The same margins with lock -1 grow the box: 100 + 5 + 5 = 110 wide and 40 + 5 + 5 = 50 high.
    EXPECT_EQ(InnerRectangle::parse("5,5,5,5,-1")->getInnerRect(100, 40), rt::Rectangle(-5, -5, 110, 50));
    // Lock 12 centres on the width p3: the box ends at y 80 plus p1.
    rt::Rectangle r12 = InnerRectangle::parse("7,0,20,40,12")->getInnerRect(100, 100);
    EXPECT_EQ(r12.bottom(), 87);

    // A written lock of 0 must equal the one filled in for four numbers.
    EXPECT_TRUE(margins->equals(InnerRectangle::parse("5,5,5,5,0").get()));
    EXPECT_FALSE(margins->equals(InnerRectangle::parse("5,5,5,5,-1").get()));
    EXPECT_FALSE(margins->equals(nullptr));

    // Covers too few and too many numbers, empty text, a piece that is not a number and an empty
    // piece.
    for (const char* bad : {"1,2", "1,2,3,4,5,6", "", "1,x,3", "1,,3"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(InnerRectangle::parse(bad), rt::ArgumentError);
    }
}

TEST(OuterRectPosTest, CentredOrFixedOrOrigin) {
    EXPECT_EQ(OuterRectPos::parse("0,8,1")->getPos(60, 20, 300, 200), rt::Point(120, 8));
    // An odd child width keeps its half pixel: (300 - 61) / 2 - 5 = 114.5.
    EXPECT_EQ(OuterRectPos::parse("-5,8,1")->getPos(61, 20, 300, 200), rt::Point(114.5, 8));
    EXPECT_EQ(OuterRectPos::parse("30,8,5")->getPos(60, 20, 300, 200), rt::Point(30, 8));
    EXPECT_EQ(OuterRectPos::parse("30,8,2")->getPos(60, 20, 300, 200), rt::Point(0, 0));
    EXPECT_THROW(OuterRectPos::parse("1,2"), rt::ArgumentError);
    EXPECT_THROW(OuterRectPos::parse("1,2,3,4"), rt::ArgumentError);
}

} // namespace
