/*
 * Builds the snapshot sheet as one page widget that is thrown away and rebuilt whenever the list
 * reports a change, so every control follows the list's current state: its outcome, the delete in
 * progress and the user's permission. While the sheet is shown, a timer calls tick, which starts
 * at most one refresh at a time through launchTask and skips while a delete runs. A Delete… button
 * opens a window-modal warning, and only its destructive button starts the list's remove. Helpers
 * at the top make the rounded boxes, tinted symbols and wrapped, selectable labels that every part
 * shares.
 */
#include "screens/snapshots_sheet.h"

#include "model/snapshot_list.h"
#include "model/task_launcher.h"
#include "screens/metrics.h"
#include "screens/symbols.h"
#include "screens/theme.h"
#include "screens/typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSysInfo>
#include <QVBoxLayout>

namespace hollowmere {

namespace {

// Side of every tinted symbol on the sheet; busyWidth is the width of the bar in the row being
// deleted.
constexpr int symbolSide = 16;
constexpr int busyWidth = 48;

// Cap on the list's scroll area: shorter lists take just their own height, and longer ones scroll.
constexpr int listMaximumHeight = 300;

// A box laid on a rounded rectangle of the theme's canvas, or of the accent at 10% (outcomes).
class RoundedBox : public QWidget {
public:
    // accent picks the outcome look; false gives the canvas box used for the list and for the
    // system snapshot.
    explicit RoundedBox(bool accent, QWidget* parent = nullptr)
        : QWidget(parent)
        , accent_(accent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = Theme::color(accent_ ? VellicorTheme::accent : VellicorTheme::canvas, palette());
        // Only the accent is made translucent, at 10%; the canvas colour is painted at its own
        // opacity.
        if (accent_) fill.setAlphaF(0.1f);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(path, fill);
    }

private:
    bool accent_;
};

// Each symbol sits in a fixed-width column, top-aligned to meet a wrapped text's first line, and
// is drawn at the owner's device pixel ratio.
QLabel* symbol(std::string_view name, const QColor& tint, QWidget* owner) {
    auto* label = new QLabel;
    label->setFixedWidth(Metrics::rowSymbol);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setPixmap(Symbols::tinted(name, Metrics::square(symbolSide), tint, owner->devicePixelRatioF()));
    return label;
}

// Every text wraps and can be selected; secondary ones take their colour from the owner's palette,
// not the label's own.
QLabel* text(const QString& words, bool secondary, QWidget* owner, Typography::Style style = Typography::Style::body) {
    auto* label = new QLabel(words);
    label->setWordWrap(true);
    label->setFont(Typography::font(style));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (secondary) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Theme::secondaryText(owner->palette()));
        label->setPalette(palette);
    }
    return label;
}

// green marks a finished delete and orange a failed one, each with a lighter shade for dark
// themes.
QColor green(const QPalette& palette) {
    return Theme::isDark(palette) ? QColor(0x30, 0xd1, 0x58) : QColor(0x1e, 0x8e, 0x3e);
}

QColor orange(const QPalette& palette) {
    return Theme::isDark(palette) ? QColor(0xff, 0x9f, 0x0a) : QColor(0xc9, 0x6a, 0x00);
}

} // namespace

