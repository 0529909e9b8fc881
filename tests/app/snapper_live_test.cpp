// The snapshot list against the real snapper daemon, as root: a btrfs file system on a loop
// device with a snapper configuration and quota groups, snapperd started on demand by a private
// system bus, a 200 MB file kept only by a snapshot, listed through the model and deleted
// through the helper's service (as the helper does it: frames decoded, snapper asked as root).
#include "helper/helper_log.h"
#include "helper/helper_service.h"
#include "helperlink/helper_message.h"
#include "model/snapshot_list.h"
#include "platform/snapper_dbus.h"
#include "run_task.h"
#include "support/privileges.h"

#include <QDBusConnection>
#include <QProcess>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>
#include <qcoro/qcorofuture.h>

#include <cstdio>

namespace {

using namespace hollowmere;

// Runs a line of shell for the fixture; its output on failure.
bool shell(const QString& line, QString* output = nullptr) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("bash"), {QStringLiteral("-c"), line});
    process.waitForFinished(120'000);
    const QString out = QString::fromLocal8Bit(process.readAll());
    if (output) *output = out;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(line), qPrintable(out));
        return false;
    }
    return true;
}

// The helper's side of the two snapshot requests, in process: each request crosses the codec,
// the service asks snapper on a worker thread (it blocks), the reply crosses the codec back.
class InProcessHelper final : public SnapshotTool {
public:
    QCoro::Task<Configs> listConfigs() override { co_return Configs{{}, SnapperFailure{"unsupported", {}}}; }
    QCoro::Task<ListSnapshotsReply> listSnapshots(std::string config) override {
        // The future is named: GCC 12 destroys temporaries of a co_await expression twice.
        QFuture<HelperReply> served =
            QtConcurrent::run(&InProcessHelper::serve, HelperRequest(ListSnapshotsRequest{config}));
        HelperReply reply = co_await served;
        co_return std::get<ListSnapshotsReply>(reply);
    }
    QCoro::Task<DeleteSnapshotReply> deleteSnapshot(std::string config, uint32_t number) override {
        QFuture<HelperReply> served =
            QtConcurrent::run(&InProcessHelper::serve, HelperRequest(DeleteSnapshotRequest{config, number}));
        HelperReply reply = co_await served;
        co_return std::get<DeleteSnapshotReply>(reply);
    }

private:
    static HelperReply serve(HelperRequest request) {
        HelperLog log("Hollowmere Helper test", stderr);
        std::optional<HelperReply> answer;
        HelperService service(
            0, [](bool) { return PolkitAuthority::Answer::authorised; }, "test",
            [&](uint32_t id, const HelperReply& r) { answer = decodeReply(encodeReply(id, r)); }, log, [](bool) {});
        service.handle(7, decodeRequest(encodeRequest(7, request)));
        return *answer;
    }
};

class SnapperLive : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_ROOT("a btrfs loop device, a snapper configuration and snapperd");
        if (!QFile::exists(QStringLiteral("/usr/sbin/snapperd")) || !shell(QStringLiteral("command -v mkfs.btrfs")))
            GTEST_SKIP() << "needs snapper and btrfs-progs (scripts/deps.sh)";
        ASSERT_TRUE(dir_.isValid());
        const QString w = dir_.path();
        mountPoint_ = w + QStringLiteral("/mnt");
        const QString setup = QStringLiteral(R"(set -e
W=%1
mkdir -p $W/mnt $W/services
truncate -s 1G $W/img
losetup -f --show $W/img > $W/loop
mkfs.btrfs -q $(cat $W/loop) >/dev/null
mount $(cat $W/loop) $W/mnt
snapper --no-dbus -c %2 create-config $W/mnt
snapper --no-dbus -c %2 setup-quota
printf '[D-BUS Service]\nName=org.opensuse.Snapper\nExec=/usr/sbin/snapperd\nUser=root\n' \
  > $W/services/org.opensuse.Snapper.service
cat > $W/bus.conf <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$W/bus.socket</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$W/services</servicedir>
  <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
  <allow own="*"/><allow user="*"/></policy>
</busconfig>
CONF
dbus-daemon --config-file=$W/bus.conf --fork --print-pid > $W/bus.pid
)")
                                  .arg(w, config_);
        started_ = true;
        ASSERT_TRUE(shell(setup));
        address_ = QStringLiteral("unix:path=") + w + QStringLiteral("/bus.socket");
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address_.toLocal8Bit());
        // 200 MB of data, a snapshot by snapper's number cleanup, then the file deleted: only the
        // snapshot holds the data now.
        ASSERT_TRUE(shell(QStringLiteral("set -e; head -c 200000000 /dev/urandom > %1/big; sync; "
                                         "snapper -c %2 create -c number -d 'before the big file went'; "
                                         "rm %1/big; sync; btrfs quota rescan -w %1 >/dev/null")
                              .arg(mountPoint_, config_)));
    }

    void TearDown() override {
        if (!started_) return;
        const QString w = dir_.path();
        shell(QStringLiteral("snapper -c %1 delete-config || snapper --no-dbus -c %1 delete-config; kill $(cat "
                             "%2/bus.pid); sleep 0.5; umount %2/mnt; "
                             "losetup -d $(cat %2/loop)")
                  .arg(config_, w));
        QDBusConnection::disconnectFromBus(QStringLiteral("snapper-live"));
        qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }

    QTemporaryDir dir_;
    QString mountPoint_;
    QString address_;
    const QString config_ = QStringLiteral("hollowmeretest");
    bool started_ = false;
};

