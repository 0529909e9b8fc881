/*
 * Turns byte counts and item counts into translated text formatted for the current locale, under
 * the "SizeFormat" translation context. A byte count goes through ByteCount::of, which gives a
 * unit, an integer of digits and how many of those digits are fractional. written then scales the
 * digits and picks the unit's text. The two SizeFormat overloads first clamp their input into the
 * range from zero to the largest signed 64-bit value. Count phrases pass through countedText,
 * which picks the plural form and fills %1 with the grouped count.
 */
#include "size_format.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <limits>

namespace hollowmere {

namespace {

QString translated(const char* text) {
    return QCoreApplication::translate("SizeFormat", text);
}

// Every text below is written inside QT_TRANSLATE_NOOP so lupdate finds it under "SizeFormat".

// The byte count in the current locale: its decimal point, digit grouping and unit words.
QString written(uint64_t bytes, SizeUnits units) {
    // The chosen units pick ByteCount's base. The unit and digits then come from ByteCount, not
    // from any arithmetic here.
    const ByteCount count = ByteCount::of(bytes, units == SizeUnits::binary ? ByteUnits::binary : ByteUnits::decimal);
    // A zero count reads as "Zero KB", never as "0 bytes".
    if (count.isZero()) return translated(QT_TRANSLATE_NOOP("SizeFormat", "Zero KB"));
    const QLocale locale;
    if (count.unit == ByteCount::Unit::bytes) {
        // Exactly one byte takes its own singular text. Every other count below a kilo unit is
        // written whole, with the locale's digit grouping.
        if (count.digits == 1) return translated(QT_TRANSLATE_NOOP("SizeFormat", "1 byte"));
        return translated(QT_TRANSLATE_NOOP("SizeFormat", "%1 bytes"))
            .arg(locale.toString(static_cast<qulonglong>(count.digits)));
    }
    // Each fraction digit divides by ten. For example, digits 1234 with fractionDigits 2 give
    // 12.34, which the locale writes with exactly two decimals, such as "12.34" or "12,34".
    double value = static_cast<double>(count.digits);
    for (int i = 0; i < count.fractionDigits; ++i)
        value /= 10;
    const QString number = locale.toString(value, 'f', count.fractionDigits);
    switch (count.unit) {
    case ByteCount::Unit::kilo:
        return translated(QT_TRANSLATE_NOOP("SizeFormat", "%1 KB")).arg(number);
    case ByteCount::Unit::mega:
        return translated(QT_TRANSLATE_NOOP("SizeFormat", "%1 MB")).arg(number);
    case ByteCount::Unit::giga:
        return translated(QT_TRANSLATE_NOOP("SizeFormat", "%1 GB")).arg(number);
    case ByteCount::Unit::tera:
        return translated(QT_TRANSLATE_NOOP("SizeFormat", "%1 TB")).arg(number);
    case ByteCount::Unit::peta:
        return translated(QT_TRANSLATE_NOOP("SizeFormat", "%1 PB")).arg(number);
    case ByteCount::Unit::exa:
    case ByteCount::Unit::bytes:
        break;
    }
    return translated(QT_TRANSLATE_NOOP("SizeFormat", "%1 EB")).arg(number);
}

QString phrase(int64_t n, const char* many) {
    // Ties each count phrase to the "SizeFormat" context, the same context in which its
    // QT_TRANSLATE_N_NOOP marks it.
    return countedText("SizeFormat", many, n);
}

} // namespace

QString SizeUnitsInfo::rawValue(SizeUnits units) {
    return units == SizeUnits::binary ? QStringLiteral("binary") : QStringLiteral("decimal");
}

SizeUnits SizeUnitsInfo::fromRaw(const QString& raw) {
    return raw == QLatin1String("binary") ? SizeUnits::binary : SizeUnits::decimal;
}

QString SizeUnitsInfo::settingsText(SizeUnits units) {
    if (units == SizeUnits::binary) return translated(QT_TRANSLATE_NOOP("SizeFormat", "Binary (1 GB = 1,024 MB)"));
    return translated(QT_TRANSLATE_NOOP("SizeFormat", "Decimal, like the file manager (1 GB = 1,000 MB)"));
}

SizeUnits SizeUnitsInfo::stored(const Settings& settings) {
    // This reads the stored value only, not a registered default. A missing or non-text value
    // becomes an empty string, which fromRaw reads as decimal.
    return fromRaw(settings.value(QString::fromLatin1(settingsKey)).toString());
}

QString SizeFormat::format(int64_t bytes) const {
    // A negative count such as -5 is written as zero, which gives "Zero KB".
    return written(bytes < 0 ? 0 : static_cast<uint64_t>(bytes), units);
}

QString SizeFormat::format(uint64_t bytes) const {
    // A count above the signed maximum is written as that maximum. This keeps the value inside
    // what written and ByteCount are given from the signed overload.
    constexpr auto largest = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    return written(bytes > largest ? largest : bytes, units);
}

QString groupedCount(int64_t n) {
    return QLocale().toString(static_cast<qlonglong>(n));
}

QString countedText(const char* context, const char* text, int64_t n) {
    // Every count beyond int's range takes the same form as a large one.
    const int form = static_cast<int>(std::clamp<int64_t>(n, 0, std::numeric_limits<int>::max()));
    // Qt picks the plural form from `form`, while %1 gets the full count. So n = 1234 selects the
    // form for many and reads "1,234", and a negative n selects the form for zero.
    return QCoreApplication::translate(context, text, nullptr, form).arg(groupedCount(n));
}

// Each phrase below differs only in its catalogue text, which is written in the English plural.
QString CountPhrase::items(int64_t n) {
    return phrase(n, QT_TRANSLATE_N_NOOP("SizeFormat", "%1 items"));
}

QString CountPhrase::moveConfirmation(int64_t n) {
    return phrase(n, QT_TRANSLATE_N_NOOP("SizeFormat", "Move %1 items to the Trash?"));
}

QString CountPhrase::moveFailure(int64_t n) {
    return phrase(n, QT_TRANSLATE_N_NOOP("SizeFormat", "%1 items couldn't be moved to the Trash"));
}

QString CountPhrase::stayed(int64_t n) {
    return phrase(n, QT_TRANSLATE_N_NOOP("SizeFormat", "%1 items stayed where they were"));
}

QString CountPhrase::putBackFailure(int64_t n) {
    return phrase(n, QT_TRANSLATE_N_NOOP("SizeFormat", "%1 items couldn't be put back"));
}

QString CountPhrase::smallItems(int64_t n) {
    return phrase(n, QT_TRANSLATE_N_NOOP("SizeFormat", "%1 small items"));
}

QString CountPhrase::closedFolders(int64_t n) {
    return phrase(n, QT_TRANSLATE_N_NOOP("SizeFormat", "%1 folders couldn't be read"));
}

QString CountPhrase::moreSmallItems(int64_t n) {
    return phrase(n, QT_TRANSLATE_N_NOOP("SizeFormat", "%1 more small items"));
}

} // namespace hollowmere
