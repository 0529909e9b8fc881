/*
 * Writes a byte count in decimal units with the locale's separators, keeping fewer decimals as the
 * number grows.
 */
#include "screens/size_text.h"

#include <QLocale>
#include <array>

namespace hollowmere {

QString decimalSize(int64_t bytes) {
    if (bytes <= 0) return QStringLiteral("Zero KB");
    if (bytes < 1000) return QStringLiteral("%1 bytes").arg(bytes);
    static constexpr std::array<const char*, 6> units = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = static_cast<double>(bytes) / 1000;
    size_t unit = 0;
    // Moving on at 999.5 avoids showing 1000: 1,234,567 bytes gives 1234.567 KB, then 1.23 MB.
    while (value >= 999.5 && unit + 1 < units.size()) {
        value /= 1000;
        ++unit;
    }
    const int decimals = value < 9.995 ? 2 : value < 99.95 ? 1 : 0;
    return QStringLiteral("%1 %2").arg(QLocale().toString(value, 'f', decimals), QLatin1String(units[unit]));
}

} // namespace hollowmere
