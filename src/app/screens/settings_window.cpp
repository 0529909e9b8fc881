/*
 * Builds the settings window: a fixed-width sidebar with two rows beside a stack of two scrolled
 * panes, General and Permissions, whose indices match the sidebar rows. Each pane is a column of
 * form sections that formSection builds from labelled rows. The constructor restores the last
 * section from the settings and from then on keeps the sidebar, the stack and the stored section
 * in step. It also connects the relaunch note, the sizes row and the helper row to model and
 * delegate signals, and fills each row once. showSizes and showHelper rebuild their rows from
 * current state on every call, so they can run any number of times.
 */
#include "screens/settings_window.h"

#include "model/app_language.h"
#include "model/app_model.h"
#include "model/app_version.h"
#include "model/settings_keys.h"
#include "model/size_format.h"
#include "model/termination.h"
#include "model/tip_jar.h"
#include "model/update_controller.h"
#include "screens/app_delegate.h"
#include "screens/metrics.h"
#include "screens/push_button.h"
#include "screens/symbols.h"
#include "screens/theme.h"
#include "screens/tip_prompt_view.h"
#include "screens/typography.h"
#include "screens/vellicor_card.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace hollowmere {

namespace {

constexpr int helperSymbolSide = 28;

constexpr QSize windowMinimumSize{720, 480};
constexpr QSize initialSize{760, 560};
// The pane's top margin uses the page gap, while the other three sides use the sheet padding.
constexpr QMargins paneMargins{Metrics::sheetPadding, Metrics::pageGap, Metrics::sheetPadding, Metrics::sheetPadding};

constexpr int sidebarWidth = 190;

// Makes a word-wrapped label in the given typography style. A secondary label's text colour is
// computed from the palette of `colours` and set explicitly, because the new label has no parent
// yet.
QLabel* text(const QString& words, Typography::Style style, bool secondary, QWidget* colours) {
    auto* label = new QLabel(words);
    label->setFont(Typography::font(style));
    label->setWordWrap(true);
    if (secondary) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Theme::secondaryText(colours->palette()));
        label->setPalette(palette);
    }
    return label;
}

// A labelled row of a form: the title (and a description under it) before, the value after.
QHBoxLayout* labelledRow(QLabel* title, QWidget* value, QLabel* description = nullptr) {
    auto* row = new QHBoxLayout;
    row->setSpacing(Metrics::groupGap);
    auto* words = new QVBoxLayout;
    words->setSpacing(Metrics::lineGap);
    // The description, when given, sits under the title in the same column. That column takes all
    // the spare width, so the value stays at the row's right edge.
    words->addWidget(title);
    if (description) words->addWidget(description);
    row->addLayout(words, 1);
    if (value) row->addWidget(value, 0, Qt::AlignVCenter);
    // A combo box value takes the row title as its accessible name, so assistive tools can say
    // what it picks. Other kinds of value are left as they are.
    if (auto* picker = qobject_cast<QComboBox*>(value)) picker->setAccessibleName(title->text());
    return row;
}

// One section of a grouped form: its header, its rows on a card, and its footer.
QWidget* formSection(const QString& header, QLayout* rows, const QString& footer, QWidget* colours) {
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("formSection"));
    // The section widget carries its header as its accessible name, so assistive tools can name
    // the group.
    section->setAccessibleName(header);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(Metrics::noMargins);
    column->setSpacing(Metrics::itemGap);
    column->addWidget(text(header, Typography::Style::headline, false, colours));
    auto* content = new QWidget;
    rows->setContentsMargins(Metrics::noMargins);
    content->setLayout(rows);
    column->addWidget(new VellicorCard(content));
    // An empty footer adds no label at all.
    if (!footer.isEmpty()) column->addWidget(text(footer, Typography::Style::footnote, true, colours));
    return section;
}

} // namespace

