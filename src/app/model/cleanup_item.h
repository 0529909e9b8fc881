#pragma once

#include <QByteArray>
#include <QMimeData>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace hollowmere {

// One tree item dragged into the cleanup tray: its NodeID index and the generation of the tree
// it came from, as JSON {"index": ..., "generation": ...}.
struct CleanupItem {
    int32_t index = 0;
    int64_t generation = 0;

    // The app's own type for the payload; the drag also carries the dragging process's id
    // under processMimeType, and only that process accepts it.
    static QString mimeType();
    static QString processMimeType();

    QByteArray json() const;
    // Absent unless `json` is an object with exactly the two keys, both integers in range.
    static std::optional<CleanupItem> fromJson(const QByteArray& json);

    // The drag data for some items: one JSON array of the objects above.
    static std::unique_ptr<QMimeData> mimeData(const std::vector<CleanupItem>& items);
    // The items of drag data; empty when it is not ours, comes from another process or is
    // malformed.
    static std::vector<CleanupItem> fromMimeData(const QMimeData& data);

    friend bool operator==(const CleanupItem&, const CleanupItem&) = default;
};

} // namespace hollowmere
