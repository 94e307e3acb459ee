/*
 * Checks a seeded generator for repeatability, then puts it and the system source through the same
 * range tests by way of their common base class, and finally checks random byte strings.
 */
#include "runtime/util/random.h"

#include "runtime/core/error.h"

#include <gtest/gtest.h>

#include <set>

TEST(Random, SeededSequenceIsReproducible) {
    rt::SeededRandom a(42), b(42), c(43);
    for (int i = 0; i < 100; ++i) {
        std::uint64_t v = a.nextU64();
        EXPECT_EQ(v, b.nextU64());
        EXPECT_NE(v, c.nextU64());
    }
}

TEST(Random, RangesStayInBoundsAndCoverThem) {
    rt::SeededRandom seeded(7);
    for (rt::RandomSource* src : {static_cast<rt::RandomSource*>(&seeded), &rt::systemRandom()}) {
        std::set<std::int64_t> seen;
        for (int i = 0; i < 2000; ++i) {
            double d = src->nextDouble();
            ASSERT_GE(d, 0.0);
            ASSERT_LT(d, 1.0);
            std::int64_t v = src->nextInt(-3, 4);
            ASSERT_GE(v, -3);
            ASSERT_LT(v, 4);
            seen.insert(v);
        }
        // The upper bound is exclusive: -3 to 3 are seven values, and 2000 draws miss one only
        // with negligible probability.
        EXPECT_EQ(seen.size(), 7u);
        EXPECT_EQ(src->nextInt(INT64_MIN, INT64_MIN + 1), INT64_MIN);
        EXPECT_THROW(src->nextInt(5, 5), rt::ArgumentError);
    }
    // The width of this range, 2^64 - 1, does not fit a signed 64-bit integer.
    std::int64_t wide = rt::randomInt(INT64_MIN, INT64_MAX);
    EXPECT_LT(wide, INT64_MAX);
}

TEST(Random, BytesAreFilled) {
    EXPECT_TRUE(rt::randomBytes(0).empty());
    auto a = rt::randomBytes(37), b = rt::randomBytes(37);
    EXPECT_EQ(a.size(), 37u);
    // Equal results would be a chance of 1 in 2^296.
    EXPECT_NE(a, b);
}
