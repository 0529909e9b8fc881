#include "screens/about_dialog.h"

#include "model/about_credits.h"
#include "model/app_version.h"
#include "screens/metrics.h"
#include "screens/symbols.h"
#include "screens/theme.h"
#include "screens/typography.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace hollowmere {

namespace {

constexpr int documentMargin = 4; // the text document's own, on each side
constexpr int creditsSlack = 8;   // so that the widest line never just touches the scroll bar

constexpr QMargins margins{Metrics::sheetPadding, Metrics::sheetPadding, Metrics::sheetPadding, Metrics::sectionGap};
constexpr int creditsMaximumWidth = 900;
constexpr int creditsHeight = 300;
constexpr int initialHeight = 560;

constexpr int markSide = 64;

} // namespace

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(tr("About Hollowmere"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(margins);
    stack->setSpacing(Metrics::itemGap);

    mark_ = new QLabel;
    mark_->setAlignment(Qt::AlignCenter);
    mark_->setAccessibleName(tr("Hollowmere"));
    showMark();
    stack->addWidget(mark_);
    stack->addSpacing(Metrics::itemGap);

    auto* name = new QLabel(QStringLiteral("Hollowmere"));
    name->setFont(Typography::semibold(Typography::font(Typography::Style::title2)));
    name->setAlignment(Qt::AlignCenter);
    stack->addWidget(name);
    version_ = new QLabel(tr("Version %1").arg(AppVersion::text()));
    version_->setObjectName(QStringLiteral("aboutVersion"));
    version_->setFont(Typography::font(Typography::Style::callout));
    version_->setAlignment(Qt::AlignCenter);
    version_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stack->addWidget(version_);
    stack->addSpacing(Metrics::groupGap);

    stack->addWidget(buildCredits(), 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    stack->addSpacing(Metrics::itemGap);
    stack->addWidget(buttons);
    resize(sizeHint().width(), initialHeight);
}

// The notices are long (licence texts): a read-only text that scrolls, in the small font, as wide
// as its widest line up to a limit.
QPlainTextEdit* AboutDialog::buildCredits() {
    credits_ = new QPlainTextEdit(AboutCredits::text());
    credits_->setObjectName(QStringLiteral("aboutCredits"));
    credits_->setAccessibleName(tr("Credits"));
    credits_->setReadOnly(true);
    credits_->setFont(Typography::font(Typography::Style::footnote));
    // The notices come wrapped by their authors: rewrapping them would break their lines.
    credits_->setLineWrapMode(QPlainTextEdit::NoWrap);
    int widest = 0;
    for (const QString& line : credits_->toPlainText().split(QLatin1Char('\n')))
        widest = std::max(widest, credits_->fontMetrics().horizontalAdvance(line));
    const int chrome = 2 * credits_->frameWidth() + 2 * documentMargin +
                       credits_->verticalScrollBar()->sizeHint().width() + creditsSlack;
    credits_->setMinimumSize(std::min(widest + chrome, creditsMaximumWidth), creditsHeight);
    return credits_;
}

QString AboutDialog::versionText() const {
    return version_->text();
}

QString AboutDialog::credits() const {
    return credits_->toPlainText();
}

void AboutDialog::showMark() {
    // Drawn for dense screens too: the window may be shown on one after it was made.
    mark_->setPixmap(Symbols::tinted("HollowmereMark", QSize(markSide, markSide),
                                     Theme::color(VellicorTheme::accent, palette()),
                                     std::max(devicePixelRatioF(), 2.0)));
}

void AboutDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The mark is drawn in the accent of the appearance.
    if (event->type() == QEvent::PaletteChange) showMark();
}

void AboutDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::color(VellicorTheme::canvas, palette()));
}

} // namespace hollowmere
