/*
 * Keeps the app's top-level state on the main thread: lists volumes on a worker, runs scans and
 * walks the administrator set-up sheet. A scan goes from scan or startScan to a new ScanSession
 * and the runScan coroutine. That coroutine scans on a worker, may hand an unreadable root or
 * closed folders to the helper, and ends in a ReportModel passed to showReport or in a scan error.
 * Each long task holds a token from a std::stop_source member, and starting another stops the old
 * one. After every await, coroutines check again both the token and a QPointer to the model, since
 * either may have changed while suspended.
 */
#include "app_model.h"

#include "model/app_trace.h"
#include "model/closed_folders.h"
#include "model/pause.h"
#include "model/report_model.h"
#include "model/settings_keys.h"
#include "model/size_format.h"
#include "model/task_launcher.h"
#include "model/terms_of_use.h"
#include "model/worker_scan.h"
#include "scankit/base/cancellation.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace hollowmere {

// gcc 12 destroys an aggregate initialised inside a co_await expression twice (see
// helper_client.h): every awaitable here is named first and awaited in a statement of its own,
// which keeps every aggregate out of the co_await.

namespace {

using namespace std::chrono_literals;

// How often pollProgress copies the scanner's or the helper's progress into the session while a
// scan runs.
constexpr auto progressInterval = 120ms;

// Requests a stop when it goes out of scope, however the scope is left.
class StopOnExit {
public:
    explicit StopOnExit(std::stop_source& source)
        : source_(source) {}
    // runScan relies on this so the progress poller stops on every way out, including early
    // co_returns and exceptions.
    ~StopOnExit() { source_.request_stop(); }
    StopOnExit(const StopOnExit&) = delete;
    StopOnExit& operator=(const StopOnExit&) = delete;

private:
    std::stop_source& source_;
};

// The sentence for a scan that failed with an error that has no words of its own.
QString wordlessFailure() {
    return AppModel::tr("The scan failed.");
}

// The sentence for a scan that failed here.
QString failureMessage(const ScanOutcome& outcome) {
    // An unreadable folder gets a sentence naming it and the system's reason; otherwise the
    // outcome's own text, and only then the generic sentence.
    if (outcome.unreadable) return AppModel::unreadableMessage(outcome.unreadable->path(), outcome.unreadable->code());
    if (outcome.message) return QString::fromStdString(*outcome.message);
    return wordlessFailure();
}

} // namespace

// Missing optional services get defaults: an unconfigured UpdateController, Volume::mounted and
// Volume::read. The first volume listing starts here, and a mount watcher, when given, starts
// another on each change.
AppModel::AppModel(Services services, QObject* parent)
    : QObject(parent)
    , settings_(services.settings)
    , notifications_(services.notifications)
    , snapshotTool_(services.snapshotTool)
    , helper_(std::move(services.helper))
    , updates_(services.updates ? std::move(services.updates) : std::make_unique<UpdateController>())
    , isApplicationActive_(std::move(services.isApplicationActive))
    , listVolumes_(services.listVolumes ? std::move(services.listVolumes) : &Volume::mounted)
    , readVolume_(services.readVolume ? std::move(services.readVolume)
                                      : [](const std::string& mountPoint) { return Volume::read(mountPoint); })
    , willScan_(std::move(services.willScan)) {
    // Settings and the helper are dereferenced without further checks everywhere below.
    Q_ASSERT(settings_ && helper_);
    fullDiskAccess().setProbe(std::move(services.fullDiskAccessProbe));
    termsAccepted_ = TermsOfUse::accepted(*settings_);
    refreshVolumes();
    if (services.mountWatcher) {
        connect(services.mountWatcher, &MountWatcher::mountsChanged, this, &AppModel::refreshVolumes);
    }
}

AppModel::~AppModel() {
    // Stopping the tokens makes any listing or scan coroutine still suspended return at its stop
    // check instead of touching the model.
    if (scanStop_) scanStop_->request_stop();
    if (volumesStop_) volumesStop_->request_stop();
    // Sessions and reports first: a report holds the helper.
    qDeleteAll(findChildren<QObject*>(Qt::FindDirectChildrenOnly));
}

