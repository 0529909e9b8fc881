#pragma once

#include "helperlink/helper_message.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hollowmere {

// One snapper configuration: its name and the subvolume (a mount point) it takes snapshots of.
struct SnapperConfig {
    std::string name;
    std::string subvolume;
    friend bool operator==(const SnapperConfig&, const SnapperConfig&) = default;
};

// Snapper's daemon, the tool that keeps btrfs snapshots. platform/ talks to it over D-Bus as the
// user; the helper asks it as root. Every answer carries snapper's own refusal when there is
// one; nothing throws.
class SnapshotTool : public QObject {
    Q_OBJECT
public:
    struct Configs {
        std::vector<SnapperConfig> configs;
        std::optional<SnapperFailure> failure;
    };

    using QObject::QObject;

    virtual QCoro::Task<Configs> listConfigs() = 0;
    // The snapshots of a configuration, with the default one marked and each one's exclusive
    // size where quota groups are set up.
    virtual QCoro::Task<ListSnapshotsReply> listSnapshots(std::string config) = 0;
    // Deletes one snapshot; returns once snapper has deleted it.
    virtual QCoro::Task<DeleteSnapshotReply> deleteSnapshot(std::string config, uint32_t number) = 0;

Q_SIGNALS:
    // Snapper made or deleted snapshots of this configuration.
    void snapshotsChanged(const QString& config);
};

} // namespace hollowmere
