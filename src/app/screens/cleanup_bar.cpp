/*
 * Builds the cleanup strip: a symbol, a stacked middle that holds the notice page, the chip row
 * and the hint, then the totals and two buttons, and wires it all to the report. Every show method
 * reads the report afresh, and watchReport maps each report signal to the show methods it affects.
 * The constructor runs them once in the order chips, notice, state, confirmation, because
 * showState picks the middle page from whether a notice view exists and whether the tray is
 * filled. The only state kept here is the drag-hover flag, which tints the symbol and the
 * background. The trash confirmation is a window-modal box that exists only while the report asks
 * the question.
 */
#include "screens/cleanup_bar.h"

#include "model/app_trace.h"
#include "model/cleanup_item.h"
#include "model/report_model.h"
#include "model/task_launcher.h"
#include "screens/cleanup_chip.h"
#include "screens/metrics.h"
#include "screens/notice_view.h"
#include "screens/push_button.h"
#include "screens/symbols.h"
#include "screens/theme.h"
#include "screens/typography.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace hollowmere {

namespace {

constexpr int closeInset = 4; // the notice's close symbol a little smaller than the tray's
// Side of the square trash pixmap shown in the confirmation box.
constexpr int alertSymbolSide = 48;

constexpr int symbolWidth = 28; // the tray's symbol, whichever is shown

// The chips' scroll area: no scroll bars, a vertical wheel scrolls sideways.
class ChipScrollArea : public QScrollArea {
public:
    ChipScrollArea() {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        viewport()->setAutoFillBackground(false);
    }

protected:
    void wheelEvent(QWheelEvent* event) override {
        const QPoint delta = event->angleDelta();
        QScrollBar* bar = horizontalScrollBar();
        // The horizontal delta is used when there is one, else the vertical; halved and
        // subtracted, so one notch down (y = -120) moves the row 60 to the right.
        bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()) / 2);
        event->accept();
    }
};

// The screen's prominent action: the accent colour with the text colour that goes on it.
void paintProminent(QPushButton& button, const QPalette& base) {
    QPalette palette = button.palette();
    const QColor onAccent = Theme::color(VellicorTheme::onAccent, base);
    // Both the active and inactive groups get the accent, so the button keeps it when the window
    // loses focus.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Button, Theme::color(VellicorTheme::accent, base));
        palette.setColor(group, QPalette::ButtonText, onAccent);
    }
    button.setPalette(palette);
    const QSize side = button.iconSize();
    QIcon icon(Symbols::tinted("trash", side, onAccent, 2.0));
    // A second pixmap for the Disabled mode, tinted with the tertiary text colour, is drawn while
    // the button is disabled.
    icon.addPixmap(Symbols::tinted("trash", side, Theme::tertiaryText(base), 2.0), QIcon::Disabled);
    button.setIcon(icon);
}

} // namespace

CleanupBar::CleanupBar(ReportModel& report, SizeFormat size, FileManager& fileManager, QWidget* parent)
    : QWidget(parent)
    , report_(report)
    , size_(size)
    , fileManager_(fileManager) {
    setObjectName(QStringLiteral("cleanupBar"));
    setAccessibleName(tr("Cleanup"));
    setFixedHeight(barHeight);
    // Drops are accepted in general; dragEnterEvent still refuses data that holds no cleanup
    // items.
    setAcceptDrops(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Metrics::horizontal(Metrics::paneInset));
    row->setSpacing(Metrics::relatedGap);

    symbol_ = new QLabel;
    symbol_->setObjectName(QStringLiteral("traySymbol"));
    symbol_->setFixedWidth(symbolWidth);
    symbol_->setAlignment(Qt::AlignCenter);
    row->addWidget(symbol_);

    middle_ = new QStackedWidget;
    middle_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Pages are switched by pointer in showState, so this order only decides which page shows
    // before the first showState call.
    middle_->addWidget(buildNoticePage());
    middle_->addWidget(buildChips());
    middle_->addWidget(buildHint());
    row->addWidget(middle_, 1);
    row->addWidget(buildTotals());
    buildButtons(row);

    watchReport();
    // Chips and notice come first because showState reads both; showConfirmation last reopens a
    // question the report still has open, since the destructor leaves it open for the next bar.
    showChips();
    showNotice();
    showState();
    showConfirmation();
}

