#pragma once

#include "model/cleanup_item.h"
#include "model/helper_client.h"
#include "model/notice.h"
#include "model/scan_target.h"
#include "model/settings.h"
#include "model/size_format.h"
#include "model/snapshot_list.h"
#include "model/tree_changes.h"
#include "scankit/exchange/scan_export.h"
#include "scankit/trash/file_identity.h"
#include "scankit/trash/trashed_items.h"
#include "scankit/tree/file_tree.h"
#include "scankit/tree/item_category.h"
#include "scankit/tree/largest_items.h"
#include "scankit/volume/space_breakdown.h"
#include "scankit/volume/volume.h"
#include "sunburstkit/sunburst_layout.h"
#include "sunburstkit/sunburst_segment.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUndoStack>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

namespace hollowmere {

// The arc under the pointer: one item, or the merged small children of a folder.
using Pointed = SunburstSegment::Content;

// A running rescan of a report. It belongs to the report and is deleted after `finished`.
class Rescan : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Ends the rescan silently at its next step; the tree stays as it was.
    void cancel() { stop_.request_stop(); }
    std::stop_token token() const { return stop_.get_token(); }

Q_SIGNALS:
    void finished();

private:
    std::stop_source stop_;
};

// The state behind the report screen for one scan result: the tree (held once, edited in place,
// never copied), where the user looks, what is selected, the cleanup tray, the moves to the
// Trash and their undo, rescans, and the notice under the tray. Screens read the properties
// and call the operations; they keep no copy of the tree. `revision` stands for the tree: it
// grows after every edit. Main thread only.
class ReportModel : public QObject {
    Q_OBJECT
public:
    enum class ListMode { folder, largest };
    Q_ENUM(ListMode)

