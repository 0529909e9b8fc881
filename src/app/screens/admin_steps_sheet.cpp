/*
 * Builds and drives the sheet that takes the user through setting up the administrator helper. The
 * constructor and setStep call build, which throws away the previous page widget and makes a fresh
 * one for step_. Each buildX method fills a shared Page (column, title, cancel, main button and
 * the ordered button list), and buildButtonRow then lays out that row and records it in buttons_.
 * The user's choices go to the model (advance, cancel, register, skip), and the model answers
 * through setStep or dismiss. On the approve step and the helper's full-disk step, poller_ runs
 * poll as a detached coroutine, which stops the timer and advances the model once the check
 * passes.
 */
#include "screens/admin_steps_sheet.h"

#include "model/app_model.h"
#include "model/app_trace.h"
#include "model/helper_client.h"
#include "model/task_launcher.h"
#include "screens/metrics.h"
#include "screens/symbols.h"
#include "screens/theme.h"
#include "screens/typography.h"

#include <QApplication>
#include <QDrag>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace hollowmere {

namespace {

constexpr int sheetWidth = 480;
constexpr int stepNumberSide = 22; // the circle of a step's number

// Makes a wrapping label. A secondary label gets the theme's secondary text colour through a copy
// of its own palette, so only the WindowText role changes.
QLabel* text(const QString& words, bool secondary = false) {
    auto* label = new QLabel(words);
    label->setWordWrap(true);
    if (secondary) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Theme::secondaryText(palette));
        label->setPalette(palette);
    }
    return label;
}

// The icon of a program the user drags into a list elsewhere; the drag carries its file.
class DraggableIcon : public QLabel {
public:
    DraggableIcon(const QString& path, const QIcon& icon)
        : path_(path) {
        setPixmap(icon.pixmap(Metrics::square(Metrics::largeSymbol)));
        setFixedSize(Metrics::square(Metrics::largeSymbol));
        setCursor(Qt::OpenHandCursor);
    }

protected:
    // A left press starts the drag at once, without waiting for the mouse to move. The drag
    // carries the program's file URL and its icon and offers both copy and link, so the target
    // list can take either.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(path_)});
        drag->setMimeData(data);
        drag->setPixmap(pixmap());
        drag->exec(Qt::CopyAction | Qt::LinkAction);
    }

private:
    QString path_;
};

} // namespace

