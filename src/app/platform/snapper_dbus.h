#pragma once

#include "model/snapshot_tool.h"

#include <QDBusConnection>

namespace hollowmere {

// Snapper's daemon over D-Bus (org.opensuse.Snapper, /org/opensuse/Snapper) on the system bus,
// asked as the user: snapper itself decides, allowing root and the users and groups of each
// configuration. Its SnapshotCreated and SnapshotsDeleted signals become snapshotsChanged.
class SnapperDBus final : public SnapshotTool {
    Q_OBJECT
public:
    explicit SnapperDBus(QDBusConnection bus = QDBusConnection::systemBus(), QObject* parent = nullptr);

    QCoro::Task<Configs> listConfigs() override;
    QCoro::Task<ListSnapshotsReply> listSnapshots(std::string config) override;
    QCoro::Task<DeleteSnapshotReply> deleteSnapshot(std::string config, uint32_t number) override;

private Q_SLOTS:
    void snapshotCreated(const QString& config, uint number);
    void snapshotsDeleted(const QString& config, const QList<uint>& numbers);

private:
    QDBusConnection bus_;
};

} // namespace hollowmere
