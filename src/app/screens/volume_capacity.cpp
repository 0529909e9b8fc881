/*
 * Derives a volume card's capacity figures from the four byte counts copied out of a Volume.
 * used() and purgeable() subtract with Saturating and clamp at zero, and usedWithoutPurgeable()
 * combines the two. parts() and line() turn these results into bar segments and a text line.
 */
#include "screens/volume_capacity.h"

#include "scankit/base/saturating.h"
#include "scankit/volume/volume.h"

#include <QCoreApplication>
#include <algorithm>

namespace hollowmere {

VolumeCapacity VolumeCapacity::of(const Volume& volume) {
    return {volume.total, volume.available, volume.availableForImportantUsage, volume.reserved};
}

int64_t VolumeCapacity::used() const {
    // Both the free space and the reserve are taken off the total, then the result is clamped at
    // 0. For example, total 500, available 100 and reserved 20 give 380.
    return std::max<int64_t>(0, Saturating::subtract(Saturating::subtract(total, available), reserved));
}

int64_t VolumeCapacity::purgeable() const {
    // The space available for important usage counts purgeable space as free. So 150 against 100
    // available gives 50, and any smaller figure gives 0.
    return std::max<int64_t>(0, Saturating::subtract(availableForImportantUsage, available));
}

int64_t VolumeCapacity::usedWithoutPurgeable() const {
    // This result is not clamped. With used 380 and purgeable 50 it is 330.
    return Saturating::subtract(used(), purgeable());
}

std::vector<CapacityBar::Part> VolumeCapacity::parts() const {
    using Role = CapacityBar::Part::Role;
    return {{Role::files, usedWithoutPurgeable()},
            {Role::purgeable, purgeable()},
            {Role::reserved, reserved},
            {Role::free, available}};
}

QString VolumeCapacity::line(const SizeText& sizeText) const {
    const int64_t p = purgeable();
    if (p < 1)
        return QCoreApplication::translate("VolumeCard", "%1 used · %2 available of %3")
            .arg(sizeText(used()), sizeText(available), sizeText(total));
    return QCoreApplication::translate("VolumeCard", "%1 used · %2 purgeable · %3 available of %4")
        .arg(sizeText(usedWithoutPurgeable()), sizeText(p), sizeText(available), sizeText(total));
}

} // namespace hollowmere
