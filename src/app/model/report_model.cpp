/*
 * Holds one scan report's state for the window: the file tree, the focused folder with its back
 * and forward history, the selection, the preview, snapshots and the volume's space. Setters
 * notify only real changes. Every tree edit ends in treeDidChange, which repairs navigation to
 * live nodes, raises the revision that invalidates the cached lists and counts, and rebuilds the
 * sunburst layout around the focus. open, goBack and goForward keep the two history stacks in step
 * before show resets pointing, selection and small-item expansion.
 */
#include "report_model.h"

#include "model/display_text.h"
#include "model/local_path.h"

#include "model/helper_snapshot_tool.h"
#include "model/task_launcher.h"
#include "scankit/base/saturating.h"
#include "scankit/base/utf8.h"
#include "scankit/volume/mount_table.h"
#include "sunburstkit/tree_source.h"

#include <QUndoStack>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace hollowmere {

namespace {

// Main thread only, like every report.
int64_t generationCounter = 0;

// The layout gets as many rings as the sunburst's standard maximum depth.
constexpr int ringCount = SunburstLayout::standardMaxDepth;
constexpr int slotCount = 7;

// Returns whether the value changed, so a setter emits only when it stores something new.
template <typename T> bool assign(T& field, T value) {
    if (field == value) return false;
    field = std::move(value);
    return true;
}

bool startsWithHome(const std::string& path) {
    // The trailing slash keeps "/home" itself, and names such as "/homes", from counting as home
    // paths.
    return path.starts_with("/home/");
}

// Counts runs of non-slash characters, so repeated and trailing slashes add nothing. For example,
// "/home//a/" gives 2.
size_t componentCount(const std::string& path) {
    size_t count = 0;
    bool inName = false;
    for (const char c : path) {
        if (c == '/') {
            inName = false;
        } else if (!inName) {
            inName = true;
            ++count;
        }
    }
    return count;
}

} // namespace

ReportModel::ReportModel(FileTree tree, ScanTarget target, std::optional<Volume> volume, HelperClient* helper,
                         bool scannedAsAdministrator, Settings& settings, QObject* parent)
    : QObject(parent)
    , administratorScanTitle([] { return tr("Scan as Administrator…"); })
    , target_(std::move(target))
    , scannedAsAdministrator_(scannedAsAdministrator)
    , helper_(helper)
    , settings_(settings)
    , storage_(std::move(tree))
    , volume_(std::move(volume))
    , treeGeneration_(nextGeneration()) {
    // Built once here, so a layout exists before any navigation.
    rebuildLayout();
}

ReportModel::~ReportModel() {
    // A rescan still running is cancelled, so it does not report into a destroyed model.
    if (rescanTask_) rescanTask_->cancel();
}

int64_t ReportModel::nextGeneration() {
    // Pre-incremented, so the first tree gets 1 and every later tree a new number;
    // dropCleanupItems and the owner lookups compare against it.
    return ++generationCounter;
}

uint64_t& ReportModel::sessionFreed() {
    // One counter shared by every report in the process, not one per report.
    static uint64_t freed = 0; // main thread only
    return freed;
}

uint64_t ReportModel::sessionFreedBytes() {
    return sessionFreed();
}

// ---- Setters: each notifies only a real change.

void ReportModel::setShowsSnapshots(bool shows) {
    if (assign(showsSnapshots_, shows)) Q_EMIT showsSnapshotsChanged();
}

void ReportModel::setPointed(std::optional<Pointed> pointed) {
    if (assign(pointed_, std::move(pointed))) Q_EMIT pointedChanged();
}

void ReportModel::setSelection(NodeSet selection) {
    if (assign(selection_, std::move(selection))) Q_EMIT selectionChanged();
}

void ReportModel::setPreviewURL(QUrl url) {
    if (assign(previewURL_, std::move(url))) Q_EMIT previewURLChanged();
}

void ReportModel::setShowsSmallItems(bool shows) {
    if (assign(showsSmallItems_, shows)) Q_EMIT showsSmallItemsChanged();
}