// Only builds the page here; the timer starts in showEvent, and every changed signal from the list
// rebuilds the whole page.
SnapshotsSheet::SnapshotsSheet(SnapshotList& snapshots, SizeFormat size, std::function<void()> done, QWidget* parent)
    : QDialog(parent)
    , snapshots_(&snapshots)
    , size_(size)
    , done_(std::move(done)) {
    setObjectName(QStringLiteral("snapshotsSheet"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("Snapshots of %1").arg(snapshots.volumeName()));
    setFixedWidth(sheetWidth);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(Metrics::noMargins);
    refresher_.setInterval(refreshInterval);
    connect(&refresher_, &QTimer::timeout, this, &SnapshotsSheet::tick);
    connect(&snapshots, &SnapshotList::changed, this, &SnapshotsSheet::build);
    build();
}

// Falls back to the snapshot's name when it has no date; otherwise it gives weekday, day and month
// name, and the time in the locale's short form.
QString SnapshotsSheet::confirmationTitle(const LocalSnapshot& snapshot) {
    const std::optional<QDateTime> when = snapshot.dateTime();
    if (!when) return tr("Delete the snapshot “%1”?").arg(snapshot.name);
    const QLocale locale;
    return tr("Delete the snapshot of %1 at %2?")
        .arg(locale.toString(when->date(), QStringLiteral("dddd d MMMM")),
             locale.toString(when->time(), QLocale::ShortFormat));
}

// The informative text under the title: two separately translated parts joined by a blank line.
QString SnapshotsSheet::confirmationText() {
    return tr("This can't be undone: snapper will no longer be able to bring files back to how they were at that "
              "moment. Backups kept elsewhere don't change.") +
           QStringLiteral("\n\n") + tr("How much space comes back is known only afterwards.");
}

// Refreshes at once on showing instead of waiting a first interval.
void SnapshotsSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    tick();
    refresher_.start();
}

void SnapshotsSheet::hideEvent(QHideEvent* event) {
    refresher_.stop();
    QDialog::hideEvent(event);
}

void SnapshotsSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
}

// Reloads the list unless a delete or the last reload still runs.
void SnapshotsSheet::tick() {
    // refreshing_ keeps one refresh in flight: a tick that comes while one runs does nothing, and
    // so does one during a delete or after the list is gone.
    if (!snapshots_ || snapshots_->deleting() || refreshing_) return;
    refreshing_ = true;
    // The coroutine takes guarded pointers, not this: the list is checked before refreshing and
    // the sheet after, since either may be destroyed in between.
    const QPointer<SnapshotsSheet> self(this);
    QPointer<SnapshotList> list = snapshots_;
    launchTask(
        [](QPointer<SnapshotList> list, QPointer<SnapshotsSheet> self) -> QCoro::Task<> {
            if (list) {
                QCoro::Task<> refreshed = list->refresh();
                co_await refreshed;
            }
            // The flag is cleared even when the list was already gone, as long as the sheet still
            // exists.
            if (self) self->refreshing_ = false;
        }(list, self),
        "snapshots sheet refresh");
}

// Reads only the labels of the current page, so a replaced page that still waits for deletion adds
// nothing.
QStringList SnapshotsSheet::texts() const {
    QStringList all;
    for (const QLabel* label : page_->findChildren<QLabel*>())
        if (!label->text().isEmpty()) all << label->text();
    return all;
}

// Order on the page: intro, the outcome if any, a count caption, the list, the system snapshot if
// any, then Done.
void SnapshotsSheet::build() {
    if (!snapshots_) return;
    const SnapshotList& list = *snapshots_;
    // Later, not now: the change may come from a click on one of the page's own buttons.
    if (page_) {
        page_->hide();
        page_->deleteLater();
    }
    page_ = new QWidget;
    layout()->addWidget(page_);
    auto* column = new QVBoxLayout(page_);
    column->setContentsMargins(Metrics::around(Metrics::sheetPadding));
    column->setSpacing(Metrics::groupGap);
    buildIntro(column, list);
    if (list.outcome()) column->addWidget(outcomeBox());
    column->addWidget(text(tr("snapper · %1").arg(list.snapshots().size()), true, this, Typography::Style::caption));
    column->addWidget(buildList(list));
    if (list.system()) {
        column->addWidget(text(tr("System"), true, this, Typography::Style::caption));
        column->addWidget(systemBox(*list.system()));
    }
    column->addLayout(buildDoneRow(list));
    // As tall as the wrapped texts need at the sheet's width.
    const int height = layout()->hasHeightForWidth() ? layout()->heightForWidth(sheetWidth) : sizeHint().height();
    // Fixing the height makes each rebuild resize the sheet to its new content.
    setFixedHeight(height);
}

