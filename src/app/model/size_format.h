#pragma once

#include "corekit/byte_count.h"
#include "model/settings.h"

#include <QString>

#include <array>
#include <cstdint>

namespace hollowmere {

// How sizes are written: decimal (1 KB = 1,000 bytes, as file managers count) or binary.
enum class SizeUnits : uint8_t { decimal, binary };

namespace SizeUnitsInfo {

inline constexpr std::array<SizeUnits, 2> all = {SizeUnits::decimal, SizeUnits::binary};
inline constexpr const char* settingsKey = "sizeUnits";

// The stored string: "decimal" or "binary".
QString rawValue(SizeUnits units);
// Anything but "binary" reads as decimal.
SizeUnits fromRaw(const QString& raw);
// The text of the choice in the settings, translated.
QString settingsText(SizeUnits units);
// The units in the settings store, for text built away from the windows (notices,
// confirmations, notifications).
SizeUnits stored(const Settings& settings);

} // namespace SizeUnitsInfo

// The size units handed to everything a window shows.
struct SizeFormat {
    SizeUnits units = SizeUnits::decimal;

    // Negative counts are written as zero.
    QString format(int64_t bytes) const;
    // Counts beyond the largest signed 64-bit value are written as that value.
    QString format(uint64_t bytes) const;

    friend bool operator==(const SizeFormat&, const SizeFormat&) = default;
};

// The count phrases shared by the screens: the singular for 1, else the count with the
// current locale's digit grouping and the plural.
namespace CountPhrase {

QString items(int64_t n);            // "1 item", "1,234 items"
QString moveConfirmation(int64_t n); // "Move 1 item to the Trash?"
QString moveFailure(int64_t n);      // "1 item couldn't be moved to the Trash"
QString stayed(int64_t n);           // "1 item stayed where it was"
QString putBackFailure(int64_t n);   // "1 item couldn't be put back"
QString smallItems(int64_t n);       // "1 small item"
QString closedFolders(int64_t n);    // "1 folder couldn't be read"
QString moreSmallItems(int64_t n);   // "1 more small item"

} // namespace CountPhrase

// The count with the current locale's digit grouping ("1,234").
QString groupedCount(int64_t n);

// The plural form of a catalogue text for `n` (Qt's %n rules): `text`, marked with
// QT_TRANSLATE_N_NOOP in `context`, is written in English for many and holds the count as %1,
// which gets the grouped count (a count too large for Qt's plural rules still reads right).
// English has its own catalogue for the forms of one.
QString countedText(const char* context, const char* text, int64_t n);

} // namespace hollowmere
