#include "scan_target.h"

#include "model/local_path.h"
#include "scankit/base/utf8.h"

#include <QDir>
#include <QHash>

namespace hollowmere {

std::string ScanTarget::standardPath(const QUrl& url) {
    // Latin-1 maps every byte to one character and back, so cleaning keeps names that are not
    // UTF-8 intact.
    const std::string bytes = LocalPath::fromUrl(url);
    QString path = QDir::cleanPath(QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (path.isEmpty()) path = QStringLiteral("/");
    return path.toLatin1().toStdString();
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
    const std::string_view last = LocalPath::fileName(path);
    const QString name = QString::fromStdString(repairUtf8(last.empty() ? std::string_view(path) : last));
    return {url, name, std::nullopt};
}

} // namespace hollowmere

size_t std::hash<hollowmere::ScanTarget>::operator()(const hollowmere::ScanTarget& target) const noexcept {
    size_t h = qHash(target.url);
    h = h * 31 + qHash(target.name);
    return h * 31 + (target.volume ? std::hash<hollowmere::Volume>{}(*target.volume) : 0);
}
