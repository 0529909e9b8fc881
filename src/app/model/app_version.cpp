/*
 * Formats a version and build number as "version (build)"; the no-argument form feeds in the
 * values CMake compiled into the build.
 */
#include "app_version.h"

#include "app_build_info.h"

namespace hollowmere {

QString AppVersion::text() {
    return text(QStringLiteral(HOLLOWMERE_VERSION_TEXT), QStringLiteral(HOLLOWMERE_BUILD_NUMBER));
}

// An empty build with version "0.1.0" gives "0.1.0 (0)".
QString AppVersion::text(const QString& version, const QString& build) {
    return (version.isEmpty() ? QStringLiteral("0.0.0") : version) + QStringLiteral(" (") +
           (build.isEmpty() ? QStringLiteral("0") : build) + QLatin1Char(')');
}

} // namespace hollowmere
