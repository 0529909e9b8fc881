#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hollowmere {

// The two ways of counting bytes the user can choose: 1 KB = 1,000 bytes or 1,024 bytes.
enum class ByteUnits : uint8_t { decimal, binary };

// A byte count as people read it: the largest unit in which the value is at least 1, with
// about three significant digits (9.87 MB, 98.7 MB, 987 MB). The number is kept as an integer
// with a count of fraction digits, so callers can write it with their own locale. Qt-free: the
// terminal program and the app share it.
struct ByteCount {
    enum class Unit : uint8_t { bytes, kilo, mega, giga, tera, peta, exa };

    uint64_t digits = 0; // the value times 10^fractionDigits, rounded half up
    int fractionDigits = 0;
    Unit unit = Unit::bytes;

    static ByteCount of(uint64_t bytes, ByteUnits units);

    bool isZero() const { return unit == Unit::bytes && digits == 0; }
    // The value as a number ("1.23"), with a full stop before the fraction.
    std::string number() const;
    // "Zero KB", "1 byte", "999 bytes", "1.23 MB": English, digits ungrouped.
    std::string text() const;

    friend bool operator==(const ByteCount&, const ByteCount&) = default;
};

// The unit symbol: "bytes", "KB", "MB", ... (binary units are written the same way).
std::string_view unitSymbol(ByteCount::Unit unit);

} // namespace hollowmere