SettingsWindow::SettingsWindow(AppDelegate& delegate, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , delegate_(delegate) {
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(tr("Settings"));
    setMinimumSize(windowMinimumSize);
    resize(initialSize);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Metrics::noMargins);
    row->setSpacing(Metrics::flush);
    row->addWidget(buildSidebar());
    panes_ = new QStackedWidget;
    panes_->addWidget(buildGeneral());
    // Stack index 0 is General and index 1 is Permissions. setSection, section() and the
    // row-change handler all rely on this order.
    panes_->addWidget(buildPermissions());
    row->addWidget(panes_, 1);

    // Only the exact stored value "permissions" opens the Permissions pane. A missing, empty or
    // different value opens General.
    const QString stored = delegate_.model().settings().value(QString::fromLatin1(sectionKey)).toString();
    setSection(stored == QLatin1String("permissions") ? Section::permissions : Section::general);
    // This handler is connected after the restore, so opening the window does not write the
    // section back to the settings. Row 1 maps to Permissions, and any other row maps to General,
    // including -1 when the selection is cleared.
    connect(sidebar_, &QListWidget::currentRowChanged, this, [this](int row) {
        const Section chosen = row == 1 ? Section::permissions : Section::general;
        panes_->setCurrentIndex(row == 1 ? 1 : 0);
        delegate_.model().settings().setValue(QString::fromLatin1(sectionKey), chosen == Section::permissions
                                                                                   ? QStringLiteral("permissions")
                                                                                   : QStringLiteral("general"));
    });

    AppModel& model = delegate_.model();
    // A screen change and a change to the kept last report can each alter whether the result-lost
    // note applies, so both rerun showRelaunch.
    for (auto signal : {&AppModel::screenChanged, &AppModel::lastReportChanged})
        connect(&model, signal, this, &SettingsWindow::showRelaunch);
    connect(&delegate_, &AppDelegate::sizeUnitsChanged, this, &SettingsWindow::showSizes);
    connect(&model.helper(), &HelperClient::stateChanged, this, &SettingsWindow::showHelper);
    // Each show method runs once here, so the rows reflect the current state before any signal
    // arrives.
    showRelaunch();
    showSizes();
    showHelper();
}

SettingsWindow::Section SettingsWindow::section() const {
    // The section is read from the sidebar row, not the stack. The two are kept equal by
    // setSection and the row-change handler.
    return sidebar_->currentRow() == 1 ? Section::permissions : Section::general;
}

void SettingsWindow::setSection(Section section) {
    // Sets both the row and the stack, because when this is first called the row-change handler is
    // not yet connected and moving the row alone would not switch the pane.
    sidebar_->setCurrentRow(section == Section::permissions ? 1 : 0);
    panes_->setCurrentIndex(section == Section::permissions ? 1 : 0);
}

QWidget* SettingsWindow::buildSidebar() {
    auto* sidebar = new QWidget;
    sidebar->setFixedWidth(sidebarWidth);
    auto* column = new QVBoxLayout(sidebar);
    column->setContentsMargins(Metrics::sides(Metrics::panelPadding, Metrics::cardPadding));
    column->setSpacing(Metrics::controlGap);
    auto* product = new QHBoxLayout;
    product->setSpacing(Metrics::itemGap);
    auto* mark = new QLabel;
    mark->setPixmap(Symbols::tinted("HollowmereMark", Metrics::square(Metrics::rowSymbol),
                                    Theme::color(VellicorTheme::accent, palette()),
                                    std::max(devicePixelRatioF(), 2.0)));
    product->addWidget(mark);
    product->addWidget(text(tr("Hollowmere"), Typography::Style::headline, false, this), 1);
    column->addLayout(product);

    sidebar_ = new QListWidget;
    sidebar_->setObjectName(QStringLiteral("settingsSections"));
    sidebar_->setAccessibleName(tr("Sections"));
    sidebar_->setFrameShape(QFrame::NoFrame);
    sidebar_->setIconSize(Metrics::square(Metrics::rowSymbol));
    sidebar_->setSpacing(Metrics::lineGap);
    // The row order must match the pane order in the stack and the index-1 tests for Permissions.
    sidebar_->addItem(new QListWidgetItem(Symbols::icon("gearshape"), tr("General")));
    sidebar_->addItem(new QListWidgetItem(Symbols::icon("lock.shield"), tr("Permissions")));
    QPalette palette = sidebar_->palette();
    // A transparent base lets the sidebar's own background show through the list.
    palette.setColor(QPalette::Base, Qt::transparent);
    sidebar_->setPalette(palette);
    column->addWidget(sidebar_, 1);
    return sidebar;
}