// The notice, Undo after a move, and the close button.
QWidget* CleanupBar::buildNoticePage() {
    noticePage_ = new QWidget;
    noticeRow_ = new QHBoxLayout(noticePage_);
    noticeRow_->setContentsMargins(Metrics::noMargins);
    noticeRow_->setSpacing(Metrics::relatedGap);
    // Undo's visibility is set in showNotice and its enabled state in showState.
    undo_ = pushButton(tr("Undo"), QStringLiteral("undoButton"), this, [this] { report_.undo(); });
    noticeRow_->addWidget(undo_);
    close_ = new QToolButton;
    close_->setObjectName(QStringLiteral("closeNotice"));
    close_->setAutoRaise(true);
    close_->setToolTip(tr("Close"));
    close_->setAccessibleName(tr("Close"));
    // Clearing the report's notice emits noticeChanged, which drops the view and switches the
    // page.
    connect(close_, &QToolButton::clicked, this, [this] { report_.setNotice(std::nullopt); });
    noticeRow_->addWidget(close_);
    // The trailing stretch keeps the notice, Undo and close packed at the left.
    noticeRow_->addStretch(1);
    return noticePage_;
}

// The chips, in tray order.
QWidget* CleanupBar::buildChips() {
    chipScroll_ = new ChipScrollArea;
    chipScroll_->setObjectName(QStringLiteral("cleanupChips"));
    chipRow_ = new QWidget;
    chipRow_->setAutoFillBackground(false);
    auto* chips = new QHBoxLayout(chipRow_);
    chips->setContentsMargins(Metrics::vertical(Metrics::noteGap));
    chips->setSpacing(Metrics::itemGap);
    // The stretch goes in first; showChips inserts each chip before it, so the chips line up from
    // the left.
    chips->addStretch(1);
    chipScroll_->setWidget(chipRow_);
    // setWidget fills the row with the window colour; the bar's own shows through instead.
    chipRow_->setAutoFillBackground(false);
    return chipScroll_;
}

// How to fill the tray.
QWidget* CleanupBar::buildHint() {
    hint_ = new QWidget;
    hint_->setObjectName(QStringLiteral("cleanupHint"));
    auto* hintColumn = new QVBoxLayout(hint_);
    hintColumn->setContentsMargins(Metrics::noMargins);
    hintColumn->setSpacing(Metrics::lineGap);
    hintColumn->addStretch(1);
    auto* drag = new QLabel(tr("Drag files and folders here to clean them up"));
    drag->setObjectName(QStringLiteral("hintDrag"));
    drag->setFont(Typography::font(Typography::Style::callout, font()));
    hintColumn->addWidget(drag);
    // The shortcut is spelled in the platform's native form for the hint.
    const QString shortcut =
        QKeySequence(QKeyCombination(Qt::CTRL, Qt::Key_Backspace)).toString(QKeySequence::NativeText);
    auto* menu = new QLabel(tr("Or choose Add to Cleanup in an item's menu (%1).").arg(shortcut));
    menu->setObjectName(QStringLiteral("hintMenu"));
    menu->setFont(Typography::font(Typography::Style::caption, font()));
    menu->setForegroundRole(QPalette::PlaceholderText);
    hintColumn->addWidget(menu);
    hintColumn->addStretch(1);
    return hint_;
}

// The tray's total over its count.
QWidget* CleanupBar::buildTotals() {
    totals_ = new QWidget;
    auto* totals = new QVBoxLayout(totals_);
    totals->setContentsMargins(Metrics::noMargins);
    totals->setSpacing(Metrics::hairline);
    totals->addStretch(1);
    total_ = new QLabel;
    total_->setObjectName(QStringLiteral("trayTotal"));
    total_->setFont(Typography::font(Typography::Style::headline, font()));
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totals->addWidget(total_);
    count_ = new QLabel;
    count_->setObjectName(QStringLiteral("trayCount"));
    count_->setFont(Typography::font(Typography::Style::caption, font()));
    count_->setForegroundRole(QPalette::PlaceholderText);
    count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totals->addWidget(count_);
    totals->addStretch(1);
    return totals_;
}

// "Remove All", and "Move to Trash…" in the accent colour.
void CleanupBar::buildButtons(QHBoxLayout* row) {
    removeAll_ =
        pushButton(tr("Remove All"), QStringLiteral("removeAll"), this, [this] { report_.removeAllFromCleanup(); });
    row->addWidget(removeAll_);
    moveToTrash_ = pushButton(tr("Move to Trash…"), QStringLiteral("moveToTrash"), this, [this] {
        // Only asks the report to open the question; the box itself appears through
        // isConfirmingTrashChanged and showConfirmation.
        if (report_.canMoveCleanupToTrash()) report_.setIsConfirmingTrash(true);
    });
    moveToTrash_->setDefault(true);
    row->addWidget(moveToTrash_);
    // The accent is painted here once and again in changeEvent when the palette changes.
    paintProminent(*moveToTrash_, palette());
}

