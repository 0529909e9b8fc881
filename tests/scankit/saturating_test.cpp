/*
 * Checks that Saturating::add clamps sums at the ends of the type's range instead of wrapping. It
 * covers unsigned 64-bit values in both argument orders and signed 64-bit values.
 */
#include "scankit/base/saturating.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace hollowmere;

TEST(Saturating, UnsignedSumStopsAtTheLargestValue) {
    constexpr uint64_t top = std::numeric_limits<uint64_t>::max();
    struct Case {
        uint64_t a, b, sum;
    };
    for (const Case& c :
         {Case{0, 0, 0}, Case{40, 2, 42}, Case{top - 1, 1, top}, Case{top - 1, 2, top}, Case{top, top, top}}) {
        EXPECT_EQ(Saturating::add(c.a, c.b), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ(Saturating::add(c.b, c.a), c.sum) << c.b << " + " << c.a;
    }
}

TEST(Saturating, SignedSumStopsAtEitherEnd) {
    struct Case {
        int64_t a, b, sum;
    };
    for (const Case& c :
         {Case{-2, 44, 42}, Case{Saturating::maximum, 1, Saturating::maximum},
          Case{Saturating::minimum, -1, Saturating::minimum}, Case{Saturating::maximum, Saturating::minimum, -1}}) {
        EXPECT_EQ(Saturating::add(c.a, c.b), c.sum) << c.a << " + " << c.b;
    }
}
