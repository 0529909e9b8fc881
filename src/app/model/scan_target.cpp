#include "scan_target.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace hollowmere {

std::string ScanTarget::standardPath(const QUrl& url) {
    QString path = QDir::cleanPath(url.toLocalFile());
    if (path.isEmpty()) path = QStringLiteral("/");
    return path.toStdString();
}

ScanTarget ScanTarget::from(const QUrl& url, const VolumeReader& readVolume) {
    const std::string path = standardPath(url);
    // The volume whose mount point is exactly this path, if any: a folder inside a volume is a
    // folder target, even when Volume::read would find its volume from there.
    std::optional<Volume> volume = readVolume ? readVolume(path) : Volume::read(path);
    if (volume) {
        QString mountPoint = QDir::cleanPath(QString::fromStdString(volume->url));
        if (mountPoint.toStdString() == path) return {url, QString::fromStdString(volume->name), std::move(volume)};
    }
    // The display name file managers show for a folder: its last component.
    QString name = QFileInfo(QString::fromStdString(path)).fileName();
    if (name.isEmpty()) name = QString::fromStdString(path);
    return {url, name, std::nullopt};
}

} // namespace hollowmere

size_t std::hash<hollowmere::ScanTarget>::operator()(const hollowmere::ScanTarget& target) const noexcept {
    size_t h = qHash(target.url);
    h = h * 31 + qHash(target.name);
    return h * 31 + (target.volume ? std::hash<hollowmere::Volume>{}(*target.volume) : 0);
}