// The title, why the list may be missing, what snapshots are, and who may delete them.
void SnapshotsSheet::buildIntro(QVBoxLayout* column, const SnapshotList& list) {
    auto* title = text(tr("Snapshots of %1").arg(list.volumeName()), false, this, Typography::Style::title3);
    title->setFont(Typography::semibold(title->font()));
    title->setObjectName(QStringLiteral("snapshotsTitle"));
    column->addWidget(title);
    if (list.listingRefusal()) {
        auto* refusal = text(*list.listingRefusal(), false, this);
        refusal->setObjectName(QStringLiteral("listingRefusal"));
        column->addWidget(refusal);
    }
    column->addWidget(text(tr("snapper takes them before and after changes to the system and on a timetable, and its "
                              "cleanup deletes older ones by itself. Each one can bring files back to how they were "
                              "at that moment, and keeps their space while they differ from today's."),
                           true, this));
    // Users who may not delete see this lock note, and their rows get no Delete… button.
    if (!list.canDelete()) {
        auto* lock = new QHBoxLayout;
        lock->setSpacing(Metrics::relatedGap);
        lock->addWidget(symbol("lock", Theme::secondaryText(palette()), this));
        auto* words = text(tr("Only an administrator can delete snapshots."), false, this);
        words->setObjectName(QStringLiteral("administratorsOnly"));
        lock->addWidget(words, 1);
        column->addLayout(lock);
    }
}

// The snapshots one per row on a rounded box, scrolled when they are many.
QScrollArea* SnapshotsSheet::buildList(const SnapshotList& list) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("snapshotList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // No margins or spacing in the box: rows pad themselves, and separators go between them.
    auto* box = new RoundedBox(false);
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(Metrics::noMargins);
    rows->setSpacing(Metrics::flush);
    // An empty list shows a padded note instead, so the box is never left blank.
    if (list.snapshots().empty()) {
        auto* none = text(tr("No snapshots that snapper's cleanup deletes."), true, this);
        none->setContentsMargins(Metrics::around(Metrics::rowPadding));
        rows->addWidget(none);
    }
    for (size_t i = 0; i < list.snapshots().size(); ++i) {
        rows->addWidget(row(list.snapshots()[i]));
        // A line after every row but the last: three snapshots give three rows and two lines.
        if (i + 1 < list.snapshots().size()) {
            auto* line = new QFrame;
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Plain);
            QPalette p = line->palette();
            p.setColor(QPalette::WindowText, Theme::tertiaryText(palette()));
            line->setPalette(p);
            rows->addWidget(line);
        }
    }
    scroll->setWidget(box);
    scroll->viewport()->setAutoFillBackground(false);
    // Height for the width inside the sheet's padding, capped: rows wanting 420 get a 300-high
    // area that scrolls, while rows wanting 180 get 180.
    const int inner = sheetWidth - 2 * Metrics::sheetPadding;
    const int wanted = rows->hasHeightForWidth() ? rows->heightForWidth(inner) : box->sizeHint().height();
    scroll->setFixedHeight(std::min(listMaximumHeight, wanted));
    return scroll;
}

QHBoxLayout* SnapshotsSheet::buildDoneRow(const SnapshotList& list) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* done = new QPushButton(tr("Done"));
    done->setObjectName(QStringLiteral("doneButton"));
    done->setDefault(true);
    // Done is disabled while any delete runs.
    done->setEnabled(!list.deleting());
    connect(done, &QPushButton::clicked, this, [this] {
        if (done_) done_();
    });
    buttons->addWidget(done);
    return buttons;
}

