#include "scankit/volume/space_breakdown.h"

#include "scankit/base/saturating.h"
#include "scankit/volume/volume.h"

#include <algorithm>

namespace hollowmere {

SpaceBreakdown::SpaceBreakdown(const Volume& volume, uint64_t files, uint64_t trashed,
                               std::optional<uint64_t> snapshotBytes)
    : SpaceBreakdown(volume.total, volume.available, volume.availableForImportantUsage, files, trashed, volume.reserved,
                     snapshotBytes) {}

SpaceBreakdown::SpaceBreakdown(int64_t total, int64_t available, int64_t availableForImportantUsage, uint64_t files,
                               uint64_t trashed, int64_t reserved, std::optional<uint64_t> snapshotBytes)
    : total(total)
    , files(Saturating::fromUnsigned(files))
    , trashed(Saturating::fromUnsigned(trashed))
    , purgeable(std::max<int64_t>(0, Saturating::subtract(availableForImportantUsage, available)))
    , available(available)
    , reserved(std::max<int64_t>(0, reserved)) {
    const int64_t inUse = used();
    // Snapshots hold used space; a stale quota figure above what is left of it is cut down so
    // that the parts still add up to the total.
    if (snapshotBytes) {
        snapshots = std::min(Saturating::fromUnsigned(*snapshotBytes),
                             std::max<int64_t>(0, Saturating::subtract(inUse, purgeable)));
        purgeable = Saturating::add(purgeable, *snapshots);
    }
    const int64_t usedWithoutPurgeable = Saturating::subtract(inUse, purgeable);
    unscannedUnclamped = Saturating::subtract(Saturating::subtract(usedWithoutPurgeable, this->files), this->trashed);
}

int64_t SpaceBreakdown::used() const {
    return std::max<int64_t>(0, Saturating::subtract(Saturating::subtract(total, available), reserved));
}

int64_t SpaceBreakdown::purgeableAmongFiles() const {
    const int64_t excess = std::max<int64_t>(0, Saturating::negate(unscannedUnclamped));
    return std::min(excess, purgeable);
}

} // namespace hollowmere