// ---- observed state

void AppModel::setScreen(const Screen& screen) {
    if (screen == screen_) return;
    screen_ = screen;
    Q_EMIT screenChanged();
}

void AppModel::setTermsAccepted(bool accepted) {
    if (accepted == termsAccepted_) return;
    termsAccepted_ = accepted;
    Q_EMIT termsAcceptedChanged();
}

void AppModel::setScanError(const OptionalText& error) {
    if (error == scanError_) return;
    scanError_ = error;
    Q_EMIT scanErrorChanged();
}

void AppModel::setPendingStartupScan(const OptionalScanTarget& target) {
    if (target == pendingStartupScan_) return;
    pendingStartupScan_ = target;
    Q_EMIT pendingStartupScanChanged();
}

void AppModel::setAdminStep(const OptionalAdminStep& step) {
    if (step == adminStep_) return;
    adminStep_ = step;
    Q_EMIT adminStepChanged();
}

void AppModel::setVolumes(Volumes volumes) {
    if (volumes != volumes_) {
        volumes_ = std::move(volumes);
        Q_EMIT volumesChanged();
    }
    // volumesLoaded turns true after the first listing even when that listing equals the current
    // (empty) list, and never turns back.
    if (!volumesLoaded_) {
        volumesLoaded_ = true;
        Q_EMIT volumesLoadedChanged();
    }
}

// ---- volumes

void AppModel::refreshVolumes() {
    // A listing still running is told to stop, so only the newest listing's result is applied.
    if (volumesStop_) volumesStop_->request_stop();
    volumesStop_.emplace();
    launchTask(listVolumes(volumesStop_->get_token()), "volume listing");
}

QCoro::Task<> AppModel::listVolumes(std::stop_token stop) {
    QPointer<AppModel> self(this);
    // The function is copied into the worker's lambda, so the worker reads no member of the model.
    auto list = listVolumes_;
    QFuture<Volumes> listing = QtConcurrent::run([list] { return list(); });
    Volumes listed = co_await listing;
    if (!self || stop.stop_requested()) co_return;
    // Only the listing that finishes unstopped clears volumesStop_, which is what isListingVolumes
    // reports.
    volumesStop_.reset();
    setVolumes(std::move(listed));
}

// ---- scans

void AppModel::scan(const ScanTarget& target) {
    // With the terms accepted, a startup disk scan the app has no Full Disk Access for is parked
    // in pendingStartupScan instead of starting. Without the terms, startScan does nothing.
    if (termsAccepted_) {
        fullDiskAccess().probeApp();
        if (target.volume && target.volume->isStartupDisk && !fullDiskAccess().app()) {
            setPendingStartupScan(target);
            return;
        }
    }
    startScan(target, false);
}

void AppModel::startScan(const ScanTarget& target, bool asAdministrator) {
    if (!termsAccepted_) return;
    if (scanStop_) scanStop_->request_stop();
    if (lastReport_) {
        lastReport_->resetUndo();
        if (Rescan* rescan = lastReport_->rescanTask()) rescan->cancel();
    }
    // The previous session is deleted later, after the screen has moved to the new one; a run
    // still holding it sees its QPointer go null and returns.
    QPointer<ScanSession> previous = session_;
    session_ = new ScanSession(target, asAdministrator, this);
    setScreen(Screen::scanning(session_));
    if (previous) previous->deleteLater();
    // The hook sees the scanner before the scan coroutine starts it.
    if (willScan_) willScan_(*session_->scanner());
    scanStop_.emplace();
    qCDebug(appTrace).noquote() << "scan started:" << QString::fromStdString(ScanTarget::standardPath(target.url));
    launchTask(runScan(session_, scanStop_->get_token()), "scan");
}

