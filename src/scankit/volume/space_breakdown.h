#pragma once

#include <cstdint>
#include <optional>

namespace hollowmere {

struct Volume;

// How one volume's capacity splits into what the scan found, what was moved to the Trash from
// the result, used space the scan did not read, purgeable space, the file system's reserve and
// free space. Without purgeable space beyond the files, the parts add up to the total.
struct SpaceBreakdown {
    int64_t total = 0;
    int64_t files = 0;
    int64_t trashed = 0;
    // Used space (without purgeable) not covered by files and trashed; negative when those
    // add up to more.
    int64_t unscannedUnclamped = 0;
    // What the system could purge on demand plus the space only snapshots hold.
    int64_t purgeable = 0;
    int64_t available = 0;
    // Free space kept back for the administrator and the file system itself: never used space.
    int64_t reserved = 0;
    // The snapshots' exclusive bytes (part of `purgeable`), at most the used space; absent when
    // nobody could tell them, and then they hide in the unscanned space.
    std::optional<int64_t> snapshots;

    // What a breakdown is made of: the volume's figures (as in Volume) and the scan's.
    struct Figures {
        int64_t total = 0;
        int64_t available = 0;
        int64_t availableForImportantUsage = 0;
        uint64_t files = 0;
        uint64_t trashed = 0;
        int64_t reserved = 0;
        std::optional<uint64_t> snapshotBytes = std::nullopt;
    };

    SpaceBreakdown() = default;
    // `files` is the size of the tree's root, `trashed` the bytes moved to the Trash and not
    // put back; both are clamped to the signed range. `snapshotBytes` is the space the volume's
    // snapshots hold exclusively, when known. The arithmetic saturates at the ends of the
    // signed 64-bit range rather than wrapping.
    SpaceBreakdown(const Volume& volume, uint64_t files, uint64_t trashed,
                   std::optional<uint64_t> snapshotBytes = std::nullopt);
    explicit SpaceBreakdown(const Figures& figures);

    // Used space the scan did not read.
    int64_t unscanned() const { return unscannedUnclamped > 0 ? unscannedUnclamped : 0; }
    // Purgeable space the scan already counted among the files (caches the system may delete).
    int64_t purgeableAmongFiles() const;
    // Purgeable space shown on its own.
    int64_t purgeableBeyondFiles() const { return purgeable - purgeableAmongFiles(); }

    // The space in use: total without available space and reserve.
    int64_t used() const;

    friend bool operator==(const SpaceBreakdown&, const SpaceBreakdown&) = default;
};

} // namespace hollowmere
