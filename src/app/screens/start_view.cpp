/*
 * Builds the start screen as a scrolled, centred column: a header, a Full Disk Access banner, a
 * last-result card, a Disks section and a Folders card. The constructor builds the widgets once,
 * then connects model signals so that showVolumes and showLastResult tear down and rebuild their
 * cards whenever the volumes or the last report change. The banner's visibility follows
 * FullDiskAccess::app(). User actions reach AppCommands (choosing a folder) or AppModel (scans,
 * forgetting, showing) through lambdas that capture this. dragEnterEvent accepts any URL drag and
 * sets dropTargeted_, which paintEvent turns into a dashed outline; dropEvent opens a scan file if
 * one is dropped, and otherwise scans the folder that folderToScan picks.
 */
#include "screens/start_view.h"

#include "model/app_model.h"
#include "model/app_trace.h"
#include "model/size_format.h"
#include "model/task_launcher.h"
#include "screens/app_commands.h"
#include "screens/app_delegate.h"
#include "screens/metrics.h"
#include "screens/push_button.h"
#include "screens/reveal_items.h"
#include "screens/symbols.h"
#include "screens/theme.h"
#include "screens/typography.h"
#include "screens/vellicor_card.h"
#include "screens/volume_card.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace hollowmere {

namespace {

constexpr int contentWidth = 760; // the widest the column of cards grows
// Side, in points, of the square pixmap used for the header's mark.
constexpr int markSide = 34;
// Cap on the width of the busy bar beside the Disks heading.
constexpr int listingWidth = 60;

// A failed eject is ignored: the volume list refreshes by itself when the volume goes.
QCoro::Task<> ejectVolume(Ejector* ejector, QString mountPoint) {
    // eject yields a message only on failure, and that message is only logged.
    const std::optional<QString> failure = co_await ejector->eject(mountPoint);
    if (failure) qCDebug(appTrace).noquote() << "eject failed:" << *failure;
}

// The label has no parent until the caller adds it to a layout; its font is the headline style
// derived from the label's default font.
QLabel* headline(const QString& text) {
    auto* label = new QLabel(text);
    label->setFont(Typography::font(Typography::Style::headline, label->font()));
    return label;
}

// Description text under a headline, wrapped and in the palette's placeholder colour.
QLabel* secondary(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// The layout's margins are zeroed so the content adds no inset of its own inside the VellicorCard.
QWidget* card(QLayout* content) {
    auto* inner = new QWidget;
    content->setContentsMargins(Metrics::noMargins);
    inner->setLayout(content);
    return new VellicorCard(inner);
}

// A symbol in the accent colour, `size` points high, in a large symbol's frame.
QLabel* symbol(const char* name, int size, qreal pixelRatio) {
    auto* label = new QLabel;
    // The accent colour is read from the application palette once, at build time, so unlike
    // Symbols::icon this pixmap does not follow a later palette switch.
    label->setPixmap(Symbols::tinted(name, Metrics::square(size),
                                     Theme::color(VellicorTheme::accent, QApplication::palette()), pixelRatio));
    // The symbol is `size` square, but the label is the fixed large-symbol frame with the symbol
    // centred, so symbols of different sizes line up.
    label->setFixedSize(Metrics::square(Metrics::largeSymbol));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// Order matters: lastResult_, listing_ and volumes_ must exist before the model signals are
// connected and before showVolumes and showLastResult run at the end.
StartView::StartView(AppDelegate& delegate, AppCommands& commands, QWidget* parent)
    : ScreenPage(parent)
    , delegate_(delegate)
    , model_(delegate.model())
    , commands_(commands) {
    setObjectName(QStringLiteral("startView"));
    setAcceptDrops(true);
    // The toolbar's folder action, returned by toolbarActions; the view is its parent.
    scanFolder_ = new QAction(Symbols::icon("folder"), tr("Scan Folder…"), this);
    scanFolder_->setToolTip(tr("Choose a folder to scan"));
    connect(scanFolder_, &QAction::triggered, this, [this] { commands_.scanFolder(); });

    QVBoxLayout* stack = buildPage();
    stack->addLayout(buildHeader());
    accessBanner_ = buildAccessBanner();
    stack->addWidget(accessBanner_);
    // An empty holder whose one child card showLastResult replaces; it keeps that card's place
    // between the banner and the disks.
    lastResult_ = new QWidget;
    lastResult_->setLayout(new QVBoxLayout);
    lastResult_->layout()->setContentsMargins(Metrics::noMargins);
    stack->addWidget(lastResult_);
    buildDisks(stack);
    buildFolders(stack);
    stack->addStretch();

    // Both a new list and the loaded flag rebuild the whole Disks section, because the flag also
    // drives the busy bar there.
    connect(&model_, &AppModel::volumesChanged, this, &StartView::showVolumes);
    connect(&model_, &AppModel::volumesLoadedChanged, this, &StartView::showVolumes);
    connect(&model_, &AppModel::lastReportChanged, this, &StartView::showLastResult);
    // The banner shows exactly while the app lacks Full Disk Access; it is set once now and again
    // on each change.
    connect(&model_.fullDiskAccess(), &FullDiskAccess::appChanged, this,
            [this] { accessBanner_->setVisible(!model_.fullDiskAccess().app()); });
    accessBanner_->setVisible(!model_.fullDiskAccess().app());
    // Fill both sections from the model's current state instead of waiting for the first signal.
    showVolumes();
    showLastResult();
}

// The scrolled, centred column the view's content goes in.
QVBoxLayout* StartView::buildPage() {
    // The outer layout has no margins, so the scroll area fills the view edge to edge.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(Metrics::noMargins);
    auto* scroll = new QScrollArea;
    // Lets the page follow the viewport's width, so the centring layout has room to centre the
    // content.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* page = new QWidget;
    auto* centring = new QHBoxLayout(page);
    auto* content = new QWidget;
    // The content is capped at contentWidth; the horizontal layout around it centres it when the
    // window is wider.
    content->setMaximumWidth(contentWidth);
    centring->addWidget(content);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(Metrics::around(Metrics::pagePadding));
    stack->setSpacing(Metrics::sectionGap);
    scroll->setWidget(page);
    // The view paints the canvas (and the drop outline) under the scrolled content.
    scroll->viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);
    return stack;
}

// The mark, the question and how to answer it.
QHBoxLayout* StartView::buildHeader() {
    auto* header = new QHBoxLayout;
    header->setSpacing(Metrics::headerGap);
    auto* mark = new QLabel;
    mark->setPixmap(Symbols::tinted("HollowmereMark", Metrics::square(markSide),
                                    Theme::color(VellicorTheme::accent, palette()), devicePixelRatioF()));
    header->addWidget(mark);
    auto* headerText = new QVBoxLayout;
    headerText->setSpacing(Metrics::titleGap);
    auto* question = new QLabel(tr("What takes up space?"));
    question->setFont(Typography::semibold(Typography::font(Typography::Style::title2, question->font())));
    headerText->addWidget(question);
    headerText->addWidget(secondary(tr("Scan a disk or a folder, then move what you don't need to the Trash. Drop a "
                                       "folder anywhere in this window to scan it.")));
    // Stretch 1 gives the text all remaining width, so the mark keeps its natural size.
    header->addLayout(headerText, 1);
    return header;
}

QWidget* StartView::buildAccessBanner() {
    // Shown while the app lacks Full Disk Access: never on Linux (FullDiskAccess says why).
    auto* bannerRow = new QHBoxLayout;
    bannerRow->setSpacing(Metrics::headerGap);
    bannerRow->addWidget(symbol("lock.shield", 22, devicePixelRatioF()), 0, Qt::AlignTop);
    auto* bannerText = new QVBoxLayout;
    bannerText->addWidget(headline(tr("Hollowmere can't see every folder")));
    bannerText->addWidget(secondary(tr("Allow Full Disk Access to scan the whole startup disk. Hollowmere only reads "
                                       "names and sizes, never what's inside your files. If you just allowed it, "
                                       "quit and reopen Hollowmere.")));
    bannerRow->addLayout(bannerText, 1);
    auto* access = new QPushButton(tr("Open System Settings"));
    // The click goes straight to AppModel::giveHelperAccess; the constructor's appChanged
    // connection hides the banner once access is granted.
    connect(access, &QPushButton::clicked, this, [this] { model_.giveHelperAccess(); });
    bannerRow->addWidget(access);
    QWidget* banner = card(bannerRow);
    banner->setObjectName(QStringLiteral("fullDiskAccessBanner"));
    return banner;
}

// The "Disks" heading with the listing's progress, and the disks' cards under it.
void StartView::buildDisks(QVBoxLayout* stack) {
    auto* disksRow = new QHBoxLayout;
    auto* disks = headline(tr("Disks"));
    // The top margin of itemGap sets the heading further apart from the section above than the
    // stack's spacing alone does.
    disks->setContentsMargins(Metrics::above(Metrics::itemGap));
    disksRow->addWidget(disks);
    listing_ = new QProgressBar;
    listing_->setObjectName(QStringLiteral("volumesLoading"));
    // A 0..0 range makes QProgressBar show a busy indicator instead of a percentage; showVolumes
    // hides it once the volumes are loaded.
    listing_->setRange(0, 0);
    listing_->setMaximumWidth(listingWidth);
    listing_->setTextVisible(false);
    disksRow->addWidget(listing_);
    disksRow->addStretch();
    stack->addLayout(disksRow);
    // Holds one VolumeCard per volume; showVolumes empties and refills it.
    volumes_ = new QVBoxLayout;
    volumes_->setSpacing(Metrics::sectionGap);
    stack->addLayout(volumes_);
}

// The "Folders" heading and the card that scans a chosen folder.
void StartView::buildFolders(QVBoxLayout* stack) {
    auto* folders = headline(tr("Folders"));
    folders->setContentsMargins(Metrics::above(Metrics::itemGap));
    stack->addWidget(folders);
    auto* folderRow = new QHBoxLayout;
    folderRow->setSpacing(Metrics::cardGap);
    folderRow->addWidget(symbol("folder", 30, devicePixelRatioF()));
    auto* folderText = new QVBoxLayout;
    folderText->setSpacing(Metrics::noteGap);
    folderText->addWidget(headline(tr("A Folder")));
    folderText->addWidget(secondary(tr("Your home folder, a project, Downloads: any folder, or drop one here.")));
    folderRow->addLayout(folderText, 1);
    folderRow->addSpacing(Metrics::groupGap);
    folderRow->addWidget(buildChooseFolder());
    stack->addWidget(card(folderRow));
}

// "Scan Folder…", with the administrator's scan in its menu.
QToolButton* StartView::buildChooseFolder() {
    // A click on the button itself scans a folder at once; MenuButtonPopup puts the menu on a
    // separate arrow, which is why the plain scan is repeated there beside the administrator one.
    auto* chooseFolder = new QToolButton;
    chooseFolder->setObjectName(QStringLiteral("scanFolderButton"));
    chooseFolder->setText(tr("Scan Folder…"));
    connect(chooseFolder, &QToolButton::clicked, this, [this] { commands_.scanFolder(); });
    auto* folderMenu = new QMenu(chooseFolder);
    folderMenu->addAction(tr("Scan Folder…"), this, [this] { commands_.scanFolder(); });
    folderMenu->addAction(Symbols::icon("lock.open"), tr("Scan Folder as Administrator…"), this, [this] {
        // Here the folder is chosen first and scanned separately; an empty path starts no scan.
        const QString folder = commands_.chooseFolder(this);
        if (!folder.isEmpty()) model_.scanAsAdministrator(ScanTarget::from(QUrl::fromLocalFile(folder)));
    });
    chooseFolder->setMenu(folderMenu);
    chooseFolder->setPopupMode(QToolButton::MenuButtonPopup);
    return chooseFolder;
}

// The units are read from the stored settings on each call, so cards built later pick up a changed
// unit choice.
SizeFormat StartView::sizeFormat() const {
    return {SizeUnitsInfo::stored(model_.settings())};
}

QString StartView::title() const {
    return tr("Disks");
}

QString StartView::subtitle() const {
    return tr("Choose a disk or a folder");
}

QList<QAction*> StartView::toolbarActions() const {
    return {scanFolder_};
}

void StartView::showLastResult() {
    // The previous card goes first; the holder's direct child widgets are only the cards this
    // method adds.
    qDeleteAll(lastResult_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    ReportModel* report = model_.lastReport();
    // With no report the holder is hidden, so it leaves no gap in the stack.
    lastResult_->setVisible(report != nullptr);
    if (!report) return;
    const SizeFormat size = sizeFormat();
    auto* row = new QHBoxLayout;
    row->setSpacing(Metrics::cardGap);
    row->addWidget(symbol("chart.pie", 26, devicePixelRatioF()));
    auto* text = new QVBoxLayout;
    text->setSpacing(Metrics::noteGap);
    text->addWidget(headline(tr("Last Result")));
    text->addWidget(secondary(
        QStringLiteral("“%1”, %2").arg(report->target().name, size.format(report->storage().size(FileTree::root())))));
    row->addLayout(text, 1);
    row->addSpacing(Metrics::groupGap);
    QPushButton* forget =
        pushButton(tr("Forget"), QStringLiteral("forgetLastResult"), this, [this] { model_.forgetLastResult(); });
    QPushButton* show = pushButton(tr("Show Result"), QStringLiteral("showLastResult"), this, [this] {
        // Checked at click time rather than when the card was built: the button does nothing if
        // the model no longer shows last results or the report is gone.
        if (model_.showsLastResult() && model_.lastReport()) model_.setScreen(Screen::showing(model_.lastReport()));
    });
    row->addWidget(forget);
    row->addWidget(show);
    QWidget* frame = card(row);
    frame->setObjectName(QStringLiteral("lastResultCard"));
    lastResult_->layout()->addWidget(frame);
}

void StartView::showVolumes() {
    // The busy bar is visible only while the list is still loading.
    listing_->setVisible(!model_.volumesLoaded());
    // takeAt(0) until it returns null removes every item; the widget and then the layout item are
    // each deleted, since taking an item leaves both with the caller.
    while (QLayoutItem* item = volumes_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Fetched once and shared by every card in this pass.
    const QString administratorTitle = model_.administratorScanTitle(false);
    for (const Volume& volume : model_.volumes()) {
        // Each card's target carries the volume's URL as a local file, its name, and the whole
        // Volume record.
        ScanTarget target{QUrl::fromLocalFile(QString::fromStdString(volume.url)), QString::fromStdString(volume.name),
                          volume};
        VolumeCard::Actions actions;
        // The lambdas capture the target and URL by value, so they stay valid after the loop ends
        // and after the model's list changes.
        actions.scan = [this, target] { model_.scan(target); };
        actions.scanAsAdministrator = [this, target] { model_.scanAsAdministrator(target); };
        actions.reveal = [this, url = volume.url] { revealItems(delegate_.fileManager(), {url}, window()); };
        actions.eject = [this, url = volume.url] {
            // The card stays until the model's volume list changes; this lambda only starts the
            // eject.
            launchTask(ejectVolume(&delegate_.ejector(), QString::fromStdString(url)), "eject");
        };
        volumes_->addWidget(new VolumeCard(volume, administratorTitle, std::move(actions), sizeFormat()));
    }
}

// Two passes, so a directory anywhere in the list wins over earlier plain files. For example,
// [/a/notes.txt, /b/photos] gives /b/photos, while [/a/notes.txt] alone gives /a. Non-local URLs
// are skipped in both passes, so a list with no local URL gives an empty URL.
QUrl StartView::folderToScan(const QList<QUrl>& urls) {
    for (const QUrl& url : urls)
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir()) return url;
    for (const QUrl& url : urls)
        if (url.isLocalFile()) return QUrl::fromLocalFile(QFileInfo(url.toLocalFile()).absolutePath());
    return {};
}

void StartView::setDropTargeted(bool targeted) {
    // Skips the repaint when the state does not change.
    if (targeted == dropTargeted_) return;
    dropTargeted_ = targeted;
    update();
}

void StartView::dragEnterEvent(QDragEnterEvent* event) {
    // Any URL drag is accepted here; whether it can be scanned is decided only on drop, where
    // dropEvent may still ignore it.
    if (!event->mimeData()->hasUrls()) return;
    event->acceptProposedAction();
    setDropTargeted(true);
}

void StartView::dragLeaveEvent(QDragLeaveEvent*) {
    setDropTargeted(false);
}

void StartView::dropEvent(QDropEvent* event) {
    setDropTargeted(false);
    // A scan file among the URLs takes priority: the first one is opened, and the rest of the drop
    // is ignored.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (!AppModel::isScanFile(url)) continue;
        model_.openScan(url.toLocalFile());
        event->acceptProposedAction();
        return;
    }
    const QUrl folder = folderToScan(event->mimeData()->urls());
    // With nothing local to scan, ignoring the event tells the source that the drop was refused.
    if (folder.isEmpty()) {
        event->ignore();
        return;
    }
    model_.scan(ScanTarget::from(folder));
    event->acceptProposedAction();
}

void StartView::paintEvent(QPaintEvent* event) {
    ScreenPage::paintEvent(event);
    QPainter painter(this);
    // The screen lies on the theme's canvas, read at each paint so it follows light and dark.
    painter.fillRect(rect(), Theme::color(VellicorTheme::canvas, palette()));
    if (!dropTargeted_) return;
    // Drawn under the content, which is a child but transparent around the cards: a frameless
    // overlay would hide the cards' clicks, so the outline goes on the view's own surface.
    painter.setRenderHint(QPainter::Antialiasing);
    // A Highlight pen 3 wide; dash lengths are in pen widths, so 10/3 and 6/3 give dashes of 10
    // and gaps of 6 pixels.
    QPen pen(palette().color(QPalette::Highlight), 3);
    pen.setDashPattern({10.0 / 3, 6.0 / 3});
    painter.setPen(pen);
    // The outline is inset 10 pixels from each edge with corner radii of 14, so it sits wholly
    // inside the view.
    painter.drawRoundedRect(QRectF(rect()).adjusted(10, 10, -10, -10), 14, 14);
}

} // namespace hollowmere
