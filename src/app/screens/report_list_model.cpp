/*
 * Supplies each row's display, tooltip and accessible text from the report to the lists built on
 * this model. It also holds the static texts that explain a node's state or why it can't go to the
 * cleanup. Rows are told apart by internalId alone, so kind and node need no model instance. Any
 * cleanup change repaints every row instead of tracking which ones changed.
 */
#include "screens/report_list_model.h"

#include "model/display_text.h"
#include "model/report_model.h"
#include "scankit/trash/vital_folders.h"

#include <algorithm>

namespace hollowmere {

ReportListModel::ReportListModel(ReportModel& report, SizeFormat size, QObject* parent)
    : QAbstractListModel(parent)
    , report_(&report)
    , size_(size) {
    connect(&report, &ReportModel::cleanupChanged, this, &ReportListModel::contentChanged);
}

ReportListModel::RowKind ReportListModel::kind(const QModelIndex& index) {
    // The two reserved ids mark the extra rows, and every other id is read as a node index.
    switch (index.internalId()) {
    case smallItemsId:
        return RowKind::smallItems;
    case moreSmallItemsId:
        return RowKind::moreSmallItems;
    default:
        return RowKind::item;
    }
}

std::optional<NodeID> ReportListModel::node(const QModelIndex& index) {
    if (!index.isValid() || kind(index) != RowKind::item) return std::nullopt;
    return NodeID{static_cast<int32_t>(index.internalId())};
}

void ReportListModel::contentChanged() {
    const int rows = rowCount();
    // An empty list emits nothing, since index(-1, 0) would be invalid.
    if (rows > 0) Q_EMIT dataChanged(index(0, 0), index(rows - 1, 0));
}

QVariant ReportListModel::data(const QModelIndex& index, int role) const {
    const std::optional<NodeID> id = node(index);
    // report_ is a QPointer, so once the report is deleted every row comes back blank.
    if (!id || !report_) return {};
    switch (role) {
    case Qt::DisplayRole:
        return report_->displayName(*id);
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        return help(*id);
    case Qt::AccessibleTextRole:
        return accessibleText(*report_, *id, size_);
    default:
        return {};
    }
}

Qt::ItemFlags ReportListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    if (kind(index) != RowKind::item) return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

QString ReportListModel::sizeText(const FileTree& tree, NodeID node, SizeFormat format) {
    if (contains(tree.flags(node), FileTree::Flags::restricted)) return QStringLiteral("\u2014");
    return format.format(tree.size(node));
}

QString ReportListModel::accessibleText(const ReportModel& report, NodeID node, SizeFormat format) {
    const FileTree& tree = report.storage();
    if (contains(tree.flags(node), FileTree::Flags::restricted))
        return tr("%1, size unknown: this folder couldn't be read").arg(report.displayName(node));
    return report.displayName(node) + QStringLiteral(", ") + format.format(tree.size(node));
}

QString ReportListModel::explanation(const ReportModel& report, NodeID node) {
    using Flags = FileTree::Flags;
    const FileTree& tree = report.storage();
    const Flags flags = tree.flags(node);
    const auto path = [&] { return DisplayText::name(tree.pathBytes(node)); };
    // Order matters: a restriction outranks every other flag. Within it, a recorded reason comes
    // before the explanations that depend on how the scan was run.
    if (contains(flags, Flags::restricted)) {
        // A folder that did not answer, or whose listing failed, says so: an administrator
        // would not read it either.
        if (const QString why = report.closedReasonText(node); !why.isEmpty()) return why;
        if (!report.scannedAsAdministrator())
            return tr("The system didn't let Hollowmere read this folder. Scan as an administrator to see it.");
        // Reached only after an administrator scan, where the helper lacking access is the last
        // explanation before a system protection.
        if (FullDiskAccess::lackedBy(report.helper())) return tr("Hollowmere Helper doesn't have Full Disk Access.");
        return tr("The system protects this folder even from administrators.");
    }
    if (contains(flags, Flags::readAsAdministrator)) return tr("Read as an administrator: ") + path();
    if (isSnapshot(flags))
        return tr("A snapshot of this disk: it shares its files with the ones counted here, so it isn't scanned.");
    if (contains(flags, Flags::mountPoint)) return tr("Another disk is mounted here. Scan it from the start page.");
    if (contains(flags, Flags::dataless)) return tr("Stored in the cloud, not on this computer.");
    if (contains(flags, Flags::hardLink)) return tr("Another name for a file counted elsewhere.");
    const std::vector<NodeID> chain = tree.ancestors(node); // the root first, the node last
    // Walks from the parent up toward the root, skipping the node itself, so the nearest enclosing
    // package is named. With chain [root, A.pkg, B, node] it checks B, then A.pkg, and stops
    // there. A root-only chain checks nothing.
    for (size_t i = chain.size() - 1; i-- > 0;) {
        if (tree.kind(chain[i]) == FileTree::Kind::package)
            return tr("Part of “%1”: it goes to the Trash only as a whole.").arg(report.displayName(chain[i]));
    }
    // For a scan started inside a package, every node but the scanned root belongs to the package
    // named by the target.
    if (tree.rootIsPackagePart() && node != FileTree::root())
        return tr("Part of “%1”: it goes to the Trash only as a whole.").arg(report.target().name);
    // Checked after the package tests, so a vital folder inside a package gets the package
    // message.
    if (VitalFolders::refuses(tree.pathBytes(node), report.volumeRoot()))
        return tr("The system needs this folder: it stays out of the cleanup.");
    return path();
}

QString ReportListModel::cleanupRefusal(const ReportModel& report, const std::vector<NodeID>& nodes) {
    if (nodes.empty()) return {};
    // One cleanable node is enough to enable the action, so the refusal is empty.
    if (std::any_of(nodes.begin(), nodes.end(), [&](NodeID node) { return report.isCleanable(node); })) return {};
    const NodeID first = nodes.front();
    if (first == FileTree::root())
        return tr("This is the folder you scanned. To clean it up, scan the folder that holds it.");
    // Only the first node's reason is given, even when the others' reasons differ.
    return explanation(report, first);
}

} // namespace hollowmere