// A pane: its title and subtitle above its sections, scrolled when the window is small.
static QWidget* pane(const QString& name, const QString& title, const QString& subtitle,
                     const QList<QWidget*>& sections, QWidget* colours) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(paneMargins);
    column->setSpacing(Metrics::sectionGap);
    auto* heading = new QVBoxLayout;
    heading->setSpacing(Metrics::noteGap);
    QLabel* titleLabel = text(title, Typography::Style::title2, false, colours);
    titleLabel->setFont(Typography::semibold(titleLabel->font()));
    heading->addWidget(titleLabel);
    heading->addWidget(text(subtitle, Typography::Style::callout, true, colours));
    column->addLayout(heading);
    for (QWidget* section : sections)
        column->addWidget(section);
    // The trailing stretch keeps the sections at the top when the pane is taller than its content.
    column->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // With the widget resizable and no horizontal bar, content is fitted to the viewport width,
    // wrapped labels wrap to that width, and the pane scrolls only vertically.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

QWidget* SettingsWindow::buildGeneral() {
    QList<QWidget*> sections;
    sections << buildLanguage() << buildSizes() << buildNotifications() << buildSpaceFreed();
    if (QWidget* updates = buildUpdates()) sections << updates;
    sections << buildApplication();
    return pane(QStringLiteral("generalPane"), tr("General"),
                tr("Language, how sizes are counted, notifications, space freed and application information."),
                sections, this);
}

QWidget* SettingsWindow::buildSizes() {
    Settings& settings = delegate_.model().settings();
    auto* sizeRows = new QVBoxLayout;
    sizes_ = new QComboBox;
    sizes_->setObjectName(QStringLiteral("sizesPicker"));
    for (const SizeUnits units : SizeUnitsInfo::all)
        sizes_->addItem(SizeUnitsInfo::settingsText(units), static_cast<int>(units));
    // Selects the entry whose data equals the stored units. If none matches, findData returns -1
    // and the picker shows no selection.
    sizes_->setCurrentIndex(sizes_->findData(static_cast<int>(SizeUnitsInfo::stored(settings))));
    connect(sizes_, &QComboBox::currentIndexChanged, this,
            [this](int index) { delegate_.setSizeUnits(static_cast<SizeUnits>(sizes_->itemData(index).toInt())); });
    sizeRows->addLayout(labelledRow(text(tr("Sizes"), Typography::Style::body, false, this), sizes_));
    return formSection(
        tr("Sizes"), sizeRows,
        tr("Every size is the space files take on the disk, which can be a little more than their length."), this);
}

QWidget* SettingsWindow::buildNotifications() {
    Settings& settings = delegate_.model().settings();
    auto* notifyRows = new QVBoxLayout;
    auto* notify = new QCheckBox(tr("Notify me when a scan finishes in the background"));
    notify->setObjectName(QStringLiteral("notifyWhenDone"));
    // A missing setting counts as on, so the box starts checked.
    notify->setChecked(settings.effectiveBoolean(SettingsKeys::key(SettingsKeys::notifyWhenDone)).value_or(true));
    connect(notify, &QCheckBox::toggled, this,
            [&settings](bool on) { settings.setBoolean(SettingsKeys::key(SettingsKeys::notifyWhenDone), on); });
    notifyRows->addWidget(notify);
    return formSection(tr("Notifications"), notifyRows, QString(), this);
}

QWidget* SettingsWindow::buildSpaceFreed() {
    auto* freedRows = new QVBoxLayout;
    movedToTrash_ = new QLabel;
    movedToTrash_->setObjectName(QStringLiteral("movedToTrash"));
    // The total is selectable so it can be copied. showSizes sets its text.
    movedToTrash_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    freedRows->addLayout(labelledRow(
        text(tr("Moved to the Trash with Hollowmere"), Typography::Style::body, false, this), movedToTrash_));
    return formSection(tr("Space Freed"), freedRows,
                       tr("The space frees up when you empty the Trash. What you put back with Undo doesn't count."),
                       this);
}

// Only where the build has an update component.
QWidget* SettingsWindow::buildUpdates() {
    UpdateController& updates = delegate_.model().updates();
    // Without a configured update component no section is built, and buildGeneral leaves out the
    // null it gets back.
    if (!updates.isConfigured()) return nullptr;
    auto* updateRows = new QVBoxLayout;
    auto* automatic = new QCheckBox(tr("Check for updates automatically"));
    automatic->setObjectName(QStringLiteral("automaticUpdates"));
    automatic->setChecked(updates.automaticallyChecks());
    // The box's starting state is read once here. After that, toggling it drives the controller
    // directly.
    connect(automatic, &QCheckBox::toggled, &updates, &UpdateController::setAutomaticallyChecks);
    updateRows->addWidget(automatic);
    auto* checkNow = new QPushButton(tr("Check Now"));
    connect(checkNow, &QPushButton::clicked, &updates, &UpdateController::checkNow);
    updateRows->addLayout(labelledRow(text(tr("Updates"), Typography::Style::body, false, this), checkNow));
    return formSection(tr("Updates"), updateRows,
                       tr("Once a day Hollowmere downloads the list of its versions from its web site. The "
                          "request carries the versions of Hollowmere and of its update component, and the "
                          "language Hollowmere runs in."),
                       this);
}