void CleanupBar::watchReport() {
    connect(&report_, &ReportModel::cleanupChanged, this, [this] {
        showChips();
        showState();
    });
    // A revision only rebuilds the chips, because each chip reads its name, icon and size once,
    // when it is built.
    connect(&report_, &ReportModel::revisionChanged, this, &CleanupBar::showChips);
    connect(&report_, &ReportModel::noticeChanged, this, [this] {
        showNotice();
        showState();
    });
    // Pending file work and rescans only change what showState enables.
    for (auto signal : {&ReportModel::pendingFileWorkChanged, &ReportModel::isRescanningChanged})
        connect(&report_, signal, this, &CleanupBar::showState);
    connect(&report_, &ReportModel::isConfirmingTrashChanged, this, &CleanupBar::showConfirmation);
    connect(&report_, &ReportModel::trashOwnersChanged, this, [this] {
        // Refreshes the text of an open box; with no box open there is nothing to update.
        if (confirmation_) confirmation_->setInformativeText(report_.confirmationText());
    });
}

CleanupBar::~CleanupBar() {
    // The confirmation belongs to the bar; the question stays open in the model for the next view.
    if (confirmation_) confirmation_->disconnect(this);
}

std::string_view CleanupBar::symbol() const {
    // The outline symbol for an empty tray, the filled one otherwise.
    return report_.cleanup().empty() ? "trash" : "trash.fill";
}

QList<CleanupChip*> CleanupBar::chips() const {
    return chips_;
}

// Old chips and notices go later: the click that changed the tray may come from one of them.
void CleanupBar::showChips() {
    // The layout is the QHBoxLayout that buildChips gave the row.
    auto* layout = static_cast<QHBoxLayout*>(chipRow_->layout());
    for (CleanupChip* chip : chips_) {
        layout->removeWidget(chip);
        // Hidden at once so the old chip vanishes now, even though deleteLater keeps the object
        // alive until control returns to the event loop.
        chip->hide();
        chip->deleteLater();
    }
    chips_.clear();
    for (const NodeID node : report_.cleanup()) {
        chips_.push_back(new CleanupChip(report_, node, size_, fileManager_, chipRow_));
        // Insert at the chip's own index, e.g. the third chip at 2, which always lands just before
        // the trailing stretch.
        layout->insertWidget(static_cast<int>(chips_.size()) - 1, chips_.back());
    }
}

void CleanupBar::showNotice() {
    if (notice_) {
        notice_->hide();
        // Deleted later for the same reason as the chips: the close click may come from inside the
        // old view.
        notice_->deleteLater();
    }
    notice_ = nullptr;
    const std::optional<Notice>& notice = report_.notice();
    if (!notice) return;
    // A fresh view for each notice, not an update of the old one.
    notice_ = new NoticeView(*notice, size_);
    // Up to its maximum width before the stretch after the buttons takes the rest.
    noticeRow_->insertWidget(0, notice_, 10, Qt::AlignVCenter);
    // Undo shows only after a Trashed notice.
    undo_->setVisible(std::holds_alternative<Notice::Trashed>(notice->value));
}

void CleanupBar::showState() {
    const bool filled = !report_.cleanup().empty();
    // A notice wins over the chips and the chips over the hint; a filled tray with a notice shows
    // the notice.
    middle_->setCurrentWidget(notice_ ? noticePage_ : filled ? static_cast<QWidget*>(chipScroll_) : hint_);
    totals_->setVisible(filled);
    removeAll_->setVisible(filled);
    moveToTrash_->setVisible(filled);
    total_->setText(size_.format(report_.cleanupBytes()));
    count_->setText(CountPhrase::items(static_cast<int64_t>(report_.cleanup().size())));
    moveToTrash_->setEnabled(report_.canMoveCleanupToTrash());
    // Undo is enabled only when no file work is pending and no rescan is running.
    undo_->setEnabled(report_.pendingFileWork() <= 0 && !report_.isRescanning());
    showSymbol();
}

