#pragma once

#include <QString>

namespace hollowmere {

class Settings;
class UrlOpener;

// The tip page, remembered per version of the app: opening it silences the quit-time tip
// prompt until the version changes.
namespace TipJar {

bool tipPageOpened(const Settings& settings, const QString& versionText);
// Remembers `versionText`, then opens the tip page in the browser.
void openTipPage(Settings& settings, UrlOpener& opener, const QString& versionText);

} // namespace TipJar

} // namespace hollowmere
