#pragma once

#include "screens/capacity_bar.h"
#include "screens/size_text.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace hollowmere {

struct Volume;

// A volume's capacity as its card shows it: used, purgeable and available space, as bar parts
// and as one line of text.
struct VolumeCapacity {
    int64_t total = 0;
    int64_t available = 0;
    int64_t availableForImportantUsage = 0;
    // Kept back by the file system: neither used nor available.
    int64_t reserved = 0;

    static VolumeCapacity of(const Volume& volume);

    // What the system could free on demand: never below 0.
    int64_t purgeable() const;
    // Space in use: without the available space and the reserve.
    int64_t used() const;
    // Used space without the purgeable part.
    int64_t usedWithoutPurgeable() const;

    // Files (used), purgeable, reserved and free.
    std::vector<CapacityBar::Part> parts() const;
    // "U used · A available of T", or with purgeable space "U used · P purgeable · A available
    // of T", where U then leaves the purgeable part out.
    QString line(const SizeText& sizeText) const;
};

} // namespace hollowmere
