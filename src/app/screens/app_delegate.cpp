/*
 * Builds the application delegate with its services and runs the quit sequence.
 * withPlatformServices puts the real platform services in one shared PlatformServices block and
 * hands pointers into it to the model's services and the desktop set. It passes that block as
 * keepAlive, so it outlives everything that points into it. The constructor registers the settings
 * defaults before creating the model, then installs the default quit dialogs, which tests may
 * replace. shouldTerminate asks Termination which step a quit request takes and shows at most one
 * dialog for it; willTerminate starts a relaunch if one was requested.
 */
#include "screens/app_delegate.h"

#include "model/app_version.h"
#include "model/settings_keys.h"
#include "model/size_format.h"
#include "model/termination.h"
#include "model/tip_jar.h"
#include "platform/dbus_notifications.h"
#include "platform/desktop_clipboard.h"
#include "platform/desktop_file_manager.h"
#include "platform/desktop_previewer.h"
#include "platform/desktop_terminal.h"
#include "platform/desktop_url_opener.h"
#include "platform/proc_mount_watcher.h"
#include "platform/settings_store.h"
#include "platform/snapper_dbus.h"
#include "platform/systemd_registration.h"
#include "platform/udisks_ejector.h"
#include "screens/preview_window.h"
#include "screens/tip_prompt_view.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>

namespace hollowmere {

namespace {

// What the real services point to, kept as long as the delegate.
struct PlatformServices {
    SettingsStore settings;
    DBusNotifications notifications;
    ProcMountWatcher mounts;
    SnapperDBus snapper;
};

// Keep Going is both the default and the escape button, so Return and Escape keep the app running;
// only a click on Quit Anyway answers true.
bool askQuitDuringFileWorkDialog(QWidget* parent) {
    QMessageBox box(QMessageBox::Warning, AppDelegate::tr("Items are being moved to the Trash"),
                    AppDelegate::tr("Items are being moved to the Trash"), QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("quitDuringFileWorkAlert"));
    box.setInformativeText(AppDelegate::tr("If you quit now, some of them stay where they are."));
    QPushButton* keepGoing = box.addButton(AppDelegate::tr("Keep Going"), QMessageBox::RejectRole);
    QPushButton* quit = box.addButton(AppDelegate::tr("Quit Anyway"), QMessageBox::DestructiveRole);
    box.setDefaultButton(keepGoing);
    box.setEscapeButton(keepGoing);
    box.exec();
    return box.clickedButton() == quit;
}

} // namespace

std::unique_ptr<AppDelegate> AppDelegate::withPlatformServices() {
    // Owned through a shared_ptr so it can become the delegate's keepAlive; the raw pointers taken
    // below stay valid as long as the delegate does.
    auto platform = std::make_shared<PlatformServices>();
    AppModel::Services services;
    services.settings = &platform->settings;
    services.notifications = &platform->notifications;
    services.mountWatcher = &platform->mounts;
    services.snapshotTool = &platform->snapper;
    services.helper = std::make_unique<HelperClient>(std::make_unique<SystemdRegistration>(), platform->settings);
    services.isApplicationActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    Desktop desktop;
    desktop.fileManager = std::make_unique<DesktopFileManager>();
    desktop.urlOpener = std::make_unique<DesktopUrlOpener>();
    desktop.ejector = std::make_unique<UDisksEjector>();
    desktop.terminal = std::make_unique<DesktopTerminal>();
    desktop.clipboard = std::make_unique<DesktopClipboard>();
    // Sizes in the units the user chose, read when written.
    SettingsStore* store = &platform->settings;
    // The lambda captures the raw store pointer, which stays valid because keepAlive holds the
    // PlatformServices block.
    desktop.previewer = std::make_unique<DesktopPreviewer>(std::make_unique<WindowPreviewer>(
        [store](int64_t bytes) { return SizeFormat{SizeUnitsInfo::stored(*store)}.format(bytes); }));
    return std::make_unique<AppDelegate>(std::move(services), std::move(desktop), platform);
}

AppDelegate::AppDelegate(AppModel::Services services, Desktop desktop, std::shared_ptr<void> keepAlive, QObject* parent)
    : QObject(parent)
    , keepAlive_(std::move(keepAlive))
    , desktop_(std::move(desktop)) {
    // A Desktop given without a previewer gets the built-in WindowPreviewer, with sizes formatted
    // from the same settings; the terminal and clipboard may stay null, which is why their
    // accessors return pointers.
    if (!desktop_.previewer) {
        // Taken before the services are moved into the model below, after which `services` is
        // moved-from.
        Settings* store = services.settings;
        desktop_.previewer = std::make_unique<WindowPreviewer>(
            [store](int64_t bytes) { return SizeFormat{SizeUnitsInfo::stored(*store)}.format(bytes); });
    }
    // The defaults stand in where nothing is stored; they must be there before the model reads.
    SettingsKeys::registerAppDefaults(*services.settings);
    model_ = std::make_unique<AppModel>(std::move(services));
    languageChoice_ = std::make_unique<LanguageChoice>(model_->settings());
    askQuitDuringFileWork = askQuitDuringFileWorkDialog;
    // Reads the stored units when the prompt runs, so it follows any change of units made during
    // the session.
    askForTip = [this](QWidget* parent, uint64_t freed) {
        SizeFormat format{SizeUnitsInfo::stored(model_->settings())};
        return TipPromptView::run(parent, freed, format);
    };
    // With `this` as the context object, the connection ends when the delegate is destroyed.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) model_->applicationBecameActive();
    });
}