    using NodeList = std::vector<NodeID>;
    using NodeSet = std::set<NodeID>;
    using TrashOwners = std::map<NodeID, HelperClient::TrashOwner>;
    using OptionalNode = std::optional<NodeID>;
    using OptionalNotice = std::optional<Notice>;
    using OptionalCategory = std::optional<ItemCategory>;
    using OptionalVolume = std::optional<Volume>;

private:
    Q_PROPERTY(OptionalVolume volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(bool showsSnapshots READ showsSnapshots WRITE setShowsSnapshots NOTIFY showsSnapshotsChanged)
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(NodeID focus READ focus NOTIFY focusChanged)
    Q_PROPERTY(NodeList backStack READ backStack NOTIFY backStackChanged)
    Q_PROPERTY(NodeList forwardStack READ forwardStack NOTIFY forwardStackChanged)
    Q_PROPERTY(SunburstLayout layout READ layout NOTIFY layoutChanged)
    Q_PROPERTY(NodeSet selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(QUrl previewURL READ previewURL WRITE setPreviewURL NOTIFY previewURLChanged)
    Q_PROPERTY(QList<QUrl> previewItems READ previewItems NOTIFY previewItemsChanged)
    Q_PROPERTY(bool showsSmallItems READ showsSmallItems WRITE setShowsSmallItems NOTIFY showsSmallItemsChanged)
    Q_PROPERTY(ListMode listMode READ listMode WRITE setListMode NOTIFY listModeChanged)
    Q_PROPERTY(
        OptionalCategory largestCategory READ largestCategory WRITE setLargestCategory NOTIFY largestCategoryChanged)
    Q_PROPERTY(OptionalNode revealed READ revealed WRITE setRevealed NOTIFY revealedChanged)
    Q_PROPERTY(NodeList cleanup READ cleanup NOTIFY cleanupChanged)
    Q_PROPERTY(TrashOwners trashOwners READ trashOwners NOTIFY trashOwnersChanged)
    Q_PROPERTY(quint64 trashedBytes READ trashedBytes NOTIFY trashedChanged)
    Q_PROPERTY(qint64 pendingFileWork READ pendingFileWork NOTIFY pendingFileWorkChanged)
    Q_PROPERTY(bool isRescanning READ isRescanning NOTIFY isRescanningChanged)
    Q_PROPERTY(qint64 treeGeneration READ treeGeneration NOTIFY treeGenerationChanged)
    Q_PROPERTY(OptionalNotice notice READ notice WRITE setNotice NOTIFY noticeChanged)
    Q_PROPERTY(bool isConfirmingTrash READ isConfirmingTrash WRITE setIsConfirmingTrash NOTIFY isConfirmingTrashChanged)

public:
    // The children of the focus: those shown one by one, then the small ones.
    struct FolderContents {
        NodeList shown;
        NodeList small;
        friend bool operator==(const FolderContents&, const FolderContents&) = default;
    };

    // One item that reached the Trash and can be put back.
    struct Landed {
        NodeID id;
        std::string original; // where it was
        std::string inTrash;  // where it is
        bool viaHelper = false;
        uint32_t trashOwner = 0;
        std::optional<FileIdentity> identity;
        TrashedItems::Key trashed;
        uint64_t freed = 0;
        friend bool operator==(const Landed&, const Landed&) = default;
    };

    using FileWork = std::function<QCoro::Task<>()>;

    static constexpr const char* movedToTrashKey = "movedToTrashBytes";

    // `helper` may be absent; `settings` (size units, the freed-space total) must outlive the
    // report.
    ReportModel(FileTree tree, ScanTarget target, std::optional<Volume> volume, HelperClient* helper,
                bool scannedAsAdministrator, Settings& settings, QObject* parent = nullptr);
    ~ReportModel() override;

    // The next value of the process-wide tree generation (the first report gets 1).
    static int64_t nextGeneration();
    // Bytes freed by moves to the Trash since launch, less what was put back.
    static uint64_t sessionFreedBytes();

    // A scan opened from an export file, made on another computer or at another time: where it
    // came from. Its items are not this computer's files, so nothing touches them.
    struct Imported {
        QString file;
        ScanExport::Origin origin;
        friend bool operator==(const Imported&, const Imported&) = default;
    };

    // ---- Set once
    const ScanTarget& target() const { return target_; }
    const std::optional<Imported>& imported() const { return imported_; }
    // Set before the report is shown; turns off the tray, moves, rescans and reading as
    // administrator.
    void setImported(Imported imported) { imported_ = std::move(imported); }
    // Why the commands that touch files are off for an imported scan.
    static QString importedReason();
    // "Scanned by ncdu 1.18 on 13 Dec 2026, 07:20 · /srv/scan.json" for an imported scan.
    QString importedSummary() const;
    bool scannedAsAdministrator() const { return scannedAsAdministrator_; }
    HelperClient* helper() const { return helper_; }
    // The volume's snapshots, once snapper is known to keep some of it; null before and for
    // volumes it does not.
    SnapshotList* snapshots() const { return snapshots_ && snapshots_->config() ? snapshots_.data() : nullptr; }
    // Starts listing the volume's snapshots with `tool` (snapper as the user) and the helper,
    // when the report is of a whole local btrfs volume. `mounts`: the mount table to judge by,
    // this process's by default.
    void attachSnapshots(SnapshotTool& tool, SnapshotList::Environment environment = {},
                         std::optional<MountTable> mounts = std::nullopt);
    TreeChanges& changes() { return changes_; }
    const FileTree& storage() const { return storage_; }

    // Actions the app model supplies.
    std::function<void()> scanAsAdministrator;
    std::function<QString()> administratorScanTitle;
    std::function<void()> giveHelperAccess;

    // ---- Observed state
    const std::optional<Volume>& volume() const { return volume_; }
    // The bytes only the volume's snapshots hold, when the snapshot tool can tell them;
    // absent otherwise. The capacity bar shows them as purgeable space.
    const std::optional<uint64_t>& snapshotBytes() const { return snapshotBytes_; }
    void setSnapshotBytes(std::optional<uint64_t> bytes);
    bool showsSnapshots() const { return showsSnapshots_; }
    void setShowsSnapshots(bool shows);
    int64_t revision() const { return revision_; }
    NodeID focus() const { return focus_; }
    const NodeList& backStack() const { return backStack_; }
    const NodeList& forwardStack() const { return forwardStack_; }
    const SunburstLayout& layout() const { return layout_; }
    // Notified by pointedChanged; not a Q_PROPERTY, as Qt's metatypes want an ordering the
    // variant of arcs does not have.
    const std::optional<Pointed>& pointed() const { return pointed_; }
    void setPointed(std::optional<Pointed> pointed);
    const NodeSet& selection() const { return selection_; }
    void setSelection(NodeSet selection);
    // The item in the preview panel; empty while the panel is closed.
    const QUrl& previewURL() const { return previewURL_; }
    void setPreviewURL(QUrl url);
    const QList<QUrl>& previewItems() const { return previewItems_; }
    bool showsSmallItems() const { return showsSmallItems_; }
    void setShowsSmallItems(bool shows);
    ListMode listMode() const { return listMode_; }
    // A different mode empties the selection.
    void setListMode(ListMode mode);
    const std::optional<ItemCategory>& largestCategory() const { return largestCategory_; }
    void setLargestCategory(std::optional<ItemCategory> category);
    const std::optional<NodeID>& revealed() const { return revealed_; }
    void setRevealed(std::optional<NodeID> node);
    const NodeList& cleanup() const { return cleanup_; }
    const TrashOwners& trashOwners() const { return trashOwners_; }
    const TrashedItems& trashed() const { return trashed_; }
    uint64_t trashedBytes() const { return trashed_.bytes(); }
    int64_t pendingFileWork() const { return pendingFileWork_; }
    bool isRescanning() const { return isRescanning_; }
    // The running rescan, null when none runs.
    Rescan* rescanTask() const { return rescanTask_; }
    int64_t treeGeneration() const { return treeGeneration_; }
    int64_t undoEpoch() const { return undoEpoch_; }
    const std::optional<Notice>& notice() const { return notice_; }
    void setNotice(std::optional<Notice> notice);
    bool isConfirmingTrash() const { return isConfirmingTrash_; }
    void setIsConfirmingTrash(bool confirming);

    // ---- Derived values
    FolderContents folderContents() const;
    // The largest items of the whole tree for largestCategory, computed once per revision.
    const NodeList& largestList();
    std::optional<SpaceBreakdown> spaceBreakdown() const;
    // "scan › folder › subfolder" down to the node's parent; empty for the root.
    QString locationText(NodeID node) const;
    // The selection, larger first, equal sizes by index.
    NodeList selectedItems() const;
    // The paths (bytes) of at most `limit` live closed folders, home folders first, shallow ones
    // first.
    std::vector<std::string> closedFolderPaths(int limit) const;
    // One line saying why a closed folder was not read, where it is more than a refusal: the
    // file system did not answer, or the error's sentence (Input/output error). Empty for
    // folders closed to this user, and for folders that are not closed.
    QString closedReasonText(NodeID node) const;
    // How many live folders of the tree could not be read (their flags say so, whatever the
    // reason), counted once per revision.
    int64_t closedFolderCount() const;
    // The mount point of the scanned folder's file system, computed once ("/" when unknown).
    const std::string& volumeRoot() const;
    // A node's name as shown (the target's name for the root): DisplayText's one line.
    QString displayName(NodeID node) const;

    // ---- Navigation
    void open(NodeID node);
    void goBack();
    void goForward();
    void goToEnclosingFolder();
    void reveal(NodeID node);
    // A click on the map: an arc, or the centre when absent.
    void clickMap(std::optional<Pointed> content);
    void showPreview(const NodeList& nodes);
    void togglePreview(const NodeList& nodes);

    // After every edit of the tree: repairs focus, history and selection, bumps the revision
    // and lays the map out again.
    void treeDidChange();
    // Drops ledger entries whose items left the Trash and reads the volume again.
    QCoro::Task<> refreshSpace();

    // ---- Cleanup tray
    bool isCleanable(NodeID node) const;
    // Read by the helper (it or an ancestor), so only the helper may move it.
    bool needsHelper(NodeID node) const;
    void addToCleanup(const NodeList& nodes);
    void removeFromCleanup(NodeID node);
    void removeAllFromCleanup();
    // Items dragged in; those from another tree generation are ignored.
    void dropCleanupItems(const std::vector<CleanupItem>& items);
    // The drag payload of a node of this tree.
    CleanupItem cleanupItem(NodeID node) const { return {node.index, treeGeneration_}; }
    bool canMoveCleanupToTrash() const;
    bool canMoveSelectionToTrash() const;
    // The size of everything in the tray, as the tray and the confirmation show it.
    uint64_t cleanupBytes() const;
    QString confirmationTitle() const;
    QString confirmationText() const;
    void loadTrashOwner(NodeID node);

    // ---- Moving, undo
    // Runs `work` through the serialiser with pendingFileWork raised throughout.
    QCoro::Task<> performFileWork(FileWork work);
    // What the confirmation's "Move to Trash" starts: moveCleanupToTrash(undoEpoch) as file
    // work; nothing when a move is no longer possible.
    QCoro::Task<> confirmMoveToTrash();
    QCoro::Task<> moveCleanupToTrash(int64_t epoch);
    QCoro::Task<> putBack(std::vector<Landed> landed);
    // The tree part of a move: takes the nodes out, keeps only live items in the tray and lays
    // the map out again, once. The nodes are live and none is inside another.
    void removeTrashed(const NodeList& nodes);
    void registerUndo(std::vector<Landed> landed, int64_t epoch);
    // Held weakly: the window owns it.
    void setUndoStack(QUndoStack* stack);
    QUndoStack* undoStack() const { return undoStack_; }
    void undo();
    void resetUndo();

    // ---- Rescans
    // Rescans the focused folder; returns the running rescan, or null when file work runs.
    Rescan* rescan();
    QCoro::Task<> applyRescan(NodeID folder, FileTree tree, bool readByHelper);
    QCoro::Task<> forgetFolder(NodeID folder);

Q_SIGNALS:
    void volumeChanged();
    void snapshotBytesChanged();
    void showsSnapshotsChanged();
    // The snapshot list appeared or changed (its space is part of the breakdown).
    void snapshotsChanged();
    void revisionChanged();
    void focusChanged();
    void backStackChanged();
    void forwardStackChanged();
    void layoutChanged();
    void pointedChanged();
    void selectionChanged();
    void previewURLChanged();
    void previewItemsChanged();
    void showsSmallItemsChanged();
    void listModeChanged();
    void largestCategoryChanged();
    void revealedChanged();
    void cleanupChanged();
    void trashOwnersChanged();
    void trashedChanged();
    void pendingFileWorkChanged();
    void isRescanningChanged();
    void treeGenerationChanged();
    void noticeChanged();
    void isConfirmingTrashChanged();

private:
    class MoveCommand;

    void show(NodeID node);
    void rebuildLayout();
    void repairNavigation();
    void setFocus(NodeID node);
    void setBackStack(NodeList stack);
    void setForwardStack(NodeList stack);
    void setCleanup(NodeList cleanup);
    void keepLiveCleanup();
    void setPendingFileWork(int64_t count);
    void setIsRescanning(bool rescanning);
    void setVolume(std::optional<Volume> volume);
    SizeFormat storedFormat() const;
    static uint64_t& sessionFreed();
    void addFreed(uint64_t bytes);
    void subtractFreed(uint64_t bytes);
    QCoro::Task<> runRescan(QPointer<Rescan> task);

    ScanTarget target_;
    std::optional<Imported> imported_;
    bool scannedAsAdministrator_;
    QPointer<HelperClient> helper_;
    Settings& settings_;
    FileTree storage_;
    TreeChanges changes_;

    std::optional<Volume> volume_;
    std::optional<uint64_t> snapshotBytes_;
    bool showsSnapshots_ = false;
    QPointer<SnapshotList> snapshots_;
    int64_t revision_ = 0;
    NodeID focus_ = FileTree::root();
    NodeList backStack_;
    NodeList forwardStack_;
    SunburstLayout layout_ = SunburstLayout::empty();
    std::optional<Pointed> pointed_;
    NodeSet selection_;
    QUrl previewURL_;
    QList<QUrl> previewItems_;
    bool showsSmallItems_ = false;
    ListMode listMode_ = ListMode::folder;
    std::optional<ItemCategory> largestCategory_;
    std::optional<NodeID> revealed_;
    NodeList cleanup_;
    TrashOwners trashOwners_;
    TrashedItems trashed_;
    int64_t pendingFileWork_ = 0;
    bool isRescanning_ = false;
    int64_t treeGeneration_;
    QPointer<Rescan> rescanTask_;
    int64_t undoEpoch_ = 0;
    QPointer<QUndoStack> undoStack_;
    std::optional<Notice> notice_;
    bool isConfirmingTrash_ = false;

    struct LargestCache {
        int64_t revision = 0;
        LargestItems items;
    };
    std::optional<LargestCache> largestCache_;
    mutable std::optional<std::string> volumeRoot_;
    struct ClosedCount {
        int64_t revision = 0;
        int64_t count = 0;
    };
    mutable std::optional<ClosedCount> closedCount_;
};

} // namespace hollowmere
