#pragma once

#include "model/report_model.h"

#include <QCoreApplication>

class QMenu;
class QWidget;

namespace hollowmere {

class Clipboard;
class FileManager;
class TerminalOpener;

// The menu of one or more items of a report, for the lists and the map: open, preview, show in
// the file manager, open a terminal, copy the path, the administrator steps of a closed folder,
// and the cleanup tray.
class ItemMenu {
    Q_DECLARE_TR_FUNCTIONS(ItemMenu)

public:
    // The desktop services the entries call; a missing one makes its entry do nothing.
    struct Services {
        FileManager* fileManager = nullptr;
        TerminalOpener* terminal = nullptr;
        Clipboard* clipboard = nullptr;
    };

    // The menu (objectName "itemMenu") for `ids`; only live ids count, and with none the menu is
    // empty. `showsEnclosingFolder` offers "Show in Enclosing Folder" instead of "Open". The
    // caller owns the menu.
    static QMenu* build(ReportModel& report, const ReportModel::NodeList& ids, bool showsEnclosingFolder,
                        const Services& services, QWidget* parent = nullptr);
};

} // namespace hollowmere
