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

namespace hollowmere {

QMenu* ItemMenu::build(ReportModel& report, const ReportModel::NodeList& ids, bool showsEnclosingFolder,
                       const Services& services, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("itemMenu"));
    const FileTree& tree = report.storage();
    ReportModel::NodeList live;
    for (const NodeID id : ids)
        if (id.index >= 0 && id.index < tree.count() && tree.isLive(id)) live.push_back(id);
    if (live.empty()) return menu;

    // The entries run later, when the report may be gone.
    const QPointer<ReportModel> model(&report);
    const auto add = [menu](const char* name, std::string_view symbol, const QString& text, auto run) {
        QAction* action = menu->addAction(Symbols::icon(symbol), text);
        action->setObjectName(QString::fromLatin1(name));
        QObject::connect(action, &QAction::triggered, menu, run);
        return action;
    };
    std::vector<std::string> paths; // as bytes: the names need not be UTF-8
    for (const NodeID id : live)
        paths.push_back(tree.pathBytes(id));
    FileManager* fileManager = services.fileManager;
    const auto reveal = [fileManager, paths, host = QPointer<QWidget>(parent)] {
        if (fileManager) revealItems(*fileManager, paths, host ? host->window() : nullptr);
    };

    if (live.size() == 1) {
        const NodeID x = live.front();
        const std::string path = paths.front();
        if (showsEnclosingFolder) {
            add("showInEnclosingFolder", "folder", tr("Show in Enclosing Folder"), [model, x] {
                if (model) model->reveal(x);
            });
        } else if (tree.isContainer(x) && tree.childCount(x) > 0 && x != report.focus()) {
            add("open", "arrow.down.right.circle", tr("Open"), [model, x] {
                if (model) model->open(x);
            });
        }
        add("quickLook", "eye", tr("Quick Look"), [model, x] {
            if (model) model->showPreview({x});
        });
        add("showInFileManager", "finder", tr("Show in File Manager"), reveal);
        if (tree.kind(x) == FileTree::Kind::folder) {
            add("openInTerminal", "apple.terminal", tr("Open in Terminal"), [terminal = services.terminal, path] {
                if (terminal) terminal->open(path);
            });
        }
        add("copyPath", "doc.on.doc", tr("Copy Path"), [clipboard = services.clipboard, path] {
            if (clipboard) clipboard->setPaths(LocalPath::shellQuoted(path), LocalPath::uriList({path}));
        });
        if (contains(tree.flags(x), FileTree::Flags::restricted)) {
            if (report.scannedAsAdministrator()) {
                if (FullDiskAccess::lackedBy(report.helper()) && report.giveHelperAccess) {
                    menu->addSeparator();
                    add("giveHelperAccess", "lock.shield", tr("Give Hollowmere Helper Full Disk Access…"), [model] {
                        if (model && model->giveHelperAccess) model->giveHelperAccess();
                    });
                }
            } else if (report.scanAsAdministrator) {
                menu->addSeparator();
                const QString title =
                    report.administratorScanTitle ? report.administratorScanTitle() : tr("Scan as Administrator…");
                add("scanAsAdministrator", "lock.open", title, [model] {
                    if (model && model->scanAsAdministrator) model->scanAsAdministrator();
                });
            }
        }
    } else {
        add("showInFileManager", "finder", tr("Show in File Manager"), reveal);
    }

    menu->addSeparator();
    const ReportModel::NodeList& tray = report.cleanup();
    const bool allInTray = std::all_of(
        live.begin(), live.end(), [&](NodeID id) { return std::find(tray.begin(), tray.end(), id) != tray.end(); });
    if (!allInTray) {
        QAction* addToCleanup = add("addToCleanup", "trash", tr("Add to Cleanup"), [model, live] {
            if (model) model->addToCleanup(live);
        });
        // A disabled entry says why, on hover and to screen readers.
        const QString refusal = ReportListModel::cleanupRefusal(report, live);
        addToCleanup->setEnabled(refusal.isEmpty());
        addToCleanup->setToolTip(refusal);
        addToCleanup->setStatusTip(refusal);
        addToCleanup->setWhatsThis(refusal);
        menu->setToolTipsVisible(!refusal.isEmpty());
    } else {
        add("removeFromCleanup", "arrow.uturn.backward", tr("Remove from Cleanup"), [model, live] {
            if (!model) return;
            for (const NodeID id : live)
                model->removeFromCleanup(id);
        });
    }
    // A scan opened from a file names no file of this computer.
    if (report.imported()) {
        menu->setToolTipsVisible(true);
        for (const char* name : {"showInFileManager", "openInTerminal", "addToCleanup"})
            if (QAction* action = menu->findChild<QAction*>(QString::fromLatin1(name)))
                ImportedScan::enable(action, false, true);
    }
    return menu;
}

} // namespace hollowmere