QCoro::Task<> AppModel::runScan(QPointer<ScanSession> session, std::stop_token stop) {
    QPointer<AppModel> self(this);
    std::stop_source progressStop;
    const StopOnExit stopProgress(progressStop);
    launchTask(pollProgress(session, progressStop.get_token()), "scan progress");

    const auto started = std::chrono::steady_clock::now();
    const std::shared_ptr<DiskScanner> scanner = session->scanner();
    const bool asAdministrator = session->asAdministrator();
    ScanTarget target = session->target();
    std::optional<FileTree> tree;
    std::optional<QString> failure;
    bool cancelled = false;
    try {
        QCoro::Task<std::shared_ptr<ScanOutcome>> scanning = scanOnWorker(scanner, stop);
        const std::shared_ptr<ScanOutcome> outcome = co_await scanning;
        // A newer scan, a cancel or a deleted session makes this run return here without touching
        // the screen.
        if (!self || !session || stop.stop_requested()) co_return;
        // Only a folder the app could not open goes to the helper, and only as
        // administrator; anything else fails the scan.
        if (outcome->kind == ScanOutcome::Kind::finished)
            tree = std::move(outcome->tree);
        else if (outcome->kind == ScanOutcome::Kind::cancelled)
            co_return;
        else if (outcome->kind != ScanOutcome::Kind::unreadable || !asAdministrator)
            failure = failureMessage(*outcome);
        // Neither a tree nor a failure means an unreadable root while scanning as administrator.
        // The helper then scans the whole root, shown to the session as closed folders 0 of 1 and
        // then 1 of 1.
        if (!tree && !failure) {
            session->setClosedFolders(ClosedFolders{0, 1});
            QCoro::Task<FileTree> helperScan = helper_->scan(scanner->rootPath(), stop);
            FileTree whole = co_await helperScan;
            if (!self || !session || stop.stop_requested()) co_return;
            whole.markRootReadAsAdministrator();
            tree.emplace(std::move(whole));
            session->setClosedFolders(ClosedFolders{1, 1});
        }
        // An administrator scan also has the helper read each folder the app could not open,
        // reporting done and total through the session.
        if (tree && asAdministrator) {
            QCoro::Task<> reading = readClosedFolders(
                *tree, *helper_,
                [session](int64_t done, int64_t total) {
                    if (session) session->setClosedFolders(ClosedFolders{done, total});
                },
                stop);
            co_await reading;
        }
    } catch (const CancellationError&) {
        // Cancellation ends quietly; a helper failure gives its own description, another exception
        // its what() text, anything else the generic sentence.
        cancelled = true;
    } catch (const HelperClient::Failure& helperFailure) {
        failure = helperFailure.description();
    } catch (const std::exception& other) {
        failure = QString::fromStdString(other.what());
    } catch (...) {
        failure = wordlessFailure();
    }
    // A cancelled scan, or one that failed while it was being cancelled, changes nothing.
    if (!self || !session || stop.stop_requested() || cancelled) co_return;
    // A failure returns to the start screen with the error shown, and the session is deleted
    // later.
    if (failure) {
        setScanError(*failure);
        setScreen(Screen::start());
        session->deleteLater();
        co_return;
    }

    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    if (target.volume) {
        // The report shows the space left after the scan; a failed reading keeps the old.
        if (std::optional<Volume> again = readVolume_(target.volume->url)) target.volume = std::move(*again);
    }
    const uint64_t size = tree->size(FileTree::root());
    const int32_t items = tree->count();
    // For example, 1200 items of 5000000 bytes after 3421 ms log "scan finished: 1200 items,
    // 5000000 bytes in 3.42 s".
    qCDebug(appTrace).noquote() << QStringLiteral("scan finished: %1 items, %2 bytes in %3 s")
                                       .arg(items)
                                       .arg(size)
                                       .arg(double(elapsed.count()) / 1000.0, 0, 'f', 2);

    // The report's callbacks hold a QPointer to the model rather than this, and do nothing (or
    // give an empty title) once the model is gone.
    auto* report =
        new ReportModel(std::move(*tree), target, target.volume, helper_.get(), asAdministrator, *settings_, this);
    report->scanAsAdministrator = [self, target] {
        if (self) self->scanAsAdministrator(target);
    };
    report->administratorScanTitle = [self, asAdministrator] {
        return self ? self->administratorScanTitle(asAdministrator) : QString();
    };
    report->giveHelperAccess = [self] {
        if (self) self->giveHelperAccess();
    };
    if (snapshotTool_) report->attachSnapshots(*snapshotTool_);
    showReport(report);
    session->deleteLater();
    postCompletionNotice(target.name, size, elapsed);
}