QWidget* SnapshotsSheet::outcomeBox() {
    using Kind = SnapshotList::Outcome::Kind;
    // Called only after build has seen an outcome, so the dereference holds.
    const SnapshotList::Outcome& outcome = *snapshots_->outcome();
    auto* box = new RoundedBox(true);
    box->setObjectName(QStringLiteral("outcomeBox"));
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(Metrics::around(Metrics::rowPadding));
    line->setSpacing(Metrics::relatedGap);
    const QColor secondary = Theme::secondaryText(palette());
    // One symbol per kind: a green check for deleted, a grey info sign for gone, a grey clock for
    // in use, and an orange warning for failed.
    switch (outcome.kind) {
    case Kind::deleted:
        line->addWidget(symbol("checkmark.circle.fill", green(palette()), this), 0, Qt::AlignTop);
        break;
    case Kind::gone:
        line->addWidget(symbol("info.circle", secondary, this), 0, Qt::AlignTop);
        break;
    case Kind::inUse:
        line->addWidget(symbol("clock.badge.exclamationmark", secondary, this), 0, Qt::AlignTop);
        break;
    case Kind::failed:
        line->addWidget(symbol("exclamationmark.triangle.fill", orange(palette()), this), 0, Qt::AlignTop);
        break;
    }
    auto* words = new QVBoxLayout;
    words->setSpacing(Metrics::lineGap);
    auto* main = text(outcome.sentence(size_), false, this, Typography::Style::callout);
    if (outcome.kind == Kind::deleted) {
        QFont medium = main->font();
        medium.setWeight(QFont::Medium);
        main->setFont(medium);
    }
    words->addWidget(main);
    const QString detail = outcome.detail(size_);
    if (!detail.isEmpty()) words->addWidget(text(detail, true, this, Typography::Style::callout));
    line->addLayout(words, 1);
    // Screen readers get the sentence and, when there is one, the detail, joined by a space.
    box->setAccessibleName(detail.isEmpty() ? main->text() : main->text() + QLatin1Char(' ') + detail);
    return box;
}

QWidget* SnapshotsSheet::row(const LocalSnapshot& snapshot) {
    auto* row = new QWidget;
    // Object names carry the snapshot's uuid, so each row and its Delete… button can be found by
    // it.
    row->setObjectName(QStringLiteral("snapshot-") + snapshot.uuid);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(Metrics::around(Metrics::rowPadding));
    line->setSpacing(Metrics::controlGap);
    line->addWidget(symbol("clock", Theme::secondaryText(palette()), this));
    line->addLayout(rowWords(snapshot), 1);
    addRowAction(line, snapshot);
    return row;
}

// The snapshot's label over what it holds, or why it cannot go now.
QVBoxLayout* SnapshotsSheet::rowWords(const LocalSnapshot& snapshot) {
    const SnapshotList& list = *snapshots_;
    auto* words = new QVBoxLayout;
    words->setSpacing(Metrics::hairline);
    auto* label = text(snapshot.label(), false, this);
    QFont medium = label->font();
    medium.setWeight(QFont::Medium);
    label->setFont(medium);
    words->addWidget(label);
    QString second;
    // An in-use snapshot shows why it can't go, in place of its description and size.
    if (list.isInUse(snapshot)) {
        second = tr("In use right now, for example mounted or read by a backup: it can be deleted when that's done.");
    } else {
        QStringList parts;
        if (!snapshot.description.isEmpty()) parts << snapshot.description;
        // exclusive is optional; without it the row says the size is unknown.
        parts << (snapshot.exclusive ? tr("holds %1 alone").arg(size_.format(*snapshot.exclusive))
                                     : tr("size unknown"));
        second = parts.join(QStringLiteral(" · "));
    }
    words->addWidget(text(second, true, this, Typography::Style::caption));
    return words;
}

