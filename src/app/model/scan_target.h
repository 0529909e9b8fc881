#pragma once

#include "scankit/volume/volume.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <string>

namespace hollowmere {

// What is scanned: a folder, or a whole mounted volume when the URL is its root.
struct ScanTarget {
    QUrl url;     // file URL of the folder or volume
    QString name; // display text, the name of the tree's root
    std::optional<Volume> volume;

    using VolumeReader = std::function<std::optional<Volume>(const std::string& mountPoint)>;

    // The target for a file URL: the volume mounted exactly at its path (a trailing "/" makes
    // no difference), else the path's display name and no volume. `readVolume` answers for a
    // mount point (Volume::read unless a test gives another).
    static ScanTarget from(const QUrl& url, const VolumeReader& readVolume = {});
    // The local path of `url` without "." and ".." and without a trailing "/" ("/" stays).
    static std::string standardPath(const QUrl& url);

    friend bool operator==(const ScanTarget&, const ScanTarget&) = default;
};

} // namespace hollowmere

template <> struct std::hash<hollowmere::ScanTarget> {
    size_t operator()(const hollowmere::ScanTarget& target) const noexcept;
};
