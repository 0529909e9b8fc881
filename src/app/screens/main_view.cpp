/*
 * Hosts the main window's screens in a stacked layout, swapping in the page the app model names,
 * with the terms page shown first until they are accepted. It also runs three app-wide dialogs,
 * each bound to one model value: the scan error, the full disk access question and the
 * administrator steps sheet. Each show method closes its dialog when the value is cleared, updates
 * the one already open, or else creates one. The dialogs delete themselves on close, and the
 * QPointer members then read null. The constructor calls each show method once, so state already
 * present at start appears.
 */
#include "screens/main_view.h"

#include "model/app_model.h"
#include "model/size_format.h"
#include "screens/admin_steps_sheet.h"
#include "screens/app_commands.h"
#include "screens/app_delegate.h"
#include "screens/main_window.h"
#include "screens/report_view.h"
#include "screens/scanning_view.h"
#include "screens/start_view.h"
#include "screens/terms_view.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStackedLayout>

#include <utility>

namespace hollowmere {

namespace {

constexpr int viewMinimumHeight = 440;

} // namespace

MainView::MainView(AppDelegate& delegate, AppCommands& commands, QWidget* parent)
    : QWidget(parent)
    , delegate_(delegate)
    , model_(delegate.model())
    , commands_(commands) {
    setObjectName(QStringLiteral("mainView"));
    // The menu bar and the toolbar take the rest of the window's smallest height.
    setMinimumSize(MainWindow::minimumWindowSize.width(), viewMinimumHeight);
    stack_ = new QStackedLayout(this);
    connect(&model_, &AppModel::screenChanged, this, &MainView::showScreen);
    connect(&model_, &AppModel::termsAcceptedChanged, this, &MainView::showScreen);
    connect(&model_, &AppModel::scanErrorChanged, this, &MainView::showScanError);
    connect(&model_, &AppModel::pendingStartupScanChanged, this, &MainView::askAboutFullDiskAccess);
    connect(&model_, &AppModel::adminStepChanged, this, &MainView::showAdminStep);
    // A change of size units forces showScreen to build the page again, even when it is the same
    // screen.
    connect(&delegate_, &AppDelegate::sizeUnitsChanged, this, [this] {
        remake_ = true;
        showScreen();
    });
    showScreen();
    showScanError();
    askAboutFullDiskAccess();
    showAdminStep();
}

QString MainView::title() const {
    // With no page, or a widget that is no ScreenPage, the title, subtitle and toolbar are empty.
    auto* page = qobject_cast<ScreenPage*>(current_.data());
    return page ? page->title() : QString();
}

QString MainView::subtitle() const {
    auto* page = qobject_cast<ScreenPage*>(current_.data());
    return page ? page->subtitle() : QString();
}

QList<QAction*> MainView::toolbarActions() const {
    auto* page = qobject_cast<ScreenPage*>(current_.data());
    return page ? page->toolbarActions() : QList<QAction*>();
}

SizeFormat MainView::sizeFormat() const {
    return {SizeUnitsInfo::stored(model_.settings())};
}

void MainView::showScreen() {
    ScreenPage* next = nullptr;
    const Screen& screen = model_.screen();
    // After a change of size units the screen is made again: every size it shows is written anew.
    const bool keep = !std::exchange(remake_, false);
    if (!model_.termsAccepted()) {
        // Each branch returns early when the page shown already matches the model, so repeated
        // signals do not rebuild it.
        if (keep && qobject_cast<TermsView*>(current_.data())) return;
        next = new TermsView(model_, delegate_.urlOpener(), delegate_.runningLanguage, this);
    } else if (screen.kind == Screen::Kind::scanning && screen.session) {
        auto* shown = qobject_cast<ScanningView*>(current_.data());
        // Scanning views are told apart by the identity of their session, so a new session gets a
        // new view.
        if (keep && shown && &shown->session() == screen.session) return;
        next = new ScanningView(
            *screen.session, sizeFormat(), [this] { model_.cancelScan(); }, this);
    } else if (screen.kind == Screen::Kind::report && screen.report) {
        auto* shown = qobject_cast<ReportView*>(current_.data());
        if (keep && shown && &shown->report() == screen.report) return;
        next = new ReportView(delegate_, commands_, *screen.report, sizeFormat(), this);
    } else {
        if (keep && qobject_cast<StartView*>(current_.data())) return;
        next = new StartView(delegate_, commands_, this);
    }
    connect(next, &ScreenPage::chromeChanged, this, &MainView::chromeChanged);
    stack_->addWidget(next);
    // The new page is shown first, and the old one is deleted later from the event loop. That way
    // a page whose own signal led here is not destroyed while that signal is still running.
    stack_->setCurrentWidget(next);
    if (current_) current_->deleteLater();
    current_ = next;
    next->setFocus();
    // Signals the window that the title, subtitle or toolbar may have changed with the page.
    Q_EMIT chromeChanged();
}

void MainView::showScanError() {
    const OptionalText& error = model_.scanError();
    if (!error) {
        if (scanErrorAlert_) scanErrorAlert_->close();
        return;
    }
    // A second error while the alert is open only replaces its text.
    if (scanErrorAlert_) {
        scanErrorAlert_->setInformativeText(*error);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Couldn't scan"), tr("Couldn't scan"), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("scanErrorAlert"));
    box->setInformativeText(*error);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // Closing the alert clears the model's error, so the same error is not shown again.
    connect(box, &QDialog::finished, this, [this] { model_.setScanError(std::nullopt); });
    scanErrorAlert_ = box;
    box->open();
}

void MainView::askAboutFullDiskAccess() {
    const OptionalScanTarget& pending = model_.pendingStartupScan();
    if (!pending) {
        if (accessAlert_) accessAlert_->close();
        return;
    }
    // Already asking; the open question is kept.
    if (accessAlert_) return;
    // Never on Linux: the app has Full Disk Access there (FullDiskAccess says why). "Open
    // System Settings" registers the helper again instead.
    auto* box = new QMessageBox(QMessageBox::Question, tr("Allow Full Disk Access for a complete result?"),
                                tr("Allow Full Disk Access for a complete result?"), QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("fullDiskAccessAlert"));
    box->setInformativeText(tr("Without it, the system hides some folders from Hollowmere, and may ask about "
                               "Desktop, Documents and other folders during the scan. Their space shows as not "
                               "scanned."));
    QPushButton* settings = box->addButton(tr("Open System Settings"), QMessageBox::ActionRole);
    QPushButton* scanAnyway = box->addButton(tr("Scan Anyway"), QMessageBox::AcceptRole);
    QPushButton* cancel = box->addButton(tr("Cancel"), QMessageBox::RejectRole);
    box->setEscapeButton(cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // Copied so the handler keeps the target after the pending scan is cleared on close.
    const ScanTarget target = *pending;
    connect(box, &QMessageBox::buttonClicked, this, [this, settings, scanAnyway, target](QAbstractButton* button) {
        // "Scan Anyway" starts the scan; "Open System Settings" asks the model to give the helper
        // access. Cancel only closes, and closing by any button clears the pending scan.
        if (button == scanAnyway) model_.startScan(target, false);
        if (button == settings) model_.giveHelperAccess();
    });
    connect(box, &QDialog::finished, this, [this] { model_.setPendingStartupScan(std::nullopt); });
    accessAlert_ = box;
    box->open();
}

AdminStepsSheet* MainView::adminStepsSheet() const {
    return adminSheet_;
}

void MainView::showAdminStep() {
    const OptionalAdminStep& step = model_.adminStep();
    if (!step) {
        // A step cleared by the model dismisses the sheet; a new step only updates the sheet
        // already open.
        if (adminSheet_) adminSheet_->dismiss();
        return;
    }
    if (adminSheet_) {
        adminSheet_->setStep(*step);
        return;
    }
    auto* sheet = new AdminStepsSheet(model_, *step, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    adminSheet_ = sheet;
    sheet->open();
}

} // namespace hollowmere