void ReportModel::setListMode(ListMode mode) {
    if (!assign(listMode_, mode)) return;
    // A new mode clears the selection before listeners hear of the change.
    setSelection({});
    Q_EMIT listModeChanged();
}

void ReportModel::setLargestCategory(std::optional<ItemCategory> category) {
    if (assign(largestCategory_, category)) Q_EMIT largestCategoryChanged();
}

void ReportModel::setRevealed(std::optional<NodeID> node) {
    if (assign(revealed_, node)) Q_EMIT revealedChanged();
}

void ReportModel::setNotice(std::optional<Notice> notice) {
    if (assign(notice_, std::move(notice))) Q_EMIT noticeChanged();
}

void ReportModel::setIsConfirmingTrash(bool confirming) {
    if (assign(isConfirmingTrash_, confirming)) Q_EMIT isConfirmingTrashChanged();
}

void ReportModel::setFocus(NodeID node) {
    if (assign(focus_, node)) Q_EMIT focusChanged();
}

void ReportModel::setBackStack(NodeList stack) {
    if (assign(backStack_, std::move(stack))) Q_EMIT backStackChanged();
}

void ReportModel::setForwardStack(NodeList stack) {
    if (assign(forwardStack_, std::move(stack))) Q_EMIT forwardStackChanged();
}

void ReportModel::setCleanup(NodeList cleanup) {
    if (assign(cleanup_, std::move(cleanup))) Q_EMIT cleanupChanged();
}

void ReportModel::setPendingFileWork(int64_t count) {
    if (assign(pendingFileWork_, count)) Q_EMIT pendingFileWorkChanged();
}

void ReportModel::setIsRescanning(bool rescanning) {
    if (assign(isRescanning_, rescanning)) Q_EMIT isRescanningChanged();
}

void ReportModel::setVolume(std::optional<Volume> volume) {
    if (assign(volume_, std::move(volume))) Q_EMIT volumeChanged();
}

void ReportModel::setSnapshotBytes(std::optional<uint64_t> bytes) {
    if (assign(snapshotBytes_, bytes)) Q_EMIT snapshotBytesChanged();
}

// ---- Derived values

ReportModel::FolderContents ReportModel::folderContents() const {
    FolderContents contents;
    // 0.2 % of the folder, truncated: smaller children (and empty ones) are summed up in one row.
    const auto threshold = static_cast<uint64_t>(static_cast<double>(storage_.size(focus_)) * 0.002);
    const std::span<const int32_t> children = storage_.childIndexes(focus_);
    size_t i = 0;
    // Only the leading run of children of at least the threshold size is shown by size; from the
    // first empty or smaller child on, every child goes to the small group.
    while (i < children.size()) {
        const uint64_t size = storage_.size(NodeID{children[i]});
        if (size == 0 || size < threshold) break;
        ++i;
    }
    contents.shown.reserve(i);
    contents.small.reserve(children.size() - i);
    // A folder that could not be read has no size to speak of: it is never summed up as small,
    // so its lock stays in sight. It follows the items shown by size.
    for (size_t k = 0; k < children.size(); ++k) {
        const NodeID child{children[k]};
        const bool closed = contains(storage_.flags(child), FileTree::Flags::restricted);
        (k < i || closed ? contents.shown : contents.small).push_back(child);
    }
    return contents;
}

const ReportModel::NodeList& ReportModel::largestList() {
    // Rebuilt only when the revision has moved on; the 100 largest items are then filtered by the
    // chosen category.
    if (!largestCache_ || largestCache_->revision != revision_)
        largestCache_ = LargestCache{revision_, storage_.largestItems(100)};
    return largestCache_->items.items(largestCategory_);
}

std::optional<SpaceBreakdown> ReportModel::spaceBreakdown() const {
    if (!volume_) return std::nullopt;
    // The space only the snapshots hold is what snapper's cleanup could free: purgeable.
    const SnapshotList* list = snapshots();
    std::optional<uint64_t> held = snapshotBytes_;
    // The snapshot list's exclusive bytes, when known, replace the stored value; a negative figure
    // counts as 0.
    if (list && list->exclusiveBytes()) held = static_cast<uint64_t>(std::max<int64_t>(0, *list->exclusiveBytes()));
    return SpaceBreakdown(*volume_, storage_.size(FileTree::root()), trashed_.bytes(), held);
}

