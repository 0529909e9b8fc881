/*
 * Answers snapshot requests by passing them to the helper client. A missing helper, or an
 * exception from its task, becomes a SnapperFailure inside the reply, so callers always get a
 * reply value and never an exception. Configurations are not asked for here: listConfigs returns
 * an empty list with the no-helper failure.
 */
#include "model/helper_snapshot_tool.h"

#include "model/helper_client.h"

namespace hollowmere {

namespace {

SnapperFailure helperFailure(const std::exception& failure) {
    return SnapperFailure{"error.hollowmere.helper", failure.what()};
}

SnapperFailure noHelper() {
    return SnapperFailure{std::string(SnapperWords::unreachable), {}};
}

} // namespace

HelperSnapshotTool::HelperSnapshotTool(HelperClient* helper, QObject* parent)
    : SnapshotTool(parent)
    , helper_(helper) {}

QCoro::Task<SnapshotTool::Configs> HelperSnapshotTool::listConfigs() {
    co_return Configs{{}, noHelper()};
}

QCoro::Task<ListSnapshotsReply> HelperSnapshotTool::listSnapshots(std::string config) {
    // The guarded pointer reads null once the client object is destroyed. It is checked only
    // before the request starts.
    QPointer<HelperClient> helper = helper_;
    if (!helper) co_return ListSnapshotsReply{{}, noHelper()};
    try {
        QCoro::Task<ListSnapshotsReply> pending = helper->listSnapshots(std::move(config));
        ListSnapshotsReply reply = co_await pending;
        co_return reply;
    } catch (const std::exception& failure) {
        co_return ListSnapshotsReply{{}, helperFailure(failure)};
    }
}

QCoro::Task<DeleteSnapshotReply> HelperSnapshotTool::deleteSnapshot(std::string config, uint32_t number) {
    QPointer<HelperClient> helper = helper_;
    if (!helper) co_return DeleteSnapshotReply{noHelper()};
    try {
        QCoro::Task<DeleteSnapshotReply> pending = helper->deleteSnapshot(std::move(config), number);
        DeleteSnapshotReply reply = co_await pending;
        co_return reply;
    } catch (const std::exception& failure) {
        co_return DeleteSnapshotReply{helperFailure(failure)};
    }
}

} // namespace hollowmere
