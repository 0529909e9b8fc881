#include "corekit/byte_count.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>

namespace hollowmere {
namespace {

struct Case {
    uint64_t bytes;
    const char* decimal;
    const char* binary;
};

TEST(ByteCount, SmallCountsAndZero) {
    const Case cases[] = {
        {0, "Zero KB", "Zero KB"},       {1, "1 byte", "1 byte"},         {2, "2 bytes", "2 bytes"},
        {999, "999 bytes", "999 bytes"}, {1000, "1.00 KB", "1000 bytes"}, {1023, "1.02 KB", "1023 bytes"},
        {1024, "1.02 KB", "1.00 KB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ByteCount::of(c.bytes, ByteUnits::decimal).text(), c.decimal) << c.bytes;
        EXPECT_EQ(ByteCount::of(c.bytes, ByteUnits::binary).text(), c.binary) << c.bytes;
    }
}

// unit x thousandths / 1000, rounded down, without overflow; absent beyond 2^64 - 1.
std::optional<uint64_t> times(uint64_t unit, uint64_t thousandths) {
    if (thousandths / 1000 > std::numeric_limits<uint64_t>::max() / unit / 2) return std::nullopt;
    return unit / 1000 * thousandths + unit % 1000 * thousandths / 1000;
}

struct Boundary {
    uint64_t thousandths; // of the unit
    int64_t offset;       // bytes added
    int unitShift;        // 0: this unit, 1: the next one
    const char* number;
};

// In every unit of both systems: the last count that keeps two (one) fraction digits and the
// first that rounds to the next width, and the pair around the carry into the next unit.
TEST(ByteCount, RoundingCarriesAtEveryBoundaryOfEveryUnit) {
    const char* symbols[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    const Boundary decimal[] = {
        {1000, 0, 0, "1.00"}, {9995, -1, 0, "9.99"},  {9995, 0, 0, "10.0"},   {99950, -1, 0, "99.9"},
        {99950, 0, 0, "100"}, {999500, -1, 0, "999"}, {999500, 0, 1, "1.00"},
    };
    // Binary units: 1000 to 1023 of a unit stay in it (less than one of the next), and only a
    // count that rounds to 1024 carries.
    const Boundary binary[] = {
        {1000, 0, 0, "1.00"}, {9995, -1, 0, "9.99"},   {9995, 1, 0, "10.0"},     {99950, -1, 0, "99.9"},
        {99950, 1, 0, "100"}, {1000000, 0, 0, "1000"}, {1023500, -1, 0, "1023"}, {1023500, 0, 1, "1.00"},
    };
    for (const ByteUnits units : {ByteUnits::decimal, ByteUnits::binary}) {
        const uint64_t base = units == ByteUnits::binary ? 1024 : 1000;
        uint64_t unit = 1;
        for (int u = 0; u < 6; ++u) {
            unit *= base;
            for (const Boundary& b :
                 units == ByteUnits::binary ? std::span<const Boundary>(binary) : std::span<const Boundary>(decimal)) {
                const auto bytes = times(unit, b.thousandths);
                if (!bytes || u + b.unitShift > 5) continue;
                const std::string expected = std::string(b.number) + " " + symbols[u + b.unitShift];
                EXPECT_EQ(ByteCount::of(*bytes + static_cast<uint64_t>(b.offset), units).text(), expected)
                    << *bytes << " + " << b.offset << (units == ByteUnits::binary ? " binary" : " decimal");
            }
        }
    }
    // The examples that came out wrong before: four digits, or three with too many decimals.
    EXPECT_EQ(ByteCount::of(999'999, ByteUnits::decimal).text(), "1.00 MB");
    EXPECT_EQ(ByteCount::of(9'999, ByteUnits::decimal).text(), "10.0 KB");
    EXPECT_EQ(ByteCount::of(99'999, ByteUnits::decimal).text(), "100 KB");
}

TEST(ByteCount, LargestCounts) {
    const uint64_t maxSigned = std::numeric_limits<int64_t>::max();
    const uint64_t maxUnsigned = std::numeric_limits<uint64_t>::max();
    EXPECT_EQ(ByteCount::of(maxSigned, ByteUnits::decimal).text(), "9.22 EB");
    EXPECT_EQ(ByteCount::of(maxSigned, ByteUnits::binary).text(), "8.00 EB");
    EXPECT_EQ(ByteCount::of(maxUnsigned, ByteUnits::decimal).text(), "18.4 EB");
    EXPECT_EQ(ByteCount::of(maxUnsigned, ByteUnits::binary).text(), "16.0 EB");
    EXPECT_EQ(ByteCount::of(1'000'000'000, ByteUnits::binary).text(), "954 MB");
    EXPECT_EQ(ByteCount::of(1'234'567, ByteUnits::decimal), (ByteCount{123, 2, ByteCount::Unit::mega}));
    EXPECT_EQ((ByteCount{5, 2, ByteCount::Unit::kilo}).number(), "0.05");
}

} // namespace
} // namespace hollowmere
