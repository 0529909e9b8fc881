#include "desktop_url_opener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace hollowmere {

namespace {

// Whether the desktop names a program for `scheme`. Qt hands the address to xdg-open and
// reports success as soon as that starts, even when no browser or mail program is set up:
// asking first is what lets the caller show the address instead of nothing.
bool desktopHasHandler(const QString& scheme) {
    if (scheme != QLatin1String("mailto") && !qEnvironmentVariableIsEmpty("BROWSER")) return true;
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty()) return true; // cannot tell: let the desktop try
    QProcess process;
    process.start(query,
                  {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme});
    if (!process.waitForFinished(2000)) {
        process.kill();
        process.waitForFinished(500);
        return true;
    }
    return !process.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

bool DesktopUrlOpener::open(const QUrl& url) {
    const QString scheme = url.scheme();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    if (!url.isValid() || !(web || scheme == QLatin1String("mailto"))) return false;
    if (web && url.host().isEmpty()) return false;
    if (!desktopHasHandler(scheme)) return false;
    return QDesktopServices::openUrl(url);
}

} // namespace hollowmere
