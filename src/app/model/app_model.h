#pragma once

#include "model/admin_step.h"
#include "model/desktop_services.h"
#include "model/helper_client.h"
#include "model/report_model.h"
#include "model/scan_session.h"
#include "model/scan_target.h"
#include "model/settings.h"
#include "model/update_controller.h"
#include "scankit/volume/volume.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace hollowmere {

// What the main window shows: the start screen, a running scan, or a report.
struct Screen {
    enum class Kind { scanning, report, start };

    static Screen start() { return {}; }
    static Screen scanning(ScanSession* session) { return {Kind::scanning, session, nullptr}; }
    static Screen showing(ReportModel* report) { return {Kind::report, nullptr, report}; }

    Kind kind = Kind::start;
    QPointer<ScanSession> session; // while scanning
    QPointer<ReportModel> report;  // while showing a report

    friend bool operator==(const Screen& a, const Screen& b) {
        return a.kind == b.kind && a.session.data() == b.session.data() && a.report.data() == b.report.data();
    }
};

using Volumes = std::vector<Volume>;
using OptionalText = std::optional<QString>;
using OptionalScanTarget = std::optional<ScanTarget>;

// The app's single top-level state: the screen, the volumes, the last result, the terms, the
// last scan error and the administrator set-up. It runs every scan: a ScanSession, optionally
// the helper reading what the app could not, then a report or an error. Main thread only;
// every observed property notifies only a real change.
class AppModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(hollowmere::Screen screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(hollowmere::Volumes volumes READ volumes NOTIFY volumesChanged)
    Q_PROPERTY(bool volumesLoaded READ volumesLoaded NOTIFY volumesLoadedChanged)
    Q_PROPERTY(hollowmere::ReportModel* lastReport READ lastReport NOTIFY lastReportChanged)
    Q_PROPERTY(bool termsAccepted READ termsAccepted WRITE setTermsAccepted NOTIFY termsAcceptedChanged)
    Q_PROPERTY(hollowmere::OptionalText scanError READ scanError WRITE setScanError NOTIFY scanErrorChanged)
    Q_PROPERTY(hollowmere::OptionalScanTarget pendingStartupScan READ pendingStartupScan WRITE setPendingStartupScan
                   NOTIFY pendingStartupScanChanged)
    Q_PROPERTY(hollowmere::OptionalAdminStep adminStep READ adminStep NOTIFY adminStepChanged)
    Q_PROPERTY(double openingProgress READ openingProgress NOTIFY openingProgressChanged)

public:
    // What the model needs from the desktop. Empty functions take the defaults given.
    struct Services {
        Settings* settings = nullptr;              // required
        Notifications* notifications = nullptr;    // none: no completion notice
        MountWatcher* mountWatcher = nullptr;      // none: volumes are listed on request only
        SnapshotTool* snapshotTool = nullptr;      // none: no report lists snapshots
        std::unique_ptr<HelperClient> helper;      // required
        std::unique_ptr<UpdateController> updates; // default: this build's (unconfigured)
        // Whether the app has Full Disk Access; default: granted (FullDiskAccess says why).
        FullDiskAccess::Probe fullDiskAccessProbe;
        // Whether the app is the active application; default: true (no notice).
        std::function<bool()> isApplicationActive;
        // Runs on a worker; default: Volume::mounted.
        std::function<Volumes()> listVolumes;
        // A volume read again from its mount point; default: Volume::read.
        std::function<std::optional<Volume>(const std::string&)> readVolume;
        // Called with each new scanner before it starts (tests hold scans with its hooks).
        std::function<void(DiskScanner&)> willScan;
    };

    explicit AppModel(Services services, QObject* parent = nullptr);
    ~AppModel() override;

    // Observed state.
    const Screen& screen() const { return screen_; }
    void setScreen(const Screen& screen);
    const Volumes& volumes() const { return volumes_; }
    bool volumesLoaded() const { return volumesLoaded_; }
    ReportModel* lastReport() const { return lastReport_; }
    bool termsAccepted() const { return termsAccepted_; }
    void setTermsAccepted(bool accepted);
    const OptionalText& scanError() const { return scanError_; }
    void setScanError(const OptionalText& error);
    const OptionalScanTarget& pendingStartupScan() const { return pendingStartupScan_; }
    void setPendingStartupScan(const OptionalScanTarget& target);
    const OptionalAdminStep& adminStep() const { return adminStep_; }

    // Plain state.
    HelperClient& helper() { return *helper_; }
    UpdateController& updates() { return *updates_; }
    Settings& settings() { return *settings_; }
    FullDiskAccess& fullDiskAccess() { return helper_->fullDiskAccess(); }
    const OptionalScanTarget& adminTarget() const { return adminTarget_; }
    // Earlier reports kept while their file work runs; gone ones read as null.
    std::vector<QPointer<ReportModel>> replacedReports() const { return replacedReports_; }
    bool isListingVolumes() const { return volumesStop_.has_value(); }

    // Scans: the normal way (asks about Full Disk Access for the startup disk first), and
    // unconditionally. Nothing happens before the terms are accepted.
    void scan(const ScanTarget& target);
    void startScan(const ScanTarget& target, bool asAdministrator);
    void cancelScan();
    // Opens a scan export (ncdu's or gdu's JSON, or hollowmere-scan's) as a report, read on a
    // worker; a failure becomes the scan error. openingProgress is the part read, from 0 to 1,
    // and -1 while nothing is opened.
    void openScan(const QString& file);
    void cancelOpeningScan();
    // A local file named *.json: opened as a scan export rather than scanned.
    static bool isScanFile(const QUrl& url);
    double openingProgress() const { return openingProgress_; }
    bool isOpeningScan() const { return openingStop_.has_value(); }
    // Scans the shown report's target again, the way it was scanned; not while it rescans or
    // moves items.
    void rescanEverything();
    void forgetLastResult();
    void refreshVolumes();

    // The administrator set-up, driving adminStep.
    void scanAsAdministrator(const ScanTarget& target);
    void advanceAdministratorSteps();
    void continueAdministratorSteps();
    void cancelAdministratorSteps();
    void appGainedFullDiskAccess();
    void giveHelperAccess();
    QString administratorScanTitle(bool rescan) const;

    bool showsLastResult() const;
    // Whether any report still moves items to or from the Trash; asked before quitting.
    bool hasPendingFileWork();

    // Stores the acceptance of the current terms; the normal screens follow at once.
    void acceptTerms();
    // The desktop made the app active again.
    void applicationBecameActive();

    // "1m 5s": minutes and seconds, without zero units or fractions.
    static QString abbreviatedDuration(std::chrono::milliseconds elapsed);
    // "Hollowmere couldn't read “NAME”: REASON." for a scan whose folder did not open.
    static QString unreadableMessage(const std::string& path, int code);

Q_SIGNALS:
    void screenChanged();
    void volumesChanged();
    void volumesLoadedChanged();
    void lastReportChanged();
    void termsAcceptedChanged();
    void scanErrorChanged();
    void pendingStartupScanChanged();
    void adminStepChanged();
    void openingProgressChanged();
    // An export could not be opened; the sentence says which and why.
    void openScanFailed(const QString& message);

private:
    QCoro::Task<> runScan(QPointer<ScanSession> session, std::stop_token stop);
    QCoro::Task<> pollProgress(QPointer<ScanSession> session, std::stop_token stop);
    QCoro::Task<> runOpenScan(QString file, std::stop_token stop);
    void setOpeningProgress(double progress);
    QCoro::Task<> listVolumes(std::stop_token stop);
    QCoro::Task<> advanceSteps();
    QCoro::Task<> registerThenContinue();
    QCoro::Task<> checkHelper();
    void startAdministratorScan();

public:
    // Shows a report made outside a scan (an opened export); the model owns it from now on.
    void showReport(ReportModel* report);

private:
    void retire(ReportModel* report);
    void postCompletionNotice(const QString& name, uint64_t size, std::chrono::milliseconds elapsed);
    void setAdminStep(const OptionalAdminStep& step);
    void setVolumes(Volumes volumes);

    Settings* settings_;
    Notifications* notifications_;
    QPointer<SnapshotTool> snapshotTool_;
    std::unique_ptr<HelperClient> helper_;
    std::unique_ptr<UpdateController> updates_;
    std::function<bool()> isApplicationActive_;
    std::function<Volumes()> listVolumes_;
    std::function<std::optional<Volume>(const std::string&)> readVolume_;
    std::function<void(DiskScanner&)> willScan_;

    Screen screen_;
    Volumes volumes_;
    bool volumesLoaded_ = false;
    QPointer<ReportModel> lastReport_;
    bool termsAccepted_ = false;
    OptionalText scanError_;
    OptionalScanTarget pendingStartupScan_;
    OptionalAdminStep adminStep_;
    OptionalScanTarget adminTarget_;

    QPointer<ScanSession> session_;
    std::optional<std::stop_source> scanStop_;
    std::optional<std::stop_source> volumesStop_;
    std::vector<QPointer<ReportModel>> replacedReports_;
    double openingProgress_ = -1;
    std::optional<std::stop_source> openingStop_;
};

} // namespace hollowmere
