/*
 * Converts a byte count to about three significant digits in the largest unit that fits. The
 * result is kept as an integer plus a count of fraction digits, and can be formatted as English
 * text.
 */
#include "byte_count.h"

#include <array>

namespace hollowmere {

namespace {

// A 128-bit integer, so that bytes times 100 and the doubled divisor cannot overflow, even at the
// exa unit.
__extension__ typedef unsigned __int128 Wide;

// bytes / divisor * 10^fraction, rounded half up; exact for every 64-bit count.
uint64_t scaled(uint64_t bytes, Wide divisor, int fraction) {
    Wide value = bytes;
    for (int i = 0; i < fraction; ++i)
        value *= 10;
    // Adding the divisor to the doubled value rounds half up. For example, 1,234,567 bytes over
    // 1,000,000 at two fractions gives (246913400 + 1000000) / 2000000 = 123, which is 1.23.
    return static_cast<uint64_t>((value * 2 + divisor) / (divisor * 2));
}

} // namespace

ByteCount ByteCount::of(uint64_t bytes, ByteUnits units) {
    const uint64_t base = units == ByteUnits::binary ? 1024 : 1000;
    if (bytes < base) return {bytes, 0, Unit::bytes};
    constexpr int lastUnit = static_cast<int>(Unit::exa);
    int unit = 1;
    Wide divisor = base;
    while (unit < lastUnit && bytes / divisor >= base) {
        divisor *= base;
        ++unit;
    }
    // Rounding may reach the next width (9.995 -> 10.0) or the next unit (999.5 KB -> 1.00 MB).
    for (;;) {
        const uint64_t hundredths = scaled(bytes, divisor, 2);
        if (hundredths < 1000) return {hundredths, 2, static_cast<Unit>(unit)};
        const uint64_t tenths = scaled(bytes, divisor, 1);
        if (tenths < 1000) return {tenths, 1, static_cast<Unit>(unit)};
        const uint64_t whole = scaled(bytes, divisor, 0);
        // At the last unit there is no larger unit to move to, so the whole number is returned
        // even when it is 1000 or more.
        if (whole < base || unit == lastUnit) return {whole, 0, static_cast<Unit>(unit)};
        divisor *= base;
        ++unit;
    }
}

std::string ByteCount::number() const {
    std::string text = std::to_string(digits);
    if (fractionDigits == 0) return text;
    const size_t width = static_cast<size_t>(fractionDigits) + 1;
    // Pads with leading zeros so that at least one digit comes before the point: digits 5 with two
    // fractions becomes 005, then 0.05.
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    text.insert(text.size() - static_cast<size_t>(fractionDigits), 1, '.');
    return text;
}

std::string ByteCount::text() const {
    // A zero count reads "Zero KB", not "0 bytes".
    if (isZero()) return "Zero KB";
    if (unit == Unit::bytes && digits == 1) return "1 byte";
    return number() + " " + std::string(unitSymbol(unit));
}

std::string_view unitSymbol(ByteCount::Unit unit) {
    static constexpr std::array<std::string_view, 7> symbols = {"bytes", "KB", "MB", "GB", "TB", "PB", "EB"};
    return symbols[static_cast<size_t>(unit)];
}

} // namespace hollowmere
