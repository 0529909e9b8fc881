/*
 * Tracks whether the app and the helper have full disk access, and emits a change signal only when
 * a value actually changes. The helper's answer is stored in settings and read back on
 * construction; the app's answer comes from an optional probe.
 */
#include "model/full_disk_access.h"

#include "model/helper_client.h"
#include "model/settings_keys.h"

namespace hollowmere {

FullDiskAccess::FullDiskAccess(Settings& settings, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , helper_(settings.boolean(SettingsKeys::key(SettingsKeys::helperHadFullDiskAccess))) {}

void FullDiskAccess::setProbe(Probe probe) {
    probe_ = std::move(probe);
    probeApp();
}

void FullDiskAccess::probeApp() {
    // Without a probe the app counts as granted.
    setApp(probe_ ? probe_() : true);
}

void FullDiskAccess::appGained() {
    setApp(true);
}

void FullDiskAccess::setApp(bool granted) {
    if (granted == app_) return;
    app_ = granted;
    Q_EMIT appChanged();
}

void FullDiskAccess::helperAnswered(bool granted) {
    if (helper_ == granted) return;
    helper_ = granted;
    settings_.setBoolean(SettingsKeys::key(SettingsKeys::helperHadFullDiskAccess), granted);
    Q_EMIT helperChanged();
}

bool FullDiskAccess::helperSkipped() const {
    return settings_.boolean(SettingsKeys::key(SettingsKeys::helperFullDiskAccessSkipped)).value_or(false);
}

void FullDiskAccess::setHelperSkipped(bool skipped) {
    // Skipping stores true; unskipping removes the key, so helperSkipped falls back to false.
    if (skipped)
        settings_.setValue(SettingsKeys::key(SettingsKeys::helperFullDiskAccessSkipped), true);
    else
        settings_.remove(SettingsKeys::key(SettingsKeys::helperFullDiskAccessSkipped));
}

bool FullDiskAccess::lackedBy(const HelperClient* helper) {
    // A null or unavailable helper never counts as lacking access.
    return helper && helper->state() != HelperClient::State::unavailable && helper->fullDiskAccess().helper() == false;
}

} // namespace hollowmere