QWidget* SettingsWindow::buildLanguage() {
    auto* rows = new QVBoxLayout;
    rows->setSpacing(Metrics::controlGap);
    language_ = new QComboBox;
    language_->setObjectName(QStringLiteral("languagePicker"));
    for (const AppLanguage choice : AppLanguages::all)
        language_->addItem(AppLanguages::title(choice), AppLanguages::rawValue(choice));
    // The index is the stored choice's position in AppLanguages::all. Items were added in the same
    // order, so the index matches the entry.
    language_->setCurrentIndex(static_cast<int>(
        std::find(AppLanguages::all.begin(), AppLanguages::all.end(), delegate_.languageChoice().stored()) -
        AppLanguages::all.begin()));
    connect(language_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Applies the pick at once, then reruns showRelaunch so the relaunch row reflects the new
        // stored choice.
        delegate_.languageChoice().apply(AppLanguages::all.at(static_cast<size_t>(index)));
        showRelaunch();
    });
    rows->addLayout(labelledRow(text(tr("Language"), Typography::Style::body, false, this), language_));

    relaunchRow_ = new QWidget;
    relaunchRow_->setObjectName(QStringLiteral("relaunchRow"));
    auto* relaunchColumn = new QVBoxLayout(relaunchRow_);
    relaunchColumn->setContentsMargins(Metrics::noMargins);
    relaunchColumn->setSpacing(Metrics::noteGap);
    QPushButton* relaunchNow =
        pushButton(tr("Relaunch Now"), QStringLiteral("relaunchNow"), this, &SettingsWindow::relaunch);
    relaunchColumn->addLayout(
        labelledRow(text(tr("Hollowmere changes language when it relaunches."), Typography::Style::body, false, this),
                    relaunchNow));
    // showRelaunch decides this line's visibility separately from the row that contains it.
    resultLost_ =
        text(tr("The result on show is lost: scan again after the relaunch."), Typography::Style::callout, true, this);
    resultLost_->setObjectName(QStringLiteral("resultLost"));
    relaunchColumn->addWidget(resultLost_);
    rows->addWidget(relaunchRow_);
    return formSection(tr("Language"), rows,
                       tr("Without a choice here, Hollowmere follows the language of your desktop."), this);
}

QWidget* SettingsWindow::buildApplication() {
    auto* rows = new QVBoxLayout;
    rows->setSpacing(Metrics::controlGap);
    auto* version = new QLabel(AppVersion::text());
    version->setObjectName(QStringLiteral("version"));
    // The version can be selected with the mouse or keyboard, so it can be copied.
    version->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    rows->addLayout(labelledRow(text(tr("Version"), Typography::Style::body, false, this), version));
    rows->addWidget(text(tr("Hollowmere is free. If you'd like to support the project and help us keep it "
                            "maintained, you can buy us a coffee."),
                         Typography::Style::body, true, this));
    // The button image is requested at a pixel ratio of 2 or above, like the sidebar mark.
    QPushButton* tip = TipPromptView::kofiButton(32, std::max(devicePixelRatioF(), 2.0));
    connect(tip, &QPushButton::clicked, this,
            [this] { TipJar::openTipPage(delegate_.model().settings(), delegate_.urlOpener(), AppVersion::text()); });
    rows->addWidget(tip, 0, Qt::AlignLeft);
    return formSection(tr("Application"), rows, QString(), this);
}

