#pragma once

#include <QString>

namespace hollowmere {

// The version text the problem report, the tip jar and the About panel share: "0.1.0 (57)".
namespace AppVersion {

// This build's: the project's version and the build number CMake was given.
QString text();
// `version` and `build` with the fallbacks "0.0.0" and "0" for empty ones.
QString text(const QString& version, const QString& build);

} // namespace AppVersion

} // namespace hollowmere
