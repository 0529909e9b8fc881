#include "desktop_url_opener.h"

#include <QDesktopServices>

namespace hollowmere {

bool DesktopUrlOpener::open(const QUrl& url) {
    const QString scheme = url.scheme();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    if (!url.isValid() || !(web || scheme == QLatin1String("mailto"))) return false;
    if (web && url.host().isEmpty()) return false;
    return QDesktopServices::openUrl(url);
}

} // namespace hollowmere