// Delete… where the user may, the progress while it goes, nothing while the snapshot is in use.
void SnapshotsSheet::addRowAction(QHBoxLayout* line, const LocalSnapshot& snapshot) {
    const SnapshotList& list = *snapshots_;
    // Order matters: an in-use snapshot gets nothing even while it is being deleted, the deleting
    // one gets a busy bar, and a Delete… button needs the permission.
    if (list.isInUse(snapshot)) {
        // nothing to offer
    } else if (list.deleting() == snapshot.uuid) {
        auto* busy = new QProgressBar;
        // A range of 0 to 0 makes the bar indeterminate.
        busy->setRange(0, 0);
        busy->setFixedWidth(busyWidth);
        busy->setTextVisible(false);
        busy->setAccessibleName(tr("Deleting"));
        line->addWidget(busy);
        line->addWidget(text(tr("btrfs is freeing the space…"), true, this, Typography::Style::caption));
    } else if (list.canDelete()) {
        auto* remove = new QPushButton(tr("Delete…"));
        remove->setObjectName(QStringLiteral("delete-") + snapshot.uuid);
        remove->setAccessibleName(tr("Delete the snapshot of %1").arg(snapshot.label()));
        remove->setAutoDefault(false);
        // While any delete runs, every other Delete… is disabled, so deletes go one at a time.
        remove->setEnabled(!list.deleting());
        // The snapshot is captured by value because the reference handed in points into the list,
        // which a refresh may change before the click.
        connect(remove, &QPushButton::clicked, this, [this, snapshot] {
            if (snapshots_) snapshots_->setOutcome(std::nullopt);
            ask(snapshot);
        });
        line->addWidget(remove, 0, Qt::AlignVCenter);
    }
}

// Names the boot snapshot by the running system's product name, not by the snapshot's own fields.
QWidget* SnapshotsSheet::systemBox(const LocalSnapshot&) {
    auto* box = new RoundedBox(false);
    box->setObjectName(QStringLiteral("systemSnapshot"));
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(Metrics::around(Metrics::rowPadding));
    line->setSpacing(Metrics::controlGap);
    line->addWidget(symbol("lock", Theme::secondaryText(palette()), this));
    auto* words = new QVBoxLayout;
    words->setSpacing(Metrics::hairline);
    auto* name = text(tr("%1, the running system").arg(QSysInfo::prettyProductName()), false, this);
    QFont medium = name->font();
    medium.setWeight(QFont::Medium);
    name->setFont(medium);
    words->addWidget(name);
    words->addWidget(
        text(tr("The system starts from this snapshot: it can't be deleted."), true, this, Typography::Style::caption));
    line->addLayout(words, 1);
    return box;
}

void SnapshotsSheet::ask(const LocalSnapshot& snapshot) {
    // Only one confirmation at a time: a second click while one is open is ignored.
    if (asking_) return;
    // The title serves as both the window title and the box's main text.
    auto* box = new QMessageBox(QMessageBox::Warning, confirmationTitle(snapshot), confirmationTitle(snapshot),
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("deleteSnapshotAlert"));
    box->setInformativeText(confirmationText());
    box->setWindowModality(Qt::WindowModal);
    QPushButton* remove = box->addButton(tr("Delete Snapshot"), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("deleteSnapshotButton"));
    QPushButton* cancel = box->addButton(QMessageBox::Cancel);
    // Cancel is both the default and the escape button, so Return or Esc never deletes.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // The box deletes itself on close, and asking_, a QPointer, then reads null.
    box->setAttribute(Qt::WA_DeleteOnClose);
    asking_ = box;
    // Only a click on the destructive button confirms; closing the box any other way counts as
    // cancel. The delete runs as a task, and the sheet shows its state only through rebuilds on
    // the list's changed signal.
    connect(box, &QMessageBox::finished, this, [this, box, remove, snapshot] {
        const bool confirmed = box->clickedButton() == remove;
        asking_ = nullptr;
        if (confirmed && snapshots_) launchTask(snapshots_->remove(snapshot), "snapshot delete");
    });
    box->open();
}

} // namespace hollowmere
