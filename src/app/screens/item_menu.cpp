/*
 * Builds the context menu for one or more items of a report. `build` keeps only live ids, turns
 * them into byte paths and adds either the full per-item entries for a single item or a lone "Show
 * in File Manager" for several. It then adds one cleanup entry, and for an imported report it
 * disables the entries that act on local files. Entries that act on the report hold it through a
 * QPointer and check it when triggered, so an entry that outlives the report does nothing. A null
 * desktop service likewise makes its entry do nothing.
 */
#include "screens/item_menu.h"

#include "model/desktop_services.h"
#include "model/local_path.h"
#include "screens/imported_scan.h"
#include "screens/report_list_model.h"
#include "screens/reveal_items.h"
#include "screens/symbols.h"

#include <QMenu>
#include <QPointer>

#include <algorithm>
#include <functional>

namespace hollowmere {

namespace {

// The entries run later, when the report may be gone: they hold it by a guarded pointer.
using Report = QPointer<ReportModel>;

// Each entry gets an object name so that `build` can find it again with findChild. The menu is the
// connection's context, so the handler is disconnected when the menu is destroyed.
template <typename Run>
QAction* add(QMenu* menu, const char* name, std::string_view symbol, const QString& text, Run run) {
    QAction* action = menu->addAction(Symbols::icon(symbol), text);
    action->setObjectName(QString::fromLatin1(name));
    QObject::connect(action, &QAction::triggered, menu, run);
    return action;
}

// A closed folder: the administrator's scan, or the helper's access when even that cannot read it.
void addAdministratorEntries(QMenu* menu, ReportModel& report) {
    const Report model(&report);
    // After an administrator scan, the one step left is giving the helper access. It is offered
    // only when the helper lacks it and the report supplies the callback; otherwise the
    // administrator scan is offered if the report supplies that callback.
    if (report.scannedAsAdministrator()) {
        if (FullDiskAccess::lackedBy(report.helper()) && report.giveHelperAccess) {
            menu->addSeparator();
            add(menu, "giveHelperAccess", "lock.shield", ItemMenu::tr("Give Hollowmere Helper Full Disk Access…"),
                [model] {
                    // The callback is checked again when triggered, because it can be cleared
                    // between building the menu and choosing the entry.
                    if (model && model->giveHelperAccess) model->giveHelperAccess();
                });
        }
    } else if (report.scanAsAdministrator) {
        menu->addSeparator();
        // The report can supply its own title for the scan; otherwise the default text is used.
        const QString title =
            report.administratorScanTitle ? report.administratorScanTitle() : ItemMenu::tr("Scan as Administrator…");
        add(menu, "scanAsAdministrator", "lock.open", title, [model] {
            if (model && model->scanAsAdministrator) model->scanAsAdministrator();
        });
    }
}

// The entries for one item: where it is, a look inside, its path; a closed folder's way in.
void addItemEntries(QMenu* menu, ReportModel& report, NodeID x, const std::string& path, bool showsEnclosingFolder,
                    const ItemMenu::Services& services, const std::function<void()>& reveal) {
    const FileTree& tree = report.storage();
    const Report model(&report);
    if (showsEnclosingFolder) {
        add(menu, "showInEnclosingFolder", "folder", ItemMenu::tr("Show in Enclosing Folder"), [model, x] {
            if (model) model->reveal(x);
        });
    } else if (tree.isContainer(x) && tree.childCount(x) > 0 && x != report.focus()) {
        add(menu, "open", "arrow.down.right.circle", ItemMenu::tr("Open"), [model, x] {
            if (model) model->open(x);
        });
    }
    add(menu, "quickLook", "eye", ItemMenu::tr("Quick Look"), [model, x] {
        if (model) model->showPreview({x});
    });
    add(menu, "showInFileManager", "finder", ItemMenu::tr("Show in File Manager"), reveal);
    // The terminal opens only for folders, and the path is captured by value so the entry still
    // works after the tree changes.
    if (tree.kind(x) == FileTree::Kind::folder) {
        add(menu, "openInTerminal", "apple.terminal", ItemMenu::tr("Open in Terminal"),
            [terminal = services.terminal, path] {
                if (terminal) terminal->open(path);
            });
    }
    add(menu, "copyPath", "doc.on.doc", ItemMenu::tr("Copy Path"), [clipboard = services.clipboard, path] {
        // The clipboard receives two forms of the path: a shell-quoted one and a URI list.
        if (clipboard) clipboard->setPaths(LocalPath::shellQuoted(path), LocalPath::uriList({path}));
    });
    // Only an item flagged restricted gets the administrator steps.
    if (contains(tree.flags(x), FileTree::Flags::restricted)) addAdministratorEntries(menu, report);
}

// "Add to Cleanup", disabled with the reason when the tray refuses, or "Remove from Cleanup"
// when every item is in the tray already.
void addCleanupEntry(QMenu* menu, ReportModel& report, const ReportModel::NodeList& live) {
    const Report model(&report);
    const ReportModel::NodeList& tray = report.cleanup();
    // With several items, one item outside the tray is enough to offer "Add to Cleanup".
    const bool allInTray = std::all_of(
        live.begin(), live.end(), [&](NodeID id) { return std::find(tray.begin(), tray.end(), id) != tray.end(); });
    if (!allInTray) {
        QAction* addToCleanup = add(menu, "addToCleanup", "trash", ItemMenu::tr("Add to Cleanup"), [model, live] {
            if (model) model->addToCleanup(live);
        });
        // A disabled entry says why, on hover and to screen readers.
        const QString refusal = ReportListModel::cleanupRefusal(report, live);
        addToCleanup->setEnabled(refusal.isEmpty());
        addToCleanup->setToolTip(refusal);
        addToCleanup->setStatusTip(refusal);
        addToCleanup->setWhatsThis(refusal);
        // Tooltips are shown only when there is a refusal to show.
        menu->setToolTipsVisible(!refusal.isEmpty());
    } else {
        add(menu, "removeFromCleanup", "arrow.uturn.backward", ItemMenu::tr("Remove from Cleanup"), [model, live] {
            if (!model) return;
            // Items are removed one id at a time.
            for (const NodeID id : live)
                model->removeFromCleanup(id);
        });
    }
}

} // namespace

QMenu* ItemMenu::build(ReportModel& report, const ReportModel::NodeList& ids, bool showsEnclosingFolder,
                       const Services& services, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("itemMenu"));
    const FileTree& tree = report.storage();
    ReportModel::NodeList live;
    for (const NodeID id : ids)
        if (id.index >= 0 && id.index < tree.count() && tree.isLive(id)) live.push_back(id);
    if (live.empty()) return menu;

