#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace hollowmere {

// How the screens' parts write a byte count. The screens pass the app's size format; parts
// built alone use decimalSize.
using SizeText = std::function<QString(int64_t bytes)>;

// Decimal units (1 KB = 1000 bytes): the largest unit in which the value is at least 1, with
// about three significant digits; zero (or less) is "Zero KB".
QString decimalSize(int64_t bytes);

} // namespace hollowmere