namespace {
// A coroutine of its own, not a lambda's: the parameter lives in the coroutine's frame.
QCoro::Task<> refreshSpaceOf(QPointer<ReportModel> report) {
    if (!report) co_return;
    QCoro::Task<> refreshed = report->refreshSpace();
    co_await refreshed;
}
} // namespace

void ReportModel::attachSnapshots(SnapshotTool& tool, SnapshotList::Environment environment,
                                  std::optional<MountTable> mounts) {
    // Snapshots attach at most once per report, and only to a report with a volume; an unreadable
    // mount table leaves them off.
    if (snapshots_ || !volume_) return;
    if (!mounts) mounts = MountTable::read();
    if (!mounts) return;
    // The privileged tool exists only with a helper; it is parented to the report and deleted here
    // if no list could be created.
    SnapshotTool* privileged = helper_ ? new HelperSnapshotTool(helper_, this) : nullptr;
    snapshots_ = SnapshotList::create(*volume_, *mounts, tool, privileged, std::move(environment), this);
    if (!snapshots_) {
        delete privileged;
        return;
    }
    const QPointer<ReportModel> self(this);
    // Each deletion refreshes the volume's space, through a guarded pointer, so a destroyed report
    // is skipped.
    snapshots_->onDeleted = [self] { return refreshSpaceOf(self); };
    connect(snapshots_, &SnapshotList::changed, this, &ReportModel::snapshotsChanged);
    launchTask(snapshots_->refresh(), "first snapshot listing");
}

QString ReportModel::displayName(NodeID node) const {
    // The root shows the scan target's name on one line, not its stored name bytes.
    if (node == FileTree::root()) return DisplayText::oneLine(target_.name);
    return DisplayText::name(storage_.nameBytes(node));
}

QString ReportModel::locationText(NodeID node) const {
    if (node == FileTree::root()) return {};
    QStringList parts{DisplayText::oneLine(target_.name)};
    const std::vector<NodeID> chain = storage_.ancestors(node); // the root first, the node last
    // The root and the node itself are skipped, since the target name already opens the path. For
    // example, root › a › b › node gives "target › a › b".
    for (size_t i = 1; i + 1 < chain.size(); ++i)
        parts << displayName(chain[i]);
    return parts.join(QStringLiteral(" \u203a "));
}

ReportModel::NodeList ReportModel::selectedItems() const {
    NodeList items(selection_.begin(), selection_.end());
    // Largest first; a stable sort keeps ties in the set's order.
    std::stable_sort(items.begin(), items.end(),
                     [&](NodeID a, NodeID b) { return storage_.size(a) > storage_.size(b); });
    return items;
}

std::vector<std::string> ReportModel::closedFolderPaths(int limit) const {
    std::vector<std::string> paths;
    // An imported report lists no folders.
    if (imported_) return paths; // not this computer's folders: nothing to read as administrator
    for (const NodeID id : storage_.restrictedFolders())
        if (storage_.isLive(id)) paths.push_back(storage_.pathBytes(id));
    // Home folders make the best examples, then shallow paths.
    std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
        const bool homeA = startsWithHome(a), homeB = startsWithHome(b);
        if (homeA != homeB) return homeA;
        const size_t depthA = componentCount(a), depthB = componentCount(b);
        if (depthA != depthB) return depthA < depthB;
        return a < b;
    });
    // A negative limit keeps every path.
    if (limit >= 0 && paths.size() > static_cast<size_t>(limit)) paths.resize(static_cast<size_t>(limit));
    return paths;
}

