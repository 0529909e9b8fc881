#pragma once

#include "model/scan_target.h"
#include "scankit/scan/disk_scanner.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>

namespace hollowmere {

// How far the helper has got through the folders the app could not read itself.
struct ClosedFolders {
    int64_t done = 0;
    int64_t total = 0;
    friend bool operator==(const ClosedFolders&, const ClosedFolders&) = default;
};
using OptionalClosedFolders = std::optional<ClosedFolders>;

// One scan of a target: its scanner and the progress the scanning screen shows. The app model
// runs it; the session only holds what is observed.
class ScanSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(hollowmere::DiskScanner::Progress progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(hollowmere::OptionalClosedFolders closedFolders READ closedFolders NOTIFY closedFoldersChanged)

public:
    // A scanner of the target's folder with the target's name, one worker per processor, links
    // in the root resolved.
    ScanSession(ScanTarget target, bool asAdministrator, QObject* parent = nullptr);
    ~ScanSession() override;

    const ScanTarget& target() const { return target_; }
    bool asAdministrator() const { return asAdministrator_; }
    // Shared with the worker thread that runs it, which may outlive the session.
    const std::shared_ptr<DiskScanner>& scanner() const { return scanner_; }

    const DiskScanner::Progress& progress() const { return progress_; }
    void setProgress(const DiskScanner::Progress& progress);
    // Absent while the app's own scanner runs; (done, total) while the helper reads.
    const OptionalClosedFolders& closedFolders() const { return closedFolders_; }
    void setClosedFolders(const OptionalClosedFolders& closedFolders);

    // Bytes scanned over the space used on the target's volume, at most 1; absent without a
    // volume.
    std::optional<double> progressFraction() const;

Q_SIGNALS:
    void progressChanged();
    void closedFoldersChanged();

private:
    ScanTarget target_;
    bool asAdministrator_;
    std::shared_ptr<DiskScanner> scanner_;
    DiskScanner::Progress progress_;
    OptionalClosedFolders closedFolders_;
};

} // namespace hollowmere
