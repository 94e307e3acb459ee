/*
 * Pins down the arithmetic of points, rectangles, matrices and colour transforms with small worked
 * values. Results that are exact in floating point are compared with EXPECT_EQ, while those that
 * pass through sines, cosines or an inverse get a tolerance. The cases concentrate on conventions
 * that callers depend on: order of composition, half-open edges, what counts as empty, and
 * clamping of channels.
 */
#include "runtime/geom/color_transform.h"
#include "runtime/geom/matrix.h"
#include "runtime/geom/point.h"
#include "runtime/geom/rectangle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using rt::Matrix;
using rt::Point;
using rt::Rectangle;

namespace {
void expectNear(Point p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}
void expectNear(const Rectangle& r, const Rectangle& e) {
    EXPECT_NEAR(r.x, e.x, 1e-9);
    EXPECT_NEAR(r.y, e.y, 1e-9);
    EXPECT_NEAR(r.width, e.width, 1e-9);
    EXPECT_NEAR(r.height, e.height, 1e-9);
}
} // namespace

TEST(Point, VectorOperations) {
    Point a(3, 4), b(-1, 1);
    EXPECT_EQ(a.length(), 5);
    EXPECT_EQ(a + b, Point(2, 5));
    EXPECT_EQ(a - b, Point(4, 3));
    EXPECT_EQ(Point::distance(a, b), 5);
    // The factor is the weight of the first point: 0.25 gives 3 * 0.25 - 1 * 0.75 = 0 and 4 * 0.25
    // + 1 * 0.75 = 1.75.
    EXPECT_EQ(Point::interpolate(a, b, 1), a);
    EXPECT_EQ(Point::interpolate(a, b, 0), b);
    EXPECT_EQ(Point::interpolate(a, b, 0.25), Point(0, 1.75));
    expectNear(Point::polar(2, std::numbers::pi / 2), 0, 2);
    a.normalize(10);
    EXPECT_EQ(a, Point(6, 8));
    Point zero;
    // A zero vector has no direction to scale, so it stays zero rather than becoming NaN.
    zero.normalize(1);
    EXPECT_EQ(zero, Point());
}

TEST(Rectangle, IntersectionAndUnionEdgeCases) {
    const Rectangle a(0, 0, 10, 10);
    const struct {
        Rectangle b;
        Rectangle intersection;
        Rectangle unionWith;
    } cases[] = {
        {{5, 5, 10, 10}, {5, 5, 5, 5}, {0, 0, 15, 15}},       // overlap
        {{10, 0, 5, 10}, {}, {0, 0, 15, 10}},                 // touching edge: no overlap
        {{2, 2, 3, 3}, {2, 2, 3, 3}, {0, 0, 10, 10}},         // inside
        {{-5, -5, 30, 30}, {0, 0, 10, 10}, {-5, -5, 30, 30}}, // around
        {{50, 50, 0, 0}, {}, {0, 0, 10, 10}},                 // empty, far away: ignored
        {{-20, 3, 40, -1}, {}, {0, 0, 10, 10}},               // negative height is empty
        {{20, 20, 1, 1}, {}, {0, 0, 21, 21}},                 // disjoint
    };
    // Each case is tried both ways round, since neither operation may depend on which rectangle
    // comes first.
    for (const auto& c : cases) {
        EXPECT_EQ(a.intersection(c.b), c.intersection) << c.b.x << "," << c.b.y;
        EXPECT_EQ(c.b.intersection(a), c.intersection);
        EXPECT_EQ(a.intersects(c.b), !c.intersection.isEmpty());
        EXPECT_EQ(a.unionWith(c.b), c.unionWith);
        EXPECT_EQ(c.b.unionWith(a), c.unionWith);
    }
    // With both sides empty the argument is returned as it is, position included.
    EXPECT_EQ(Rectangle().unionWith(Rectangle(7, 7, 0, 3)), Rectangle(7, 7, 0, 3));
    // NaN compares false with everything, so a bare width <= 0 test would miss it.
    EXPECT_TRUE(Rectangle(0, 0, NAN, 5).isEmpty());
}

TEST(Rectangle, ContainmentAndEdges) {
    Rectangle r(10, 20, 30, 40);
    EXPECT_TRUE(r.contains(10, 20));
    // The right and bottom edges, 10 + 30 = 40 and 20 + 40 = 60, lie outside.
    EXPECT_FALSE(r.contains(40, 30));
    EXPECT_FALSE(r.contains(20, 60));
    EXPECT_TRUE(r.containsPoint({39.99, 59.99}));
    EXPECT_TRUE(r.containsRect(r));
    EXPECT_TRUE(r.containsRect({15, 25, 5, 5}));
    EXPECT_FALSE(r.containsRect({15, 25, 30, 5}));
    // An empty rectangle contains nothing, not even an equally empty one at its own corner.
    EXPECT_FALSE(Rectangle(0, 0, 0, 10).containsRect({0, 0, 0, 0}));
    // Setting an edge keeps the opposite one in place: right stays at 40, so the width grows from
    // 30 to 40.
    r.setLeft(0);
    EXPECT_EQ(r, Rectangle(0, 20, 40, 40));
    r.setBottom(100);
    EXPECT_EQ(r.height, 80);
    // Each side moves, so sizes change by twice the amount: 40 + 10 = 50 and 80 - 20 = 60.
    r.inflate(5, -10);
    EXPECT_EQ(r, Rectangle(-5, 30, 50, 60));
    r.offsetPoint({5, -30});
    EXPECT_EQ(r.topLeft(), Point(0, 0));
    EXPECT_EQ(r.bottomRight(), Point(50, 60));
}