    std::vector<std::string> paths; // as bytes: the names need not be UTF-8
    for (const NodeID id : live)
        paths.push_back(tree.pathBytes(id));
    FileManager* fileManager = services.fileManager;
    // The paths are captured by value, and the parent is held by a QPointer so that its window is
    // used only while the parent still exists; otherwise revealItems gets null.
    const std::function<void()> reveal = [fileManager, paths, host = QPointer<QWidget>(parent)] {
        if (fileManager) revealItems(*fileManager, paths, host ? host->window() : nullptr);
    };
    if (live.size() == 1)
        addItemEntries(menu, report, live.front(), paths.front(), showsEnclosingFolder, services, reveal);
    else
        add(menu, "showInFileManager", "finder", tr("Show in File Manager"), reveal);
    menu->addSeparator();
    addCleanupEntry(menu, report, live);
    // A scan opened from a file names no file of this computer.
    if (report.imported()) {
        menu->setToolTipsVisible(true);
        // Lookup uses the names set in `add`. An entry that was never added, such as
        // "openInTerminal" for a file, is skipped.
        for (const char* name : {"showInFileManager", "openInTerminal", "addToCleanup"})
            if (QAction* action = menu->findChild<QAction*>(QString::fromLatin1(name)))
                ImportedScan::enable(action, false, true);
    }
    return menu;
}

} // namespace hollowmere