void CleanupBar::showSymbol() {
    const QFont title3 = Typography::font(Typography::Style::title3, font());
    // Symbols are sized to the title3 line height, so they follow the font.
    const int side = QFontMetrics(title3).height();
    const QColor tint = targeted_ ? Theme::color(VellicorTheme::accent, palette()) : Theme::secondaryText(palette());
    // Drawn at no less than twice the size, so the pixmap stays sharp on a 1x screen as well as a
    // denser one.
    const qreal ratio = std::max(2.0, devicePixelRatioF());
    symbol_->setPixmap(Symbols::tinted(symbol(), QSize(side, side), tint, ratio));
    const QSize closeSize = Metrics::square(side - closeInset);
    close_->setIconSize(closeSize);
    const QColor closeTint =
        Theme::over(Theme::secondaryText(palette()), Theme::color(VellicorTheme::surface, palette()));
    close_->setIcon(QIcon(Symbols::tinted("xmark.circle.fill", closeSize, closeTint, ratio)));
}

void CleanupBar::showConfirmation() {
    if (!report_.isConfirmingTrash()) {
        // Closing fires finished, whose handler clears the pointer.
        if (confirmation_) confirmation_->close();
        return;
    }
    // A box already open is kept, so repeated signals never stack a second one.
    if (confirmation_) return;
    const QString title = report_.confirmationTitle();
    auto* box = new QMessageBox(QMessageBox::NoIcon, title, title, QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("trashConfirmation"));
    box->setIconPixmap(Symbols::icon("trash.fill").pixmap(Metrics::square(alertSymbolSide)));
    box->setInformativeText(report_.confirmationText());
    QPushButton* move = box->addButton(tr("Move to Trash"), QMessageBox::AcceptRole);
    move->setObjectName(QStringLiteral("confirmMove"));
    QPushButton* cancel = box->addButton(tr("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelMove"));
    box->setDefaultButton(move);
    box->setEscapeButton(cancel);
    // Deleted when closed; confirmation_ is a QPointer and reads null after that.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    connect(box, &QDialog::finished, this, [this, box, move] {
        const bool confirmed = box->clickedButton() == move;
        // Cleared before the report calls, which can emit isConfirmingTrashChanged and re-enter
        // showConfirmation; with the pointer already null, that call does not touch this closing
        // box.
        confirmation_ = nullptr;
        if (confirmed)
            // Checks again that a move is still possible, and ends the question.
            launchTask(report_.confirmMoveToTrash(), "move to Trash");
        else
            report_.setIsConfirmingTrash(false);
    });
    confirmation_ = box;
    // open, not exec: it returns at once and blocks only this window.
    box->open();
}

void CleanupBar::setTargeted(bool targeted) {
    // An unchanged flag does nothing, so repeated drag events don't redraw.
    if (targeted_ == targeted) return;
    targeted_ = targeted;
    showSymbol();
    update();
}

void CleanupBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor fill = Theme::color(VellicorTheme::surface, palette());
    if (targeted_) {
        fill = Theme::color(VellicorTheme::accent, palette());
        fill.setAlphaF(0.14f);
        // The opaque surface goes down first and the 14% accent over it, so the tint does not
        // blend with whatever lies behind the bar.
        painter.fillRect(rect(), Theme::color(VellicorTheme::surface, palette()));
    }
    painter.fillRect(rect(), fill);
    // A one-pixel line along the top edge, at 35% of the text colour with increased contrast and
    // 10% otherwise.
    painter.fillRect(QRect(0, 0, width(), 1), Theme::primary(palette(), Theme::increasedContrast() ? 0.35 : 0.1));
}

void CleanupBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Colours are baked into the button's palette and the symbol pixmaps, so both are rebuilt when
    // the palette changes.
    if (event->type() == QEvent::PaletteChange) {
        paintProminent(*moveToTrash_, palette());
        showSymbol();
    }
}

void CleanupBar::dragEnterEvent(QDragEnterEvent* event) {
    // Data without cleanup items is ignored, so the bar neither highlights nor receives the drop.
    if (CleanupItem::fromMimeData(*event->mimeData()).empty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setTargeted(true);
}

void CleanupBar::dragMoveEvent(QDragMoveEvent* event) {
    event->acceptProposedAction();
}

void CleanupBar::dragLeaveEvent(QDragLeaveEvent*) {
    setTargeted(false);
}

void CleanupBar::dropEvent(QDropEvent* event) {
    setTargeted(false);
    const std::vector<CleanupItem> items = CleanupItem::fromMimeData(*event->mimeData());
    if (items.empty()) return;
    event->acceptProposedAction();
    qsizetype current = 0;
    for (const CleanupItem& item : items)
        if (item.generation == report_.treeGeneration()) ++current;
    report_.dropCleanupItems(items);
    qCDebug(appTrace).noquote() << "drop on tray:" << current << "items";
}

} // namespace hollowmere