TEST(Matrix, ConcatAppliesThisThenOther) {
    Matrix scale(2, 0, 0, 2, 0, 0), shift(1, 0, 0, 1, 10, 0);
    Matrix m = scale;
    m.concat(shift);
    // (1,1) is scaled to (2,2), then shifted to (12,2). In the other order below, it shifts to
    // (11,1) and scales to (22,2).
    EXPECT_EQ(m.transformPoint({1, 1}), Point(12, 2));
    Matrix n = shift;
    n.concat(scale);
    EXPECT_EQ(n.transformPoint({1, 1}), Point(22, 2));

    // The step methods compose after what is there.
    Matrix steps;
    steps.translate(10, 0);
    steps.rotate(std::numbers::pi / 2);
    expectNear(steps.transformPoint({0, 0}), 0, 10);
    steps.scale(2, 3);
    // (1,0) goes to (11,0), then (0,11), then (0,33). The delta form leaves out the translation
    // and ends at (0,3).
    expectNear(steps.transformPoint({1, 0}), 0, 33);
    expectNear(steps.deltaTransformPoint({1, 0}), 0, 3);
}

TEST(Matrix, InvertUndoesAndRefusesSingular) {
    Matrix m;
    m.createBox(2, 0.5, 0.7, 30, -4);
    Matrix inv = m;
    ASSERT_TRUE(inv.invert());
    for (Point p : {Point(0, 0), Point(3, -7), Point(100, 250)}) {
        Point back = inv.transformPoint(m.transformPoint(p));
        expectNear(back, p.x, p.y);
    }
    Matrix round = m;
    round.concat(inv);
    EXPECT_NEAR(round.a, 1, 1e-12);
    EXPECT_NEAR(round.b, 0, 1e-12);
    EXPECT_NEAR(round.tx, 0, 1e-12);

    // The determinant is 1 * 4 - 2 * 2 = 0. A refused inversion must leave the matrix as it was.
    Matrix singular(1, 2, 2, 4, 5, 6);
    EXPECT_FALSE(singular.invert());
    EXPECT_EQ(singular, Matrix(1, 2, 2, 4, 5, 6));
}

TEST(Matrix, GradientBoxMapsTheGradientSquareOntoTheBox) {
    Matrix g;
    g.createGradientBox(200, 100, 0, 10, 20);
    // The gradient square runs from -819.2 to 819.2, a side of 1638.4. The translation is the
    // centre of the box: 10 + 100 and 20 + 50.
    EXPECT_DOUBLE_EQ(g.a, 200 / 1638.4);
    EXPECT_DOUBLE_EQ(g.d, 100 / 1638.4);
    EXPECT_EQ(g.b, 0);
    EXPECT_EQ(g.c, 0);
    EXPECT_EQ(g.tx, 110);
    EXPECT_EQ(g.ty, 70);
    expectNear(g.transformPoint({-819.2, -819.2}), 10, 20);
    expectNear(g.transformPoint({819.2, 819.2}), 210, 120);

    Matrix r;
    r.createGradientBox(200, 100, std::numbers::pi / 2);
    EXPECT_NEAR(r.a, 0, 1e-15);
    // With a quarter turn b takes the height and c the width, so the rotated gradient still fills
    // the 200 x 100 box.
    EXPECT_DOUBLE_EQ(r.b, 100 / 1638.4);
    EXPECT_DOUBLE_EQ(r.c, -200 / 1638.4);
    EXPECT_NEAR(r.d, 0, 1e-15);
    EXPECT_EQ(r.tx, 100);
    EXPECT_EQ(r.ty, 50);
}

TEST(Matrix, TransformedRectangleBounds) {
    Matrix m;
    m.rotate(std::numbers::pi / 2);
    // (x, y) goes to (-y, x), so y from 0 to 20 becomes x from -20 to 0.
    expectNear(m.transformRect({0, 0, 10, 20}), {-20, 0, 20, 10});
    Matrix flip(-1, 0, 0, 1, 5, 0);
    // x becomes 5 - x, which swaps the edges 1 and 4; the result must still have a positive width.
    EXPECT_EQ(flip.transformRect({1, 2, 3, 4}), Rectangle(1, 2, 3, 4));
}

TEST(ColorTransform, ColorConcatAndPixels) {
    rt::ColorTransform tint;
    tint.setColor(0x336699);
    EXPECT_EQ(tint.color(), 0x336699u);
    // The tint replaces the colour channels and keeps the pixel's alpha.
    EXPECT_EQ(tint.apply(0x80FFFFFF), 0x80336699u);

    rt::ColorTransform half{0.5, 0.5, 0.5, 1, 10, 10, 10, 0};
    rt::ColorTransform lift{1, 1, 1, 1, 100, 0, 0, 0};
    rt::ColorTransform both = half;
    // This is the reverse of Matrix::concat, where the argument applies last. Red: 100 + 100 =
    // 200, halved plus 10 is 110 (0x6E). Green: 50 + 10 = 60 (0x3C).
    both.concat(lift); // lift first, then half
    EXPECT_EQ(both.apply(0xFF646464), half.apply(lift.apply(0xFF646464)));
    EXPECT_EQ(both.apply(0xFF646464), 0xFF6E3C3Cu);

    rt::ColorTransform clamp{2, 1, 1, 1, 0, -300, 300, -10};
    // Each channel is clamped to 0..255: alpha 5 - 10 gives 0, red 160 * 2 gives 255, green 16 -
    // 300 gives 0, blue 32 + 300 gives 255.
    EXPECT_EQ(clamp.apply(0x05A01020), 0x00FF00FFu);
    EXPECT_TRUE(rt::ColorTransform().isIdentity());
    EXPECT_EQ(rt::ColorTransform().apply(0x12345678), 0x12345678u);
}
