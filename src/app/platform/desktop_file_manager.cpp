#include "desktop_file_manager.h"

#include "model/local_path.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>

#include <algorithm>

namespace hollowmere {

namespace {

// Each enclosing folder once, in the order of the items; false when one would not open.
bool openEnclosingFolders(const DesktopFileManager::OpenFolder& openFolder, const std::vector<std::string>& paths) {
    std::vector<std::string> folders;
    for (const std::string& path : paths) {
        const size_t slash = path.rfind('/');
        std::string folder = slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(std::move(folder));
    }
    bool opened = true;
    for (const std::string& folder : folders)
        opened = openFolder(LocalPath::url(folder, true)) && opened;
    return opened;
}

} // namespace

DesktopFileManager::DesktopFileManager(QDBusConnection bus, OpenFolder openFolder)
    : bus_(std::move(bus))
    , openFolder_(openFolder ? std::move(openFolder) : OpenFolder(&QDesktopServices::openUrl)) {}

void DesktopFileManager::reveal(const std::vector<std::string>& paths, Failed failed) {
    if (paths.empty()) return;
    if (!bus_.isConnected()) {
        if (!openEnclosingFolders(openFolder_, paths) && failed) failed();
        return;
    }
    QStringList uris;
    for (const std::string& path : paths)
        uris.append(LocalPath::url(path).toString(QUrl::FullyEncoded));
    QDBusMessage showItems = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // No startup id: the file manager then raises its window by its own rules.
    showItems << uris << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(showItems));
    // The fallback runs only on an error: a file manager that took the call has shown them.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [openFolder = openFolder_, paths, failed](QDBusPendingCallWatcher* finished) {
                         if (finished->isError() && !openEnclosingFolders(openFolder, paths) && failed) failed();
                         finished->deleteLater();
                     });
}

} // namespace hollowmere
