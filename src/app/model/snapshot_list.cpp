/*
 * Lists the deletable btrfs snapshots that snapper keeps for one mounted volume, and deletes them
 * one at a time while reporting how much space came back. create accepts only a local volume
 * mounted as btrfs. refresh first finds the snapper configuration whose subvolume is the mount
 * point, then lists through list and feeds the result to apply and readMounts. remove lists again,
 * rechecks the snapshot, deletes it, waits in settledAvailable for free space to settle and
 * records an Outcome. Fields change through assign, which emits changed only on a real difference,
 * and the coroutines recheck a QPointer to the list after awaits before using its members.
 */
#include "model/snapshot_list.h"

#include "helperlink/administrator.h"
#include "model/pause.h"
#include "model/task_launcher.h"

#include <QCoreApplication>

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>

namespace hollowmere {

namespace {

QString text(const char* english) {
    return QCoreApplication::translate("SnapshotList", english);
}

// Space left to unprivileged users, as free blocks times fragment size. For example, 1,000 blocks
// of 4,096 bytes give 4,096,000. A failed statvfs reports 0.
int64_t availableBytes(const std::string& path) {
    struct statvfs figures {};
    if (::statvfs(path.c_str(), &figures) != 0) return 0;
    return static_cast<int64_t>(figures.f_bavail) * static_cast<int64_t>(figures.f_frsize);
}

// "/mnt/data//" becomes "/mnt/data", while "/" stays "/". This lets the mount point and a
// configuration's subvolume compare equal.
std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Fills only the hooks the caller left empty, so a test can replace any subset of them.
SnapshotList::Environment completed(SnapshotList::Environment e) {
    if (!e.available) e.available = availableBytes;
    if (!e.sleep) e.sleep = [](std::chrono::milliseconds duration) { return pause(duration, {}); };
    if (!e.mounts) e.mounts = [] { return MountTable::read(); };
    if (!e.isAdministrator) e.isAdministrator = [] { return Administrator::test(::getuid()); };
    return e;
}

std::vector<LocalSnapshot> snapshotsOf(const ListSnapshotsReply& reply) {
    std::vector<LocalSnapshot> all;
    all.reserve(reply.snapshots.size());
    for (const SnapperSnapshot& s : reply.snapshots)
        all.push_back(LocalSnapshot::from(s));
    return all;
}

} // namespace

// Outcome

QString SnapshotList::Outcome::sentence(const SizeFormat& size) const {
    // Every kind returns from inside the switch. The empty text after it covers only a value
    // outside the enumerators.
    switch (kind) {
    case Kind::deleted:
        return freed >= cameBackFrom
                   ? text(QT_TRANSLATE_NOOP("SnapshotList", "Snapshot of %1 deleted: %2 came back."))
                         .arg(label, size.format(freed))
                   : text(QT_TRANSLATE_NOOP("SnapshotList", "Snapshot of %1 deleted: little came back, %2."))
                         .arg(label, size.format(freed));
    case Kind::gone:
        return text(
                   QT_TRANSLATE_NOOP("SnapshotList",
                                     "The snapshot of %1 is no longer there: snapper or its cleanup deleted it first."))
            .arg(label);
    case Kind::inUse:
        return text(QT_TRANSLATE_NOOP("SnapshotList", "The snapshot of %1 is in use right now, for example mounted or "
                                                      "read by a backup: try again when "
                                                      "that's done."))
            .arg(label);
    case Kind::failed:
        return text(QT_TRANSLATE_NOOP("SnapshotList", "Couldn't delete the snapshot of %1: %2")).arg(label, reason);
    }
    return {};
}

QString SnapshotList::Outcome::detail(const SizeFormat& size) const {
    // Only a deletion has a detail line; the other kinds are complete in their sentence.
    if (kind != Kind::deleted) return {};
    if (freed >= cameBackFrom) return text(QT_TRANSLATE_NOOP("SnapshotList", "Available: %1")).arg(size.format(after));
    return text(
               QT_TRANSLATE_NOOP("SnapshotList",
                                 "Almost everything it held is still on the disk or in other snapshots. Available: %1"))
        .arg(size.format(after));
}

// SnapshotList

SnapshotList* SnapshotList::create(const Volume& volume, const MountTable& table, SnapshotTool& tool,
                                   SnapshotTool* privileged, Environment environment, QObject* parent) {
    // Returns null, and creates nothing, for a volume that is not local, one without a mount
    // entry, or one that is not btrfs.
    if (!volume.isLocal) return nullptr;
    const MountEntry* mount = table.atMountPoint(volume.url);
    if (!mount || mount->fsType != "btrfs") return nullptr;
    return new SnapshotList(volume, *mount, tool, privileged, std::move(environment), parent);
}

SnapshotList::SnapshotList(Volume volume, MountEntry mount, SnapshotTool& tool, SnapshotTool* privileged,
                           Environment environment, QObject* parent)
    : QObject(parent)
    , volumeName_(QString::fromStdString(volume.name))
    , mountPoint_(withoutTrailingSlashes(volume.url))
    , mount_(std::move(mount))
    , tool_(&tool)
    , privileged_(privileged)
    , environment_(completed(std::move(environment)))
    , canDelete_(environment_.isAdministrator()) {}

// Moves the value in and emits changed only when it differs, so repeated refreshes with the same
// data stay quiet.
template <class T> void SnapshotList::assign(T& field, T value) {
    if (field == value) return;
    field = std::move(value);
    Q_EMIT changed();
}

void SnapshotList::setOutcome(std::optional<Outcome> outcome) {
    assign(outcome_, std::move(outcome));
}

void SnapshotList::setSnapshots(std::vector<LocalSnapshot> snapshots) {
    assign(snapshots_, std::move(snapshots));
}

void SnapshotList::apply(const std::vector<LocalSnapshot>& all) {
    setSnapshots(deletableSnapshots(all));
    // system_ is replaced only when a snapshot is marked as the system one; otherwise it keeps its
    // earlier value.
    const auto booted = std::find_if(all.begin(), all.end(), [](const LocalSnapshot& s) { return s.isSystem; });
    if (booted != all.end()) assign(system_, std::optional<LocalSnapshot>(*booted));
    std::optional<int64_t> exclusive;
    // Sums exclusive bytes over the snapshots numbered above 0 that report them. For example,
    // snapshots 5 and 7 with 10 and 20 bytes give 30. The total stays absent when none report.
    for (const LocalSnapshot& s : all)
        if (s.number > 0 && s.exclusive) exclusive = exclusive.value_or(0) + *s.exclusive;
    assign(exclusiveBytes_, exclusive);
}

void SnapshotList::readMounts() {
    const std::optional<MountTable> table = environment_.mounts();
    // An unreadable mount table leaves the previous in-use set as it was.
    if (table) assign(inUse_, mountedSnapshots(*table, mount_));
}

QString SnapshotList::reasonOf(const SnapperFailure& failure) {
    // Known snapper error names get their own sentence. Otherwise the failure's own message is
    // used, and only then its raw name.
    if (failure.name == "error.no_permissions")
        return text(QT_TRANSLATE_NOOP(
            "SnapshotList", "snapper lets only root and the users and groups of its configuration see its snapshots."));
    if (failure.name == "error.unknown_config" || failure.name == SnapperWords::noSuchConfig)
        return text(QT_TRANSLATE_NOOP("SnapshotList", "snapper has no such configuration."));
    if (failure.name == "error.illegal_snapshot" || failure.name == SnapperWords::noSuchSnapshot)
        return text(QT_TRANSLATE_NOOP("SnapshotList", "snapper has no such snapshot."));
    if (failure.name == SnapperWords::unreachable)
        return text(QT_TRANSLATE_NOOP("SnapshotList", "snapper's service can't be reached."));
    if (failure.name == "not an administrator")
        return text(QT_TRANSLATE_NOOP("SnapshotList", "only an administrator can do that."));
    if (failure.hasOwnMessage()) return QString::fromStdString(failure.message);
    return QString::fromStdString(failure.name);
}

// The listing as the user, or as root through the helper when snapper refuses the user and the
// user is an administrator. Absent when neither works.
QCoro::Task<std::optional<ListSnapshotsReply>> SnapshotList::list() {
    const QPointer<SnapshotList> self(this);
    // Dereferences config_, so callers must have found a configuration first; refresh and remove
    // both check this.
    const std::string config = *config_;
    QPointer<SnapshotTool> tool = tool_;
    if (!tool) co_return std::nullopt;
    ListSnapshotsReply reply = co_await tool->listSnapshots(config);
    if (!self) co_return std::nullopt;
    if (!reply.error) {
        assign(listingRefusal_, std::optional<QString>());
        co_return reply;
    }
    // An unreachable service leaves any earlier refusal text in place. Any other error replaces it
    // with this refusal's reason.
    if (reply.error->name != SnapperWords::unreachable)
        assign(listingRefusal_, std::optional<QString>(reasonOf(*reply.error)));
    QPointer<SnapshotTool> privileged = privileged_;
    // Asks again as root only when the user is an administrator and a distinct privileged tool
    // exists. The root reply is returned even when it carries an error.
    if (!canDelete_ || !privileged || privileged == tool) co_return reply;
    ListSnapshotsReply asRoot = co_await privileged->listSnapshots(config);
    co_return asRoot;
}

QCoro::Task<> SnapshotList::refresh() {
    const QPointer<SnapshotList> self(this);
    // The configuration is looked up once. Setting config_ keeps the signal connection below from
    // being made twice.
    if (!config_) {
        QPointer<SnapshotTool> tool = tool_;
        if (!tool) co_return;
        const SnapshotTool::Configs configs = co_await tool->listConfigs();
        if (!self || configs.failure) co_return;
        const auto match = std::find_if(configs.configs.begin(), configs.configs.end(), [&](const SnapperConfig& c) {
            return withoutTrailingSlashes(c.subvolume) == mountPoint_;
        });
        if (match == configs.configs.end()) co_return;
        config_ = match->name;
        connect(tool, &SnapshotTool::snapshotsChanged, this, [this](const QString& changedConfig) {
            // A change notice for this configuration refreshes later, unless a deletion is
            // running; remove re-lists on its own.
            if (config_ && changedConfig.toStdString() == *config_ && !deleting_) refreshLater();
        });
        Q_EMIT configFound();
        Q_EMIT changed();
    }
    const std::optional<ListSnapshotsReply> listed = co_await list();
    // A failed listing leaves the shown snapshots as they were.
    if (!self || !listed || listed->error) co_return;
    apply(snapshotsOf(*listed));
    readMounts();
}

void SnapshotList::refreshLater() {
    // Started without being awaited, so the signal handler above returns at once.
    launchTask(refresh(), "snapshot refresh");
}

QCoro::Task<> SnapshotList::fail(const QString& label, const SnapperFailure& failure) {
    const QPointer<SnapshotList> self(this);
    // A busy snapper reports the snapshot as in use. Any other failure carries its reason.
    setOutcome(failure.isBusy() ? Outcome{Outcome::Kind::inUse, label, 0, 0, 0, {}}
                                : Outcome{Outcome::Kind::failed, label, 0, 0, 0, reasonOf(failure)});
    co_await refresh();
    // deleting_ is cleared only after the refresh, so change notices during that refresh are
    // ignored.
    if (self) assign(deleting_, std::optional<QString>());
}

QCoro::Task<> SnapshotList::remove(LocalSnapshot snapshot) {
    const QPointer<SnapshotList> self(this);
    // One deletion at a time. It needs an administrator and a known configuration.
    if (!canDelete_ || deleting_ || !config_) co_return;
    const std::string config = *config_;
    const QString label = snapshot.label();
    // Marking the snapshot before the first await makes a second remove return early.
    assign(deleting_, std::optional<QString>(snapshot.uuid));
    setOutcome(std::nullopt);
    const auto finish = [&](std::optional<Outcome> outcome) {
        setOutcome(std::move(outcome));
        assign(deleting_, std::optional<QString>());
    };

    // A fresh list: the snapshot may be gone, or no longer one to delete.
    const std::optional<ListSnapshotsReply> fresh = co_await list();
    if (!self) co_return;
    if (!fresh || fresh->error) {
        // Named first (see helper_client.h): made inside the co_await, gcc 12 destroyed it twice.
        const SnapperFailure failure =
            fresh && fresh->error ? *fresh->error : SnapperFailure{std::string(SnapperWords::unreachable), {}};
        co_await fail(label, failure);
        co_return;
    }
    const std::vector<LocalSnapshot> freshAll = snapshotsOf(*fresh);
    const auto found =
        std::find_if(freshAll.begin(), freshAll.end(), [&](const LocalSnapshot& s) { return s.uuid == snapshot.uuid; });
    // A snapshot that is missing, renamed or no longer deletable, or a user who is no longer an
    // administrator, is reported as gone. The fresh list is still applied.
    if (found == freshAll.end() || found->name != snapshot.name || !found->isDeletable() ||
        !environment_.isAdministrator()) {
        apply(freshAll);
        finish(Outcome{Outcome::Kind::gone, label, 0, 0, 0, {}});
        co_return;
    }
    // Mounts are re-read so that isInUse sees what is mounted now, not at the last refresh.
    readMounts();
    if (isInUse(snapshot)) {
        apply(freshAll);
        finish(Outcome{Outcome::Kind::inUse, label, 0, 0, 0, {}});
        co_return;
    }

    // Copies are taken so that the reading function below holds nothing of the list itself.
    const auto available = environment_.available;
    const std::string mountPoint = mountPoint_;
    // Free space is measured right before the deletion so that the difference counts only what it
    // gives back.
    const int64_t before = available(mountPoint);
    // The privileged tool deletes when there is one; otherwise the user's own tool does.
    QPointer<SnapshotTool> deleter = privileged_ ? privileged_ : tool_;
    if (!deleter) {
        finish(std::nullopt);
        co_return;
    }
    const DeleteSnapshotReply deleted = co_await deleter->deleteSnapshot(config, snapshot.number);
    if (!self) co_return;
    if (deleted.error) {
        co_await fail(label, *deleted.error);
        co_return;
    }
    // Named, not temporaries of the co_await expression: GCC 12 destroys those twice.
    std::function<int64_t()> read = [available, mountPoint] { return available(mountPoint); };
    QCoro::Task<int64_t> settling = settledAvailable(std::move(read), environment_.sleep);
    const int64_t after = co_await settling;
    if (!self) co_return;
    // Freed space is never negative. For example, 10,000,000 bytes before and 9,800,000 after
    // record 0 freed.
    setOutcome(Outcome{Outcome::Kind::deleted, label, std::max<int64_t>(0, after - before), before, after, {}});

    const std::optional<ListSnapshotsReply> again = co_await list();
    if (!self) co_return;
    // If the new listing fails, the deleted snapshot is dropped from the earlier fresh list
    // instead.
    if (again && !again->error) {
        apply(snapshotsOf(*again));
    } else {
        std::vector<LocalSnapshot> rest;
        std::copy_if(freshAll.begin(), freshAll.end(), std::back_inserter(rest),
                     [&](const LocalSnapshot& s) { return s.uuid != snapshot.uuid; });
        apply(rest);
    }
    // onDeleted finishes before deleting_ is cleared, so no new deletion starts while it runs.
    if (onDeleted) {
        QCoro::Task<> done = onDeleted();
        co_await done;
        if (!self) co_return;
    }
    assign(deleting_, std::optional<QString>());
}

QCoro::Task<int64_t> SnapshotList::settledAvailable(std::function<int64_t()> read,
                                                    std::function<QCoro::Task<>(std::chrono::milliseconds)> sleep) {
    // btrfs hands the space of a deleted snapshot back in the background, for seconds.
    int64_t previous = read();
    for (int reading = 1;; ++reading) {
        co_await sleep(std::chrono::seconds(1));
        const int64_t now = read();
        // From the third one-second reading on, this returns once the rise since the last reading
        // is at most 999,999 bytes; a drop counts as settled too. For example, readings of
        // 10,000,000, 12,000,000, 14,000,000 and 14,500,000 return 14,500,000.
        if (reading >= 3 && now - previous <= 999'999) co_return std::max(now, previous);
        // After thirty readings it stops waiting and returns the latest one.
        if (reading >= 30) co_return now;
        previous = now;
    }
}

} // namespace hollowmere