QCoro::Task<> AppModel::pollProgress(QPointer<ScanSession> session, std::stop_token stop) {
    QPointer<AppModel> self(this);
    while (!stop.stop_requested()) {
        QCoro::Task<> waiting = pause(progressInterval, stop);
        co_await waiting;
        if (!self || !session || stop.stop_requested()) co_return;
        // Until closed folders are being read the progress comes from the local scanner; after
        // that the helper is asked instead.
        if (!session->closedFolders()) {
            session->setProgress(session->scanner()->progress());
            continue;
        }
        try {
            QCoro::Task<DiskScanner::Progress> asking = helper_->progress();
            const DiskScanner::Progress progress = co_await asking;
            if (!self || !session || stop.stop_requested()) co_return;
            session->setProgress(progress);
        } catch (const HelperClient::Failure&) {
            // Skipped; the next poll asks again.
        }
    }
}

void AppModel::showReport(ReportModel* report) {
    // The previous last report is retired before the new one takes its place.
    if (lastReport_) retire(lastReport_);
    lastReport_ = report;
    Q_EMIT lastReportChanged();
    setScreen(Screen::showing(report));
}

// A report that is no longer the last one: gone at once, or once its file work has ended.
void AppModel::retire(ReportModel* report) {
    // A report still moving files is kept in replacedReports_ and deletes itself when its pending
    // count reaches zero. The connection's context is the report itself, so the connection ends
    // with it.
    if (report->pendingFileWork() >= 1) {
        replacedReports_.emplace_back(report);
        connect(report, &ReportModel::pendingFileWorkChanged, report, [report] {
            if (report->pendingFileWork() <= 0) report->deleteLater();
        });
    } else {
        report->deleteLater();
    }
}

void AppModel::postCompletionNotice(const QString& name, uint64_t size, std::chrono::milliseconds elapsed) {
    if (!notifications_) return;
    // A notice is posted only when notifications exist, the active-state function is given and
    // says the app is in the background, and the setting (on by default) allows it.
    if (!isApplicationActive_ || isApplicationActive_()) return;
    if (!settings_->effectiveBoolean(SettingsKeys::key(SettingsKeys::notifyWhenDone)).value_or(true)) return;
    const SizeFormat format{SizeUnitsInfo::stored(*settings_)};
    // The body reads like "“NAME”: SIZE in 1m 5s", with the size in the units the user stored.
    const QString body = tr("“%1”: %2 in %3").arg(name, format.format(size), abbreviatedDuration(elapsed));
    notifications_->post(tr("Scan finished"), body);
}

void AppModel::cancelScan() {
    // The running coroutine keeps its own copy of the token, which stays stopped after the source
    // is reset.
    if (scanStop_) {
        scanStop_->request_stop();
        scanStop_.reset();
    }
    setScreen(Screen::start());
    if (session_) session_->deleteLater();
}

void AppModel::rescanEverything() {
    // Only a report on screen that is not rescanning, not moving files and not opened from an
    // export is scanned again.
    if (screen_.kind != Screen::Kind::report || !screen_.report) return;
    ReportModel* report = screen_.report;
    if (report->isRescanning() || report->pendingFileWork() > 0 || report->imported()) return;
    const ScanTarget target = report->target();
    if (report->scannedAsAdministrator()) {
        scanAsAdministrator(target);
    } else {
        startScan(target, false);
    }
}

