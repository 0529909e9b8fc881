/*
 * Reads and writes the per-version record that the tip page was opened, and opens the page through
 * the given opener.
 */
#include "tip_jar.h"

#include "model/desktop_services.h"
#include "model/product_site.h"
#include "model/settings.h"
#include "model/settings_keys.h"

#include <QUrl>

namespace hollowmere {

bool TipJar::tipPageOpened(const Settings& settings, const QString& versionText) {
    const QVariant stored = settings.value(SettingsKeys::key(SettingsKeys::tipPageOpenedVersion));
    // Only a string equal to the given version text counts, so a new app version shows the prompt
    // again.
    return stored.typeId() == QMetaType::QString && stored.toString() == versionText;
}

void TipJar::openTipPage(Settings& settings, UrlOpener& opener, const QString& versionText) {
    // The record is written before the page is asked to open.
    settings.setValue(SettingsKeys::key(SettingsKeys::tipPageOpenedVersion), versionText);
    opener.open(QUrl(QString::fromLatin1(ProductSite::tipPageUrl)));
}

} // namespace hollowmere