QWidget* SettingsWindow::buildPermissions() {
    HelperClient& helper = delegate_.model().helper();
    auto* rows = new QVBoxLayout;
    auto* symbol = new QLabel;
    symbol->setPixmap(Symbols::icon("lock.shield").pixmap(Metrics::square(helperSymbolSide)));
    auto* row = new QHBoxLayout;
    row->setSpacing(Metrics::groupGap);
    row->addWidget(symbol, 0, Qt::AlignTop);
    QLabel* title = text(helper.helperName(), Typography::Style::headline, false, this);
    QLabel* description =
        text(tr("Lets an administrator scan every folder of this computer, including other users' folders and the "
                "system's, and move their items to the Trash. Hollowmere reads names and sizes only, never what's "
                "inside your files."),
             Typography::Style::callout, true, this);
    helperState_ = new QLabel;
    helperState_->setObjectName(QStringLiteral("helperState"));
    // The buttons only ask for registration or unregistration. The result comes back through the
    // helper's stateChanged signal, which runs showHelper.
    turnOn_ = pushButton(tr("Turn On…"), QStringLiteral("turnOnHelper"), this, [&helper] { helper.registerHelper(); });
    turnOff_ =
        pushButton(tr("Turn Off…"), QStringLiteral("turnOffHelper"), this, [&helper] { helper.unregisterHelper(); });
    // The state and its switch under the description, which keeps the row's width.
    auto* words = new QVBoxLayout;
    words->setSpacing(Metrics::itemGap);
    words->addWidget(title);
    words->addWidget(description);
    auto* controls = new QHBoxLayout;
    controls->addWidget(helperState_, 1);
    controls->addWidget(turnOn_);
    controls->addWidget(turnOff_);
    words->addLayout(controls);
    row->addLayout(words, 1);
    rows->addLayout(row);
    QWidget* section = formSection(
        tr("Scanning as an Administrator"), rows,
        tr("Without it, Hollowmere still scans every folder you can open: what only an administrator can read shows "
           "as not scanned. Turning it on or off asks for an administrator's password."),
        this);
    return pane(QStringLiteral("permissionsPane"), tr("Permissions"), tr("What Hollowmere may read on this computer."),
                {section}, this);
}

void SettingsWindow::showRelaunch() {
    const AppModel& model = delegate_.model();
    LanguageChoice& languages = delegate_.languageChoice();
    // needsRelaunch on the stored choice decides whether the whole row shows, including the
    // Relaunch Now button.
    relaunchRow_->setVisible(languages.needsRelaunch(languages.stored()));
    const Screen::Kind shown = model.screen().kind;
    // The note shows on the report or scanning screen, and also when a last report is kept while
    // another screen is showing.
    resultLost_->setVisible(shown == Screen::Kind::report || shown == Screen::Kind::scanning ||
                            model.lastReport() != nullptr);
}

void SettingsWindow::showSizes() {
    const Settings& settings = delegate_.model().settings();
    const SizeUnits units = SizeUnitsInfo::stored(settings);
    // A missing value reads as 0, which is formatted as zero in the chosen units.
    const int64_t moved = settings.value(SettingsKeys::key(SettingsKeys::movedToTrashBytes)).toLongLong();
    movedToTrash_->setText(SizeFormat{units}.format(moved));
    // Blocks the picker's signals while it is synced, so setting the index does not call
    // setSizeUnits again and start a loop through sizeUnitsChanged.
    const QSignalBlocker quiet(sizes_);
    sizes_->setCurrentIndex(sizes_->findData(static_cast<int>(units)));
}

void SettingsWindow::showHelper() {
    switch (delegate_.model().helper().state()) {
    // Each of the four states sets its own text, and the switch has no default.
    case HelperClient::State::enabled:
        helperState_->setText(tr("Turned on"));
        break;
    case HelperClient::State::notRegistered:
    case HelperClient::State::requiresApproval:
        helperState_->setText(tr("Turned off"));
        break;
    case HelperClient::State::unavailable:
        helperState_->setText(tr("Not available in this copy of Hollowmere"));
        break;
    }
    const HelperClient::State state = delegate_.model().helper().state();
    // requiresApproval counts as off and offers Turn On. For unavailable both buttons are hidden
    // and only the text remains.
    turnOn_->setVisible(state == HelperClient::State::notRegistered || state == HelperClient::State::requiresApproval);
    turnOff_->setVisible(state == HelperClient::State::enabled);
}

void SettingsWindow::relaunch() {
    // The same question as any quit; a refused quit leaves the app running, flag cleared.
    Termination::requestRelaunch([this] {
        if (delegate_.shouldTerminate(this)) QCoreApplication::quit();
    });
}

void SettingsWindow::changeEvent(QEvent* event) {
    // The freed space grows while the window stays open: read it again when it comes forward.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) showSizes();
    // The base handling runs after the refresh, for every event type.
    QWidget::changeEvent(event);
}

} // namespace hollowmere
