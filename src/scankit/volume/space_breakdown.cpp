/*
 * Computes a SpaceBreakdown from a volume's capacity and the scan's totals. The Volume constructor
 * only packs its figures and delegates. The Figures constructor clamps the inputs, derives
 * purgeable space, folds in snapshot space and leaves as unscanned whatever used space the files
 * and trash do not explain.
 */
#include "scankit/volume/space_breakdown.h"

#include "scankit/base/saturating.h"
#include "scankit/volume/volume.h"

#include <algorithm>

namespace hollowmere {

SpaceBreakdown::SpaceBreakdown(const Volume& volume, uint64_t files, uint64_t trashed,
                               std::optional<uint64_t> snapshotBytes)
    : SpaceBreakdown(Figures{.total = volume.total,
                             .available = volume.available,
                             .availableForImportantUsage = volume.availableForImportantUsage,
                             .files = files,
                             .trashed = trashed,
                             .reserved = volume.reserved,
                             .snapshotBytes = snapshotBytes}) {}

SpaceBreakdown::SpaceBreakdown(const Figures& figures)
    : total(figures.total)
    , files(Saturating::fromUnsigned(figures.files))
    , trashed(Saturating::fromUnsigned(figures.trashed))
    , purgeable(std::max<int64_t>(0, Saturating::subtract(figures.availableForImportantUsage, figures.available)))
    , available(figures.available)
    , reserved(std::max<int64_t>(0, figures.reserved)) {
    // used() reads total, available and reserved, all set by the initializers before the body
    // runs.
    const int64_t inUse = used();
    // Snapshots hold used space; a stale quota figure above what is left of it is cut down so
    // that the parts still add up to the total.
    if (figures.snapshotBytes) {
        snapshots = std::min(Saturating::fromUnsigned(*figures.snapshotBytes),
                             std::max<int64_t>(0, Saturating::subtract(inUse, purgeable)));
        purgeable = Saturating::add(purgeable, *snapshots);
    }
    const int64_t usedWithoutPurgeable = Saturating::subtract(inUse, purgeable);
    // Example: total 100, available 20, reserved 5 gives used 75; snapshotBytes 10 raises
    // purgeable from 0 to 10; files 70 then leaves 75 - 10 - 70 = -5, of which purgeableAmongFiles
    // reports 5.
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
