#pragma once

#include "model/settings.h"

#include <QObject>

#include <functional>
#include <optional>

namespace hollowmere {

class HelperClient;

// Full Disk Access is a gate of macOS: a permission given to each program in System Settings,
// without which the system hides other apps' data and the other users' private folders even
// from root. The product keeps what it shows about it (the start screen's banner, the alert
// before a scan of the startup disk, the two access steps of the administrator set-up, the menu
// item, the hints, and the line of the problem report), and every one of them asks only this
// object.
//
// Linux has no such gate, and these are its answers: the app's probe grants access, and a
// helper reports it in its handshake as always granted (root reads everything the scanner asks
// for; helper_service.cpp sends it). So on Linux the problem report says "allowed" and nothing
// else above ever shows; tests inject a probe and a helper's answer to drive those paths.
//
// Held by the helper client, which learns the helper's answer in the handshake and is reachable
// from every report. Main thread only; each change notifies once.
class FullDiskAccess : public QObject {
    Q_OBJECT

public:
    // Whether the app itself may read every folder of its user; asked at every probe.
    using Probe = std::function<bool()>;

    explicit FullDiskAccess(Settings& settings, QObject* parent = nullptr);

    // The app's own access at the last probe. An empty probe is Linux's answer: granted.
    bool app() const { return app_; }
    void setProbe(Probe probe);
    // Probes again (before a scan of the startup disk, when the app becomes active).
    void probeApp();
    // The access steps saw the app gain it.
    void appGained();

    // The helper's access at its last handshake, remembered across runs under
    // "helperHadFullDiskAccess"; absent when never learnt.
    std::optional<bool> helper() const { return helper_; }
    void helperAnswered(bool granted);
    // The user chose to scan as administrator without the helper's access
    // ("helperFullDiskAccessSkipped"); "Give Access" asks again.
    bool helperSkipped() const;
    void setHelperSkipped(bool skipped);
    // The helper has it, or the user went on without it: no access step is due.
    bool helperReady() const { return helper_.value_or(false) || helperSkipped(); }
    // `helper` is there and known to lack it: the hints blame it and offer to give it.
    static bool lackedBy(const HelperClient* helper);

Q_SIGNALS:
    void appChanged();
    void helperChanged();

private:
    void setApp(bool granted);

    Settings& settings_;
    Probe probe_;
    bool app_ = true;
    std::optional<bool> helper_;
};

} // namespace hollowmere
