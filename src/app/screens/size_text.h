#pragma once

#include "model/size_format.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace hollowmere {

// How the screens' parts write a byte count: the app's size format, handed in as a function so
// that the parts know nothing of the settings.
using SizeText = std::function<QString(int64_t bytes)>;

inline SizeText sizeText(SizeFormat format) {
    return [format](int64_t bytes) { return format.format(bytes); };
}

} // namespace hollowmere
