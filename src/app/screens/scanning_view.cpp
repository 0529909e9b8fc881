/*
 * Shows scan progress as a centred column: spinner, target name, an optional progress bar, item
 * and byte counts, the folder being read, and Cancel. The constructor builds the column and
 * connects the session's progressChanged to showProgress, which rereads the session's progress
 * each time it runs. Resizes also call showProgress, because the folder line is elided to the
 * page's current width. The Cancel button and the Escape key both call the onCancel callback
 * supplied by the owner.
 */
#include "screens/scanning_view.h"

#include "model/scan_session.h"
#include "model/size_format.h"
#include "screens/metrics.h"
#include "screens/push_button.h"
#include "screens/scan_spinner.h"
#include "screens/theme.h"
#include "screens/typography.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

namespace hollowmere {

namespace {
constexpr int folderWidth = 520;
constexpr int spinnerSide = 132;
constexpr int progressWidth = 320;
} // namespace

ScanningView::ScanningView(ScanSession& session, SizeFormat size, std::function<void()> onCancel, QWidget* parent)
    : ScreenPage(parent)
    , session_(session)
    , size_(size)
    , onCancel_(std::move(onCancel)) {
    setObjectName(QStringLiteral("scanningView"));
    // Strong focus lets the page itself hold keyboard focus, so keyPressEvent can receive Escape
    // even when no child has focus.
    setFocusPolicy(Qt::StrongFocus);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(Metrics::around(Metrics::windowPadding));
    stack->setSpacing(Metrics::sectionGap);
    stack->addStretch();
    auto* spinner = new ScanSpinner;
    spinner->setObjectName(QStringLiteral("scanSpinner"));
    spinner->setFixedSize(Metrics::square(spinnerSide));
    stack->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* title = new QLabel(tr("Scanning “%1”…").arg(session.target().name));
    title->setObjectName(QStringLiteral("scanTitle"));
    title->setFont(Typography::semibold(Typography::font(Typography::Style::title3, title->font())));
    stack->addWidget(title, 0, Qt::AlignHCenter);
    buildProgress(stack);
    stack->addSpacing(Metrics::itemGap);
    stack->addWidget(pushButton(tr("Cancel"), QStringLiteral("cancelScan"), this, [this] { onCancel_(); }), 0,
                     Qt::AlignHCenter);
    stack->addStretch();
    connect(&session_, &ScanSession::progressChanged, this, &ScanningView::showProgress);
    // Fills the labels once at construction, before any progress signal arrives.
    showProgress();
}

// The bar, the counts so far, and the folder being read.
void ScanningView::buildProgress(QVBoxLayout* stack) {
    bar_ = new QProgressBar;
    bar_->setObjectName(QStringLiteral("scanProgress"));
    // A 0–1000 range keeps three decimal places of the fraction: a fraction of 0.25 becomes a
    // value of 250.
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    bar_->setFixedWidth(progressWidth);
    stack->addWidget(bar_, 0, Qt::AlignHCenter);
    counts_ = new QLabel;
    counts_->setObjectName(QStringLiteral("scanCounts"));
    counts_->setFont(Typography::monospace(Typography::Style::body, counts_->font()));
    counts_->setForegroundRole(QPalette::PlaceholderText);
    stack->addWidget(counts_, 0, Qt::AlignHCenter);
    folder_ = new QLabel;
    folder_->setObjectName(QStringLiteral("scanFolder"));
    folder_->setFont(Typography::font(Typography::Style::caption, folder_->font()));
    folder_->setForegroundRole(QPalette::PlaceholderText);
    folder_->setMaximumWidth(folderWidth);
    stack->addWidget(folder_, 0, Qt::AlignHCenter);
}

QString ScanningView::title() const {
    return session_.target().name;
}

QString ScanningView::subtitle() const {
    return tr("Scanning…");
}

QString ScanningView::countLine() const {
    const DiskScanner::Progress& progress = session_.progress();
    // Joins the item count and the byte count with a middle dot, with the bytes in the units of
    // the SizeFormat passed to the constructor.
    return CountPhrase::items(progress.items) + QStringLiteral(" · ") + size_.format(progress.bytes);
}

QString ScanningView::currentFolderText(int width) const {
    return folder_->fontMetrics().elidedText(QString::fromStdString(session_.progress().currentFolder), Qt::ElideMiddle,
                                             width);
}

void ScanningView::showProgress() {
    const std::optional<double> fraction = session_.progressFraction();
    // When the session gives no fraction, the bar is hidden, while the counts and the folder line
    // still update.
    bar_->setVisible(fraction.has_value());
    if (fraction) bar_->setValue(static_cast<int>(*fraction * 1000));
    counts_->setText(countLine());
    // The folder line is at most 520 px wide and is 80 px narrower than the page. A 400-px page
    // elides it to 320 px, and a 900-px page to 520 px.
    folder_->setText(currentFolderText(std::min(folderWidth, width() - 80)));
}

void ScanningView::keyPressEvent(QKeyEvent* event) {
    // Escape cancels wherever the focus is on this screen.
    if (event->matches(QKeySequence::Cancel)) {
        onCancel_();
        return;
    }
    // Other keys go to the base class and keep their usual handling.
    ScreenPage::keyPressEvent(event);
}

void ScanningView::resizeEvent(QResizeEvent* event) {
    ScreenPage::resizeEvent(event);
    // The base resize runs first, then the folder line is elided again to the new width.
    showProgress();
}

void ScanningView::paintEvent(QPaintEvent*) {
    // The screen lies on the theme's canvas, read at each paint so it follows light and dark.
    QPainter painter(this);
    painter.fillRect(rect(), Theme::color(VellicorTheme::canvas, palette()));
}

} // namespace hollowmere