void AppModel::forgetLastResult() {
    if (lastReport_) {
        ReportModel* report = lastReport_;
        report->resetUndo();
        if (Rescan* rescan = report->rescanTask()) rescan->cancel();
        lastReport_ = nullptr;
        Q_EMIT lastReportChanged();
        // The report screen is left only if it is showing; the report is retired, so one still
        // moving files lives until its work ends.
        if (screen_.kind == Screen::Kind::report) setScreen(Screen::start());
        retire(report);
    } else if (screen_.kind == Screen::Kind::report) {
        setScreen(Screen::start());
    }
}

bool AppModel::showsLastResult() const {
    return lastReport_ && screen_.kind == Screen::Kind::start;
}

bool AppModel::hasPendingFileWork() {
    // Replaced reports already deleted are dropped before the rest are checked.
    std::erase_if(replacedReports_, [](const QPointer<ReportModel>& report) { return report.isNull(); });
    const auto busy = [](const ReportModel* report) { return report && report->pendingFileWork() > 0; };
    if (screen_.kind == Screen::Kind::report && busy(screen_.report)) return true;
    if (busy(lastReport_)) return true;
    return std::any_of(replacedReports_.begin(), replacedReports_.end(),
                       [&](const QPointer<ReportModel>& report) { return busy(report); });
}

void AppModel::acceptTerms() {
    TermsOfUse::recordAcceptance(*settings_, QDateTime::currentDateTimeUtc());
    setTermsAccepted(true);
}

void AppModel::applicationBecameActive() {
    // Coming back to the foreground probes Full Disk Access again, refreshes the helper's state
    // and lists the volumes again.
    fullDiskAccess().probeApp();
    launchTask(helper_->refreshState(), "helper state");
    refreshVolumes();
}

// ---- administrator set-up

void AppModel::scanAsAdministrator(const ScanTarget& target) {
    if (!termsAccepted_) return;
    // No administrator set-up starts while the shown report rescans or moves files.
    if (screen_.kind == Screen::Kind::report && screen_.report &&
        (screen_.report->isRescanning() || screen_.report->pendingFileWork() > 0)) {
        return;
    }
    adminTarget_ = target;
    advanceAdministratorSteps();
}

void AppModel::advanceAdministratorSteps() {
    launchTask(advanceSteps(), "administrator steps");
}

QCoro::Task<> AppModel::advanceSteps() {
    QPointer<AppModel> self(this);
    QCoro::Task<> refreshing = helper_->refreshState();
    co_await refreshing;
    if (!self) co_return;
    // Each pass decides from freshly refreshed helper state: a non-administrator stops at
    // notAdministrator, otherwise the helper's state picks the step.
    if (!helper_->isAdministrator()) {
        setAdminStep(AdminStep::notAdministrator);
        co_return;
    }
    switch (helper_->state()) {
    case HelperClient::State::unavailable:
        setAdminStep(std::nullopt);
        setScanError(HelperClient::Failure::unavailable().description());
        co_return;
    case HelperClient::State::notRegistered:
        // When the helper is not registered, the first pass shows the intro. A pass made while the
        // intro already shows registers the helper and then continues.
        if (adminStep_ != AdminStep::intro) {
            setAdminStep(AdminStep::intro);
        } else {
            launchTask(registerThenContinue(), "helper registration");
        }
        co_return;
    case HelperClient::State::requiresApproval:
        setAdminStep(AdminStep::approve);
        co_return;
    case HelperClient::State::enabled:
        launchTask(checkHelper(), "helper check");
        co_return;
    }
}

QCoro::Task<> AppModel::registerThenContinue() {
    QPointer<AppModel> self(this);
    QCoro::Task<> registering = helper_->registerHelper();
    co_await registering;
    if (self) continueAdministratorSteps();
}

void AppModel::continueAdministratorSteps() {
    switch (helper_->state()) {
    case HelperClient::State::requiresApproval:
        setAdminStep(AdminStep::approve);
        return;
    case HelperClient::State::enabled:
        launchTask(checkHelper(), "helper check");
        return;
    case HelperClient::State::unavailable:
    case HelperClient::State::notRegistered:
        break;
    }
    // A helper still unavailable or unregistered after registering ends the set-up with the
    // not-enabled error.
    setAdminStep(std::nullopt);
    setScanError(HelperClient::Failure::notEnabled().description());
}

