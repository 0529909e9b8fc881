#pragma once

#include "model/local_snapshot.h"
#include "model/size_format.h"
#include "model/snapshot_tool.h"
#include "scankit/volume/mount_table.h"
#include "scankit/volume/volume.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace hollowmere {

// The snapshots snapper keeps of one local btrfs volume, observed by the snapshots sheet: the
// deletable ones (made by snapper's cleanup, which may delete them), the one the system boots
// from, which are mounted right now, and the delete of one snapshot at a time with the space
// that came back. Listing asks snapper as the user; where snapper refuses, its reason is kept
// and an administrator lists through `privileged` (the helper). Deleting is for administrators
// only and goes through `privileged`. Main thread only; every change emits `changed`.
class SnapshotList : public QObject {
    Q_OBJECT
public:
    struct Outcome {
        enum class Kind { deleted, gone, inUse, failed };
        Kind kind = Kind::deleted;
        QString label;
        int64_t freed = 0;
        int64_t before = 0;
        int64_t after = 0;
        QString reason;

        // Freed space from which on the outcome says the space came back.
        static constexpr int64_t cameBackFrom = 100'000'000;
        // The main sentence, and the second one below it (deleted only).
        QString sentence(const SizeFormat& size) const;
        QString detail(const SizeFormat& size) const;
        friend bool operator==(const Outcome&, const Outcome&) = default;
    };

    // What the list reads of the system; the real system's by default, fakes in tests.
    struct Environment {
        std::function<int64_t(const std::string& path)> available; // bytes free to users
        std::function<QCoro::Task<>(std::chrono::milliseconds)> sleep;
        std::function<std::optional<MountTable>()> mounts;
        std::function<bool()> isAdministrator;
    };

    // A list for `volume` when it is a local btrfs file system mounted in `table`; none
    // otherwise. Whether snapper keeps snapshots of it is known after the first refresh
    // (`config`).
    static SnapshotList* create(const Volume& volume, const MountTable& table, SnapshotTool& tool,
                                SnapshotTool* privileged, Environment environment = {}, QObject* parent = nullptr);

    SnapshotList(Volume volume, MountEntry mount, SnapshotTool& tool, SnapshotTool* privileged, Environment environment,
                 QObject* parent = nullptr);

    const QString& volumeName() const { return volumeName_; }
    const std::string& mountPoint() const { return mountPoint_; }
    // The snapper configuration whose subvolume is the mount point, once found.
    const std::optional<std::string>& config() const { return config_; }
    const std::vector<LocalSnapshot>& snapshots() const { return snapshots_; }
    const std::optional<LocalSnapshot>& system() const { return system_; }
    const std::set<uint32_t>& inUse() const { return inUse_; }
    bool isInUse(const LocalSnapshot& snapshot) const { return inUse_.contains(snapshot.number); }
    const std::optional<QString>& deleting() const { return deleting_; }
    const std::optional<Outcome>& outcome() const { return outcome_; }
    void setOutcome(std::optional<Outcome> outcome);
    // Snapper's reason when it refused to list the snapshots to the user.
    const std::optional<QString>& listingRefusal() const { return listingRefusal_; }
    bool canDelete() const { return canDelete_; }
    // The space all snapshots of the configuration alone hold, where snapper knows it.
    std::optional<int64_t> exclusiveBytes() const { return exclusiveBytes_; }

    // Run after a successful delete and awaited (the report reads its volume again).
    std::function<QCoro::Task<>()> onDeleted;

    QCoro::Task<> refresh();
    QCoro::Task<> remove(LocalSnapshot snapshot);

    // The available bytes after a delete, once they stop growing: at least 3 and at most 30
    // readings a second apart after the first.
    static QCoro::Task<int64_t> settledAvailable(std::function<int64_t()> read,
                                                 std::function<QCoro::Task<>(std::chrono::milliseconds)> sleep);

    // The text for snapper's refusal.
    static QString reasonOf(const SnapperFailure& failure);

Q_SIGNALS:
    void changed();
    // The configuration was found: the volume has snapshots to show.
    void configFound();

private:
    QCoro::Task<std::optional<ListSnapshotsReply>> list();
    void apply(const std::vector<LocalSnapshot>& all);
    void setSnapshots(std::vector<LocalSnapshot> snapshots);
    void readMounts();
    void refreshLater();
    QCoro::Task<> fail(const QString& label, const SnapperFailure& failure);
    template <class T> void assign(T& field, T value);

    QString volumeName_;
    std::string mountPoint_;
    MountEntry mount_;
    QPointer<SnapshotTool> tool_;
    QPointer<SnapshotTool> privileged_;
    Environment environment_;
    bool canDelete_;
    std::optional<std::string> config_;
    std::vector<LocalSnapshot> snapshots_;
    std::optional<LocalSnapshot> system_;
    std::set<uint32_t> inUse_;
    std::optional<QString> deleting_;
    std::optional<Outcome> outcome_;
    std::optional<QString> listingRefusal_;
    std::optional<int64_t> exclusiveBytes_;
};

} // namespace hollowmere
