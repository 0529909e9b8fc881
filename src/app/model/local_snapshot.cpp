/*
 * Builds LocalSnapshot values from snapper's records, then formats their dates, filters and orders
 * the deletable ones, and finds which snapshot numbers are mounted. from() derives the identity
 * and the name once. The label and list functions only read fields that from() has already set.
 */
#include "model/local_snapshot.h"

#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <charconv>

namespace hollowmere {

LocalSnapshot LocalSnapshot::from(const SnapperSnapshot& s) {
    LocalSnapshot snapshot;
    snapshot.number = s.number;
    snapshot.uuid = QString::number(s.number);
    // A date of 0 or less counts as no date. A negative used space means snapper gave no size.
    if (s.date > 0) snapshot.date = s.date;
    snapshot.description = QString::fromStdString(s.description);
    snapshot.cleanup = QString::fromStdString(s.cleanup);
    if (s.usedSpace >= 0) snapshot.exclusive = s.usedSpace;
    snapshot.isSystem = s.isDefault;
    // Snapper's cleanup never deletes the snapshot the system boots from.
    snapshot.purgeable = !s.cleanup.empty() && !s.isDefault;
    // The name joins number, UTC date and description with " · ". For example, number 42 with
    // description "pre" and no date gives "42 · pre".
    QStringList parts{snapshot.uuid};
    if (snapshot.date)
        parts << QDateTime::fromSecsSinceEpoch(*snapshot.date, QTimeZone::utc())
                     .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    if (!snapshot.description.isEmpty()) parts << snapshot.description;
    snapshot.name = parts.join(QStringLiteral(" · "));
    return snapshot;
}

std::optional<QDateTime> LocalSnapshot::dateTime() const {
    if (!date) return std::nullopt;
    // The stored seconds are UTC; the result is shown in local time.
    return QDateTime::fromSecsSinceEpoch(*date).toLocalTime();
}

QString LocalSnapshot::label() const {
    const std::optional<QDateTime> when = dateTime();
    if (!when) return name;
    const QLocale locale;
    return locale.toString(when->date(), QStringLiteral("dddd d MMMM")) + QStringLiteral(", ") +
           locale.toString(when->time(), QLocale::ShortFormat);
}

std::vector<LocalSnapshot> deletableSnapshots(const std::vector<LocalSnapshot>& all) {
    std::vector<LocalSnapshot> list;
    std::copy_if(all.begin(), all.end(), std::back_inserter(list),
                 [](const LocalSnapshot& s) { return s.isDeletable(); });
    std::stable_sort(list.begin(), list.end(), [](const LocalSnapshot& a, const LocalSnapshot& b) {
        // A missing date sorts as the smallest value, so such snapshots come last. The stable sort
        // keeps snapper's order among equal dates.
        return a.date.value_or(INT64_MIN) > b.date.value_or(INT64_MIN);
    });
    return list;
}

std::set<uint32_t> mountedSnapshots(const MountTable& table, const MountEntry& volumeMount) {
    // Snapper keeps snapshot N of a configuration in .snapshots/N/snapshot below its subvolume;
    // where that subvolume lies in the file system depends on the distribution's layout (the
    // top, /@, or itself a snapshot), so the last .snapshots folder of the root decides.
    static constexpr std::string_view folder = "/.snapshots/";
    static constexpr std::string_view suffix = "/snapshot";
    std::set<uint32_t> numbers;
    for (const MountEntry& mount : table.entries()) {
        // Only mounts with the same device numbers as the volume's mount count.
        if (mount.major != volumeMount.major || mount.minor != volumeMount.minor) continue;
        const std::string_view root = mount.root;
        // The last "/.snapshots/" wins, so "/@/.snapshots/5/snapshot" gives 5.
        const size_t at = root.rfind(folder);
        if (at == std::string_view::npos || !root.ends_with(suffix)) continue;
        const char* first = root.data() + at + folder.size();
        const char* last = root.data() + root.size() - suffix.size();
        // The folder and the suffix can overlap. For "/.snapshots/snapshot", first lies past last,
        // so that mount is skipped.
        if (first >= last) continue;
        uint32_t number = 0;
        const auto [end, error] = std::from_chars(first, last, number);
        // The whole span must be digits that fit in uint32_t. "5x" stops early and an overflow
        // returns an error code, so neither is counted.
        if (error == std::errc() && end == last) numbers.insert(number);
    }
    return numbers;
}

} // namespace hollowmere
