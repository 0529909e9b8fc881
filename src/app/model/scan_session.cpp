#include "scan_session.h"

#include "scankit/scan/scan_workers.h"

namespace hollowmere {

ScanSession::ScanSession(ScanTarget target, bool asAdministrator, QObject* parent)
    : QObject(parent)
    , target_(std::move(target))
    , asAdministrator_(asAdministrator) {
    // As many workers as the device wants: a cold scan of a solid-state disk waits on the disk,
    // not on the processors.
    const std::string path = ScanTarget::standardPath(target_.url);
    scanner_ = std::make_shared<DiskScanner>(
        path, target_.name.toStdString(),
        DiskScanner::Options{.workers = ScanWorkers::forPath(path), .resolvesLinks = true});
}

ScanSession::~ScanSession() = default;

void ScanSession::setProgress(const DiskScanner::Progress& progress) {
    if (progress == progress_) return;
    progress_ = progress;
    Q_EMIT progressChanged();
}

void ScanSession::setClosedFolders(const OptionalClosedFolders& closedFolders) {
    if (closedFolders == closedFolders_) return;
    closedFolders_ = closedFolders;
    Q_EMIT closedFoldersChanged();
}

std::optional<double> ScanSession::progressFraction() const {
    if (!target_.volume) return std::nullopt;
    const Volume& volume = *target_.volume;
    // Purgeable space counts as free and the file system's reserve is not in use: neither is
    // what the scan will find.
    const int64_t used = volume.used() - volume.purgeable();
    const double fraction = static_cast<double>(progress_.bytes) / static_cast<double>(std::max<int64_t>(used, 1));
    return std::min(1.0, fraction);
}

} // namespace hollowmere