QString ReportModel::closedReasonText(NodeID node) const {
    const std::optional<FileTree::ClosedReason> reason = storage_.closedReason(node);
    if (!reason) return {};
    if (reason->kind == FileTree::ClosedReason::Kind::unanswered)
        return tr("This folder didn't answer, so the scan left it out.");
    // Permission errors give no text; any other code gives the system's message for it.
    if (reason->code == EACCES || reason->code == EPERM) return {};
    return QString::fromStdString(std::generic_category().message(reason->code));
}

int64_t ReportModel::closedFolderCount() const {
    if (!closedCount_ || closedCount_->revision != revision_)
        closedCount_ = ClosedCount{revision_, static_cast<int64_t>(storage_.restrictedFolders().size())};
    return closedCount_->count;
}

const std::string& ReportModel::volumeRoot() const {
    if (!volumeRoot_) {
        // The deepest mount point that holds the scanned folder.
        std::string root = "/";
        if (const auto table = MountTable::read()) {
            const std::string& path = storage_.rootPath();
            for (const MountEntry& mount : table->entries()) {
                const std::string& point = mount.mountPoint;
                // The character after the mount point must be a slash, so "/home2" is not held by
                // "/home".
                const bool holds = point == "/" || path == point ||
                                   (path.starts_with(point) && path.size() > point.size() && path[point.size()] == '/');
                // The longest holding mount wins, unless another mount covers it. Without a
                // readable table the root stays "/". The result is cached for the model's
                // lifetime.
                if (holds && point.size() > root.size() && !table->isCovered(mount)) root = point;
            }
        }
        volumeRoot_ = std::move(root);
    }
    return *volumeRoot_;
}

// ---- Navigation

void ReportModel::rebuildLayout() {
    const TreeSource source(storage_);
    SunburstLayout layout(focus_.index, source, ringCount, SunburstLayout::standardMinAngle, slotCount);
    // Listeners hear only of a layout that differs from the current one.
    if (assign(layout_, std::move(layout))) Q_EMIT layoutChanged();
}

void ReportModel::show(NodeID node) {
    const bool moved = focus_ != node;
    setFocus(node);
    setPointed(std::nullopt);
    setSelection({});
    setShowsSmallItems(false);
    // The layout is rebuilt only when the focus really moves.
    if (moved) rebuildLayout();
}

void ReportModel::open(NodeID node) {
    if (node == focus_ || node.index < 0 || node.index >= storage_.count() || !storage_.isLive(node)) return;
    // Apart from the root, only containers with at least one child can be opened, so a file or an
    // empty folder never becomes the focus.
    if (node != FileTree::root() && !(storage_.isContainer(node) && storage_.childCount(node) >= 1)) return;
    NodeList back = backStack_;
    back.push_back(focus_);
    setBackStack(std::move(back));
    // Opening a new folder clears the forward history, as a browser does.
    setForwardStack({});
    show(node);
}

void ReportModel::goBack() {
    if (backStack_.empty()) return;
    NodeList back = backStack_;
    const NodeID target = back.back();
    back.pop_back();
    NodeList forward = forwardStack_;
    // The folder left behind goes onto the forward stack, so goForward can return to it.
    forward.push_back(focus_);
    setBackStack(std::move(back));
    setForwardStack(std::move(forward));
    show(target);
}

void ReportModel::goForward() {
    if (forwardStack_.empty()) return;
    NodeList forward = forwardStack_;
    const NodeID target = forward.back();
    forward.pop_back();
    NodeList back = backStack_;
    back.push_back(focus_);
    setForwardStack(std::move(forward));
    setBackStack(std::move(back));
    show(target);
}

void ReportModel::goToEnclosingFolder() {
    const auto parent = storage_.parent(focus_);
    // The root has no parent, so it stays where it is.
    if (!parent) return;
    const NodeID from = focus_;
    open(*parent);
    // Selects the folder just left, so it stands out in its parent.
    setSelection({from});
}

