#pragma once

#include "model/snapshot_tool.h"

#include <QPointer>

namespace hollowmere {

class HelperClient;

// Snapper asked as root through the privileged helper, which has polkit approve each request.
// Configurations are not listed this way: the user's own connection to snapper finds them.
class HelperSnapshotTool final : public SnapshotTool {
    Q_OBJECT
public:
    explicit HelperSnapshotTool(HelperClient* helper, QObject* parent = nullptr);

    QCoro::Task<Configs> listConfigs() override;
    QCoro::Task<ListSnapshotsReply> listSnapshots(std::string config) override;
    QCoro::Task<DeleteSnapshotReply> deleteSnapshot(std::string config, uint32_t number) override;

private:
    QPointer<HelperClient> helper_;
};

} // namespace hollowmere
