/*
 * Checks and records the user's acceptance of the terms in the settings, keyed by the current
 * terms version.
 */
#include "terms_of_use.h"

#include "model/settings.h"
#include "model/settings_keys.h"

namespace hollowmere {

bool TermsOfUse::accepted(const Settings& settings) {
    const QVariant stored = settings.value(SettingsKeys::key(SettingsKeys::termsAcceptedVersion));
    // A missing value, one stored with another type, or any other version counts as not accepted.
    return stored.typeId() == QMetaType::QString && stored.toString() == QLatin1String(currentVersion);
}

void TermsOfUse::recordAcceptance(Settings& settings, const QDateTime& now) {
    settings.setValue(SettingsKeys::key(SettingsKeys::termsAcceptedVersion), QString::fromLatin1(currentVersion));
    settings.setValue(SettingsKeys::key(SettingsKeys::termsAcceptedAt), now);
}

} // namespace hollowmere