AppDelegate::~AppDelegate() {
    // The model goes before the services it points to.
    languageChoice_.reset();
    // These explicit resets destroy both objects before desktop_ and keepAlive_. languageChoice_
    // goes first because it was built from the model's settings.
    model_.reset();
}

void AppDelegate::openUrls(const QList<QUrl>& urls) {
    // URLs are handled one by one in order. Non-local ones are skipped, scan files are opened, and
    // any other local path starts a scan, so three folder arguments start three scans.
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) continue;
        if (AppModel::isScanFile(url))
            model_->openScan(url.toLocalFile());
        else
            model_->scan(ScanTarget::from(url));
    }
}

bool AppDelegate::shouldTerminate(QWidget* parent) {
    // One question at a time: a second quit request (Ctrl+Q again, the window's close button)
    // while an alert or the tip prompt is up is refused, and the open one decides.
    if (askingToQuit_) return false;
    askingToQuit_ = true;
    // Clears the flag on every return path, including after a dialog returns.
    const auto done = qScopeGuard([this] { askingToQuit_ = false; });
    const bool pending = model_->hasPendingFileWork();
    const QString version = AppVersion::text();
    const uint64_t freed = ReportModel::sessionFreedBytes();
    // For confirmPendingWork the dialog's answer is the result. For offerTip the app quits
    // whatever the answer, and the tip page opens only when the user chose to tip.
    switch (Termination::onQuitRequest(pending, Termination::quittingFromMenu(),
                                       TipJar::tipPageOpened(model_->settings(), version), freed)) {
    case Termination::Step::confirmPendingWork:
        return askQuitDuringFileWork(parent);
    case Termination::Step::quit:
        return true;
    case Termination::Step::offerTip:
        if (askForTip(parent, freed)) TipJar::openTipPage(model_->settings(), urlOpener(), version);
        return true;
    }
    // Reached only for a Step value outside the listed cases; it quits.
    return true;
}

void AppDelegate::setSizeUnits(SizeUnits units) {
    const QString key = SettingsKeys::key(SettingsKeys::sizeUnits);
    // Returns early only when the stored units already match and the key holds a valid value. When
    // the key holds no valid value, the units are still written and the signal is still emitted.
    if (SizeUnitsInfo::stored(model_->settings()) == units && model_->settings().value(key).isValid()) return;
    model_->settings().setValue(key, SizeUnitsInfo::rawValue(units));
    Q_EMIT sizeUnitsChanged();
}

void AppDelegate::willTerminate() {
    // Called as the app ends, so the relaunch starts only after the quit has been decided.
    if (Termination::relaunchRequested()) Termination::startRelaunch();
}

} // namespace hollowmere
