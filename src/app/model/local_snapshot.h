#pragma once

#include "helperlink/snapper_snapshot.h"
#include "scankit/volume/mount_table.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace hollowmere {

// One btrfs snapshot that snapper keeps, as the snapshots sheet shows it. `uuid` is snapper's
// number as text and the snapshot's identity; `name` is a stable text made of number, date and
// description; `purgeable`: snapper's cleanup may delete it by itself.
struct LocalSnapshot {
    QString uuid;
    QString name;
    bool purgeable = false;
    uint32_t number = 0;
    std::optional<int64_t> date; // seconds since 1970, UTC
    QString description;
    QString cleanup;                  // snapper's cleanup algorithm, empty when none
    std::optional<int64_t> exclusive; // bytes only this snapshot holds (quota groups)
    bool isSystem = false;            // the default subvolume: the system boots from it

    static LocalSnapshot from(const SnapperSnapshot& snapshot);

    // Made by snapper's cleanup algorithms (number 0 is the live file system, never a snapshot).
    bool madeByCleanup() const { return !cleanup.isEmpty() && number > 0; }
    bool isDeletable() const { return madeByCleanup() && purgeable && !isSystem; }
    std::optional<QDateTime> dateTime() const;
    // The date in the current locale ("Wednesday 31 January, 14:05"), or the name without one.
    QString label() const;

    friend bool operator==(const LocalSnapshot&, const LocalSnapshot&) = default;
};

// The deletable snapshots of a listing, newest first; those without a date last, in snapper's
// order.
std::vector<LocalSnapshot> deletableSnapshots(const std::vector<LocalSnapshot>& all);

// The numbers of the snapshots mounted right now: mounts of the same file system as
// `volumeMount` whose root is a .snapshots/N/snapshot folder.
std::set<uint32_t> mountedSnapshots(const MountTable& table, const MountEntry& volumeMount);

} // namespace hollowmere