QCoro::Task<> AppModel::checkHelper() {
    QPointer<AppModel> self(this);
    std::optional<HelperClient::Hello> hello;
    std::optional<QString> failure;
    try {
        QCoro::Task<HelperClient::Hello> asking = helper_->checkHelper();
        hello = co_await asking;
    } catch (const HelperClient::Failure& error) {
        failure = error.description();
    } catch (const std::exception& error) {
        failure = QString::fromStdString(error.what());
    }
    if (!self) co_return;
    if (failure) {
        setAdminStep(std::nullopt);
        setScanError(failure);
        co_return;
    }
    // A helper that does not see its caller as an administrator sends the sheet back to
    // notAdministrator.
    if (!hello->callerIsAdministrator) {
        setAdminStep(AdminStep::notAdministrator);
        co_return;
    }
    // checkHelper told fullDiskAccess the helper's answer.
    if (fullDiskAccess().helperReady()) {
        startAdministratorScan();
    } else {
        // When the helper is not ready, the sheet asks for the app's own Full Disk Access first if
        // the app lacks it, otherwise for the helper's.
        setAdminStep(fullDiskAccess().app() ? AdminStep::fullDiskAccess : AdminStep::appAccess);
    }
}

void AppModel::appGainedFullDiskAccess() {
    fullDiskAccess().appGained();
    launchTask(checkHelper(), "helper check");
}

void AppModel::startAdministratorScan() {
    setAdminStep(std::nullopt);
    // Nothing starts when the set-up was cancelled or had no target. The target is cleared before
    // scanning, so a repeated check cannot start a second scan.
    if (!adminTarget_) return;
    const ScanTarget target = *adminTarget_;
    adminTarget_.reset();
    startScan(target, true);
}

void AppModel::cancelAdministratorSteps() {
    setAdminStep(std::nullopt);
    adminTarget_.reset();
}

void AppModel::giveHelperAccess() {
    // The target is the shown report's, else the last report's, else whatever adminTarget_ already
    // held.
    if (screen_.kind == Screen::Kind::report && screen_.report) {
        adminTarget_ = screen_.report->target();
    } else if (lastReport_) {
        adminTarget_ = lastReport_->target();
    }
    fullDiskAccess().setHelperSkipped(false);
    advanceAdministratorSteps();
}

QString AppModel::administratorScanTitle(bool rescan) const {
    if (rescan) return tr("Rescan as Administrator");
    // Without the ellipsis the scan starts at once; with it, set-up steps come first. A rescan
    // title never has one.
    if (helper_->state() == HelperClient::State::enabled && helper_->fullDiskAccess().helperReady()) {
        return tr("Scan as Administrator");
    }
    return tr("Scan as Administrator…");
}

// ---- texts

QString AppModel::abbreviatedDuration(std::chrono::milliseconds elapsed) {
    // Rounds to whole seconds. 65400 ms gives 65 s, shown as "1m 5s"; 120000 ms gives "2m"; 400 ms
    // gives "0s"; a negative duration is clamped to 0.
    const long long seconds = std::max<long long>(0, std::llround(double(elapsed.count()) / 1000.0));
    const long long minutes = seconds / 60;
    const long long rest = seconds % 60;
    if (minutes == 0) return tr("%1s").arg(rest);
    if (rest == 0) return tr("%1m").arg(minutes);
    return tr("%1m %2s").arg(minutes).arg(rest);
}

QString AppModel::unreadableMessage(const std::string& path, int code) {
    // The root keeps "/" because its file name is empty; any other path is named by its last
    // component only.
    const QString name = path == "/" ? QStringLiteral("/") : QFileInfo(QString::fromStdString(path)).fileName();
    // The reason is the generic category's text for the errno-style code.
    const QString reason = QString::fromStdString(std::generic_category().message(code));
    return tr("Hollowmere couldn't read “%1”: %2.").arg(name, reason);
}

} // namespace hollowmere
