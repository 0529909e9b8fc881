#include "screens/tip_prompt_view.h"

#include "screens/metrics.h"
#include "screens/symbols.h"
#include "screens/theme.h"
#include "screens/typography.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace hollowmere {

namespace {

constexpr int markSide = 64;
constexpr int contentWidth = 360;
constexpr int panelWidth = contentWidth + 2 * Metrics::sheetPadding; // the content within the sheet's padding
constexpr int kofiHeight = 44;
constexpr int largeControlExtra = 6; // Not Now, a little taller than a button: a large control

// The Ko-fi button's drawing at `height` points, its aspect ratio kept.
QIcon kofiImage(int height, qreal pixelRatio, QSize& size) {
    QSvgRenderer renderer(QStringLiteral(":/images/kofi-button.svg"));
    const QSizeF natural = renderer.defaultSize();
    size = QSize(qRound(natural.width() * height / natural.height()), height);
    QPixmap pixmap(size * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return QIcon(pixmap);
}

QLabel* centred(const QString& text, const QFont& font, const QColor& color) {
    auto* label = new QLabel(text);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

TipPromptView::TipPromptView(uint64_t moved, SizeFormat format, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("tipPrompt"));
    // Not shown (the panel has no title bar), but window lists and screen readers read it.
    setWindowTitle(tr("Thank you for using Hollowmere"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(Metrics::around(Metrics::sheetPadding));
    stack->setSpacing(Metrics::sectionGap);

    auto* mark = new QLabel;
    // Drawn for dense screens too: the panel is made before it knows its screen.
    const qreal density = std::max(devicePixelRatioF(), 2.0);
    mark->setPixmap(Symbols::tinted("HollowmereMark", Metrics::square(markSide),
                                    Theme::color(VellicorTheme::accent, palette()), density));
    mark->setAlignment(Qt::AlignCenter);
    mark->setAccessibleName(QString()); // decoration only
    stack->addWidget(mark);

    stack->addLayout(buildWords(moved, format));
    stack->addLayout(buildActions(density));
    setFixedWidth(panelWidth);
    adjustSize();
    tip_->setFocus();
}

// The thanks, and what the tip is for.
QVBoxLayout* TipPromptView::buildWords(uint64_t moved, SizeFormat format) {
    auto* words = new QVBoxLayout;
    words->setSpacing(Metrics::itemGap);
    QLabel* title =
        centred(tr("Thank you for using Hollowmere"), Typography::semibold(Typography::font(Typography::Style::title3)),
                palette().color(QPalette::WindowText));
    title->setAccessibleName(title->text());
    words->addWidget(title);
    message_ = centred(tr("You moved %1 to the Trash. Hollowmere is free: if it helped, you can support the project by "
                          "buying me a coffee.")
                           .arg(format.format(moved)),
                       Typography::font(Typography::Style::body), Theme::secondaryText(palette()));
    message_->setObjectName(QStringLiteral("tipMessage"));
    words->addWidget(message_);
    return words;
}

// The Ko-fi button over where it leads, and Not Now.
QVBoxLayout* TipPromptView::buildActions(qreal density) {
    auto* actions = new QVBoxLayout;
    actions->setSpacing(Metrics::controlGap);
    tip_ = kofiButton(kofiHeight, density);
    tip_->setDefault(true);
    tip_->setAutoDefault(true);
    connect(tip_, &QPushButton::clicked, this, &QDialog::accept);
    actions->addWidget(tip_, 0, Qt::AlignHCenter);
    actions->addWidget(centred(tr("Opens Ko-fi in your browser."), Typography::font(Typography::Style::caption),
                               Theme::secondaryText(palette())));
    notNow_ = new QPushButton(tr("Not Now"));
    notNow_->setObjectName(QStringLiteral("notNowButton"));
    notNow_->setAutoDefault(false);
    notNow_->setMinimumHeight(notNow_->sizeHint().height() + largeControlExtra);
    connect(notNow_, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(notNow_, 0, Qt::AlignHCenter);
    return actions;
}

QPushButton* TipPromptView::kofiButton(int height, qreal density) {
    auto* button = new QPushButton;
    button->setObjectName(QStringLiteral("tipButton"));
    QSize imageSize;
    button->setIcon(kofiImage(height, density, imageSize));
    button->setIconSize(imageSize);
    button->setFixedSize(imageSize);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; }"));
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(tr("Buy me a coffee: leave a tip on Ko-fi"));
    return button;
}

bool TipPromptView::run(QWidget* parent, uint64_t moved, SizeFormat format) {
    TipPromptView prompt(moved, format, parent);
    // Modal to the window it belongs to, in front of everything, the app's windows and the others.
    prompt.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    prompt.show();
    prompt.raise();
    prompt.activateWindow();
    return prompt.exec() == QDialog::Accepted;
}

QString TipPromptView::message() const {
    return message_->text();
}

void TipPromptView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::color(VellicorTheme::surface, palette()));
    // Borderless, it needs an edge of its own against windows of the same colour.
    painter.setPen(Theme::primary(palette(), 0.15));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void TipPromptView::mousePressEvent(QMouseEvent* event) {
    // No title bar: the background moves the panel.
    if (event->button() == Qt::LeftButton && windowHandle()) {
        windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

} // namespace hollowmere