void ReportModel::clickMap(std::optional<Pointed> content) {
    if (!content) {
        // A click on no content goes up to the enclosing folder.
        goToEnclosingFolder();
        return;
    }
    if (const auto* small = std::get_if<SunburstSegment::SmallItems>(&*content)) {
        // The focused folder's small group expands in the folder list; a small group of another
        // folder opens that folder.
        if (NodeID{small->parent} == focus_) {
            // The expanded items start below the items shown one by one, often out of sight:
            // bring the folder list and its first small item into view.
            setListMode(ListMode::folder);
            setShowsSmallItems(true);
            const FolderContents contents = folderContents();
            if (!contents.small.empty()) setRevealed(contents.small.front());
        } else
            open(NodeID{small->parent});
        return;
    }
    const NodeID node{std::get<SunburstSegment::Item>(*content).node};
    // Indexes outside the tree are ignored.
    if (node.index < 0 || node.index >= storage_.count()) return;
    if (storage_.isContainer(node) && storage_.childCount(node) >= 1)
        open(node);
    else
        setSelection({node});
}

void ReportModel::reveal(NodeID node) {
    if (node == FileTree::root() || node.index < 0 || node.index >= storage_.count() || !storage_.isLive(node)) return;
    setListMode(ListMode::folder);
    // The node is live and not the root, so it has a parent.
    const NodeID parent = *storage_.parent(node);
    if (parent != focus_) open(parent);
    const FolderContents contents = folderContents();
    // A node summed up among the small items expands that group, so the list can show it.
    if (std::find(contents.small.begin(), contents.small.end(), node) != contents.small.end()) setShowsSmallItems(true);
    setSelection({node});
    setRevealed(node);
}

void ReportModel::showPreview(const NodeList& nodes) {
    QList<QUrl> urls;
    for (const NodeID node : nodes) {
        urls << LocalPath::url(storage_.pathBytes(node), storage_.isContainer(node));
    }
    // The preview opens on the first item; an empty list clears it.
    const QUrl first = urls.isEmpty() ? QUrl() : urls.first();
    if (assign(previewItems_, std::move(urls))) Q_EMIT previewItemsChanged();
    setPreviewURL(first);
}

void ReportModel::togglePreview(const NodeList& nodes) {
    // Opens the preview when none is shown; otherwise closes it.
    if (previewURL_.isEmpty())
        showPreview(nodes);
    else
        setPreviewURL({});
}

void ReportModel::repairNavigation() {
    NodeID focus = focus_;
    // Walks up to the nearest live ancestor; at the root the walk stops, whatever its state.
    while (!storage_.isLive(focus)) {
        const auto parent = storage_.parent(focus);
        if (!parent) break;
        focus = *parent;
    }
    setFocus(focus);
    const auto live = [&](const NodeList& list) {
        NodeList kept;
        kept.reserve(list.size());
        for (const NodeID id : list)
            if (storage_.isLive(id)) kept.push_back(id);
        return kept;
    };
    setBackStack(live(backStack_));
    setForwardStack(live(forwardStack_));
    NodeSet selection;
    for (const NodeID id : selection_)
        if (storage_.isLive(id)) selection.insert(id);
    setSelection(std::move(selection));
    setPointed(std::nullopt);
}

void ReportModel::treeDidChange() {
    // Navigation is repaired first, so the layout below is built around a live focus.
    repairNavigation();
    // The new revision invalidates the cached largest list and closed-folder count.
    ++revision_;
    Q_EMIT revisionChanged();
    rebuildLayout();
}

QCoro::Task<> ReportModel::refreshSpace() {
    const auto entries = trashed_.count();
    // Trash records whose items are gone from the Trash are dropped; listeners hear only when the
    // count fell.
    trashed_.forgetGone();
    if (trashed_.count() != entries) Q_EMIT trashedChanged();
    if (!volume_) co_return;
    QPointer<ReportModel> self(this);
    const std::string mountPoint = volume_->url;
    // The volume is read again on a worker by its mount point; a failed read keeps the old
    // figures.
    QFuture<std::optional<Volume>> reading = QtConcurrent::run([mountPoint] { return Volume::read(mountPoint); });
    std::optional<Volume> read = co_await reading;
    if (!self || !read) co_return;
    setVolume(std::move(read));
}

} // namespace hollowmere