AdminStepsSheet::AdminStepsSheet(AppModel& model, AdminStep step, QWidget* parent)
    : QDialog(parent)
    , model_(model)
    , step_(step) {
    setObjectName(QStringLiteral("adminStepsSheet"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(Metrics::noMargins);
    // Each timeout runs one poll. The interval is chosen per step when a step's builder starts the
    // timer.
    connect(&poller_, &QTimer::timeout, this, &AdminStepsSheet::poll);
    // The app's Full Disk Access may come while the app is away; it re-reads on return.
    connect(&model_.fullDiskAccess(), &FullDiskAccess::appChanged, this, [this] {
        // The model hears of the app's new access only on the app-access step, and only once the
        // probe reports access for the app. On every other step the signal is ignored.
        if (step_ == AdminStep::appAccess && model_.fullDiskAccess().app()) model_.appGainedFullDiskAccess();
    });
    build();
}

void AdminStepsSheet::setStep(AdminStep step) {
    // Rebuilding the same step would throw away its page and reset the poll count, so asking for
    // the step already shown does nothing.
    if (step == step_) return;
    step_ = step;
    build();
}

void AdminStepsSheet::dismiss() {
    poller_.stop();
    // The flag is set before close, because closing a visible dialog goes through reject, and
    // reject must not cancel the steps the model has already left.
    dismissing_ = true;
    close();
}

void AdminStepsSheet::reject() {
    poller_.stop();
    // Escape, the Cancel button, the OK of the not-administrator step and the window's close
    // button all end here. The flag makes sure the model is told to cancel at most once.
    if (!dismissing_) {
        dismissing_ = true; // the model's answer closes nothing more
        model_.cancelAdministratorSteps();
    }
    QDialog::reject();
}

QPushButton* AdminStepsSheet::addButton(const QString& words, void (AdminStepsSheet::*run)()) {
    auto* button = new QPushButton(words);
    // Auto-default is off so that only the main button, which buildButtonRow makes the default,
    // answers Enter, whichever button has focus.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, run);
    return button;
}

void AdminStepsSheet::build() {
    // The timer stops and the count is zeroed before the old page goes, so a timeout meant for the
    // previous step never fires against the new one.
    poller_.stop();
    polls_ = 0;
    // Deleting the old page also removes its buttons and takes it out of the frame layout. On the
    // first build page_ is null, and the delete does nothing.
    delete page_;
    page_ = new QWidget;
    layout()->addWidget(page_);
    Page page;
    page.column = new QVBoxLayout(page_);
    page.column->setContentsMargins(Metrics::around(Metrics::sheetPadding));
    page.column->setSpacing(Metrics::headerGap);
    page.title = new QLabel;
    page.title->setObjectName(QStringLiteral("adminStepTitle"));
    page.title->setFont(Typography::semibold(Typography::font(Typography::Style::title3)));
    page.title->setWordWrap(true);
    page.column->addWidget(page.title);
    // Every step starts with a Cancel button that rejects. The not-administrator step destroys it
    // again.
    page.cancel = addButton(tr("Cancel"), &AdminStepsSheet::reject);

    switch (step_) {
    case AdminStep::intro:
        buildIntro(page);
        break;
    case AdminStep::notAdministrator:
        buildNotAdministrator(page);
        break;
    case AdminStep::approve:
        buildApprove(page);
        break;
    case AdminStep::appAccess:
    case AdminStep::fullDiskAccess:
        buildFullDiskAccess(page);
        break;
    }
    buildButtonRow(page);
    // The window title follows the step's title, so the window reads the same as the page.
    setWindowTitle(page.title->text());
    adjustSize();
}

void AdminStepsSheet::buildIntro(Page& page) {
    const QString helperName = model_.helper().helperName();
    page.title->setText(tr("Scan as Administrator"));
    page.column->addWidget(text(tr("Hollowmere then also reads the folders the system hides from it: system files and "
                                   "the folders of the other users of this computer. It does so with a small helper "
                                   "that works as an administrator, %1. It reads only names and sizes, like the app.")
                                    .arg(helperName)));
    // There is no settings page for the helper here: the system asks for the password
    // when it is registered, and nothing else is needed.
    page.column->addWidget(
        text(tr("The first time, you turn it on with your password. After that, one click is enough."), true));
    // Continue registers the helper (the model asks for the password), then carries on.
    page.main = addButton(tr("Continue"), &AdminStepsSheet::next);
    // Cancel comes first and the main button last, the order that buttonTexts reports.
    page.buttons = {page.cancel, page.main};
}

void AdminStepsSheet::buildNotAdministrator(Page& page) {
    page.title->setText(tr("An Administrator Is Needed"));
    page.column->addWidget(text(tr("Only an administrator of this computer can use Hollowmere as an administrator, "
                                   "because it then sees and moves the other users' files too.")));
    page.column->addWidget(
        text(tr("Log in with an administrator account, or ask whoever manages this computer."), true));
    // The only button of this step is OK, which rejects just as Cancel would. The Cancel made by
    // build is therefore destroyed and nulled before the row is laid out.
    delete page.cancel;
    page.cancel = nullptr;
    page.main = addButton(tr("OK"), &AdminStepsSheet::reject);
    page.buttons = {page.main};
}

void AdminStepsSheet::buildApprove(Page& page) {
    const QString appName = QStringLiteral("Hollowmere");
    page.title->setText(tr("Turn On %1").arg(appName));
    page.column->addLayout(numberedSteps({tr("Choose Turn On: the system registers the helper of %1.").arg(appName),
                                          tr("The system asks for your password."),
                                          tr("Come back here: Hollowmere carries on by itself.")}));
    // No settings page to open here: the button registers the helper again (pkexec asks for
    // the password), and the poll sees it enabled.
    page.main = addButton(tr("Turn On"), &AdminStepsSheet::registerHelper);
    page.buttons = {page.cancel, page.main};
    // The approve step polls every second, refreshing the helper's state until it reads enabled.
    poller_.start(1000);
}

// The steps, each after its number in an accent-coloured circle.
QLayout* AdminStepsSheet::numberedSteps(const QStringList& steps) const {
    auto* lines = new QVBoxLayout;
    lines->setSpacing(Metrics::relatedGap);
    for (int i = 0; i < steps.size(); ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(Metrics::controlGap);
        auto* number = new QLabel(QString::number(i + 1));
        number->setAlignment(Qt::AlignCenter);
        number->setFixedSize(Metrics::square(stepNumberSide));
        // The radius of 11px is half of stepNumberSide (22), which turns the fixed square into a
        // circle.
        number->setStyleSheet(QStringLiteral("border-radius: 11px; background: %1; color: %2;")
                                  .arg(Theme::color(VellicorTheme::accent, palette()).name(),
                                       Theme::color(VellicorTheme::onAccent, palette()).name()));
        row->addWidget(number, 0, Qt::AlignTop);
        row->addWidget(text(steps[i]), 1);
        lines->addLayout(row);
    }
    return lines;
}

void AdminStepsSheet::buildFullDiskAccess(Page& page) {
    HelperClient& helper = model_.helper();
    const QString appName = QStringLiteral("Hollowmere");
    const QString helperName = helper.helperName();
    QVBoxLayout* column = page.column;
    const bool forApp = step_ == AdminStep::appAccess;
    if (forApp) {
        page.title->setText(tr("First, Full Disk Access for %1").arg(appName));
        column->addWidget(text(tr("Its administrator helper reads only what Hollowmere itself may read: the system "
                                  "checks both. Turn on Hollowmere in the Full Disk Access list first; its helper "
                                  "comes next.")));
    } else {
        page.title->setText(tr("Last Step: Full Disk Access for %1").arg(helperName));
        column->addWidget(text(tr("The access you gave Hollowmere doesn't count for its administrator helper. "
                                  "Without its own, Hollowmere can't read the other users' private folders: "
                                  "Desktop, Documents, Downloads, Mail.")));
    }
    // On the app's step this is the running executable. On the helper's step it is the embedded
    // helper's path, or empty when there is none, and then no drag panel is shown.
    const QString program = forApp ? QCoreApplication::applicationFilePath()
                                   : QString::fromStdString(helper.embeddedHelper().value_or(std::string()));
    if (!program.isEmpty()) column->addWidget(dragPanel(program, forApp ? appName : helperName));
    column->addWidget(
        text(tr("If you skip, the other users' private folders stay closed. You can do it later."), true));
    QPushButton* skipButton = addButton(tr("Skip"), &AdminStepsSheet::skip);
    page.main = addButton(tr("Open Full Disk Access"), &AdminStepsSheet::openFullDiskAccess);
    page.buttons = {skipButton, page.cancel, page.main};
    // Only the helper's step polls, every two seconds. On the app's step, the appChanged
    // connection made in the constructor hands over instead.
    if (!forApp) poller_.start(2000);
}

// The program's icon to drag, its name, and what to do with it, on an accent-tinted panel.
QWidget* AdminStepsSheet::dragPanel(const QString& program, const QString& name) const {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("dragPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    QColor tint = Theme::color(VellicorTheme::accent, palette());
    tint.setAlphaF(0.1);
    panel->setStyleSheet(
        QStringLiteral("#dragPanel { background: %1; border-radius: 10px; }").arg(tint.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(Metrics::around(Metrics::panelPadding));
    row->setSpacing(Metrics::groupGap);
    row->addWidget(new DraggableIcon(program, QFileIconProvider().icon(QFileInfo(program))));
    auto* words = new QVBoxLayout;
    auto* nameLabel = new QLabel(name);
    nameLabel->setFont(Typography::font(Typography::Style::headline));
    words->addWidget(nameLabel);
    QLabel* hint = text(tr("Drag this icon into the Full Disk Access list."), true);
    hint->setFont(Typography::font(Typography::Style::callout));
    words->addWidget(hint);
    row->addLayout(words, 1);
    return panel;
}

// The step's buttons at the right, the main one the default.
void AdminStepsSheet::buildButtonRow(const Page& page) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : page.buttons)
        row->addWidget(b);
    buttons_ = page.buttons;
    page.column->addLayout(row);
    // Every step's builder sets page.main, which this line needs, since the button is used here
    // without a check.
    page.main->setDefault(true);
    page.main->setFocus();
}

QString AdminStepsSheet::title() const {
    // Looks up the title label of the current page by its object name.
    return page_->findChild<QLabel*>(QStringLiteral("adminStepTitle"))->text();
}

QStringList AdminStepsSheet::buttonTexts() const {
    QStringList texts;
    for (QPushButton* b : buttons_)
        texts << b->text();
    return texts;
}

QPushButton* AdminStepsSheet::button(const QString& words) const {
    for (QPushButton* b : buttons_)
        if (b->text() == words) return b;
    return nullptr;
}

void AdminStepsSheet::next() {
    model_.advanceAdministratorSteps();
}

void AdminStepsSheet::registerHelper() {
    launchTask(model_.helper().registerHelper(), "helper registration");
}

void AdminStepsSheet::openFullDiskAccess() {
    // Linux has no such list: the step shows only with an injected probe, and the trace says
    // what was asked.
    qCDebug(appTrace).noquote() << "administrator steps: open Full Disk Access ("
                                << (step_ == AdminStep::appAccess ? "app" : "helper") << ")";
}

void AdminStepsSheet::skip() {
    model_.fullDiskAccess().setHelperSkipped(true);
    // With the skip stored, the model's next check starts the scan.
    model_.advanceAdministratorSteps();
}

// One poll of the waiting step; a poll still under way when the timer fires again is let be.
void AdminStepsSheet::poll() {
    if (polling_) return;
    polling_ = true;
    const AdminStep step = step_;
    // Only the helper's full-disk step counts its polls, starting from 1, so helper restarts fall
    // on polls 10, 20 and so on. The approve step passes 0 and never reads it.
    const int count = step == AdminStep::fullDiskAccess ? ++polls_ : 0;
    // The lambda captures nothing and takes its inputs as parameters. The coroutine frame keeps
    // those for its whole run, whereas captures would die with the local lambda object when poll
    // returns. The QPointer reads null if the sheet is deleted while the coroutine waits.
    auto run = [](QPointer<AdminStepsSheet> self, AppModel* model, AdminStep step, int count) -> QCoro::Task<> {
        HelperClient& helper = model->helper();
        bool done = false;
        if (step == AdminStep::approve) {
            QCoro::Task<> refreshing = helper.refreshState();
            co_await refreshing;
            done = helper.state() == HelperClient::State::enabled;
        } else {
            // Every tenth poll restarts the helper, so the system hands it its new rights.
            if (count % 10 == 0) {
                QCoro::Task<> quitting = helper.quit();
                co_await quitting;
            }
            try {
                QCoro::Task<HelperClient::Hello> asking = helper.checkHelper();
                const HelperClient::Hello hello = co_await asking;
                done = hello.hasFullDiskAccess;
            } catch (const std::exception&) {
                // Not there yet, or the helper is restarting: the next poll asks again.
            }
        }
        // If the sheet was destroyed during the awaits, nothing of it is touched, not even
        // polling_.
        if (!self) co_return;
        self->polling_ = false;
        // The model advances only if the polled step is still shown and the timer still runs. A
        // setStep, dismiss or reject during the awaits stops the timer, and the result then no
        // longer applies.
        if (done && self->step_ == step && self->poller_.isActive()) {
            self->poller_.stop();
            model->advanceAdministratorSteps();
        }
    };
    launchTask(run(QPointer<AdminStepsSheet>(this), &model_, step, count), "administrator steps poll");
}

void AdminStepsSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Fills the whole sheet with the theme's surface colour.
    painter.fillRect(rect(), Theme::color(VellicorTheme::surface, palette()));
}

} // namespace hollowmere