TEST_F(SnapperLive, ListsTheSnapshotWithItsSizeAndDeletesItThroughTheHelper) {
    SnapperDBus tool(QDBusConnection::connectToBus(address_, QStringLiteral("snapper-live")));
    InProcessHelper helper;
    const std::optional<Volume> volume = Volume::read(mountPoint_.toStdString());
    ASSERT_TRUE(volume);
    const std::optional<MountTable> mounts = MountTable::read();
    ASSERT_TRUE(mounts);
    std::unique_ptr<SnapshotList> list(SnapshotList::create(*volume, *mounts, tool, &helper));
    ASSERT_TRUE(list);
    test::runTask(list->refresh());
    ASSERT_EQ(list->config(), config_.toStdString());
    ASSERT_EQ(list->snapshots().size(), 1u);
    const LocalSnapshot snapshot = list->snapshots().front();
    EXPECT_EQ(snapshot.uuid, QStringLiteral("1"));
    EXPECT_EQ(snapshot.cleanup, QStringLiteral("number"));
    ASSERT_TRUE(snapshot.exclusive);
    EXPECT_GE(*snapshot.exclusive, 190'000'000);
    std::fprintf(stderr, "snapshot 1 holds %lld bytes alone\n", static_cast<long long>(*snapshot.exclusive));

    // The helper refuses a snapshot and a configuration that do not exist.
    QCoro::Task<DeleteSnapshotReply> missingSnapshot = helper.deleteSnapshot(config_.toStdString(), 99);
    const DeleteSnapshotReply noSnapshot = test::runTask(std::move(missingSnapshot));
    ASSERT_TRUE(noSnapshot.error);
    EXPECT_EQ(noSnapshot.error->name, SnapperWords::noSuchSnapshot);
    QCoro::Task<DeleteSnapshotReply> missingConfig = helper.deleteSnapshot("nosuchconfig", 1);
    const DeleteSnapshotReply noConfig = test::runTask(std::move(missingConfig));
    ASSERT_TRUE(noConfig.error);
    EXPECT_EQ(noConfig.error->name, SnapperWords::noSuchConfig);

    test::runTask(list->remove(snapshot), std::chrono::seconds(120));
    ASSERT_TRUE(list->outcome());
    const SnapshotList::Outcome& outcome = *list->outcome();
    EXPECT_EQ(outcome.kind, SnapshotList::Outcome::Kind::deleted) << outcome.reason.toStdString();
    std::fprintf(stderr, "freed %lld bytes (available %lld -> %lld)\n", static_cast<long long>(outcome.freed),
                 static_cast<long long>(outcome.before), static_cast<long long>(outcome.after));
    EXPECT_GE(outcome.freed, 150'000'000);
    EXPECT_TRUE(outcome.sentence(SizeFormat{}).contains(QStringLiteral("came back.")))
        << outcome.sentence(SizeFormat{}).toStdString();
    EXPECT_TRUE(list->snapshots().empty());
}

} // namespace
