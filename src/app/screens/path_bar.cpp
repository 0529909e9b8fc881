#include "screens/path_bar.h"

#include "corekit/vellicor_theme.h"
#include "screens/symbols.h"
#include "screens/theme.h"
#include "screens/typography.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace hollowmere {

std::vector<int> PathBar::shownPositions(size_t count) {
    std::vector<int> shown;
    if (count <= maxFull) {
        for (size_t i = 0; i < count; ++i)
            shown.push_back(static_cast<int>(i));
        return shown;
    }
    const int last = static_cast<int>(count) - 1;
    return {0, -1, last - 2, last - 1, last};
}

PathBar::PathBar(QWidget* parent)
    : QWidget(parent)
    , row_(new QHBoxLayout(this)) {
    row_->setContentsMargins(14, 7, 14, 7);
    row_->setSpacing(5);
    row_->setSizeConstraint(QLayout::SetFixedSize);
    setFont(Typography::font(Typography::Style::callout));
    setAccessibleName(tr("Path"));
}

void PathBar::setCrumbs(std::vector<Crumb> crumbs) {
    if (crumbs == crumbs_) return;
    crumbs_ = std::move(crumbs);
    rebuild();
}

std::vector<QToolButton*> PathBar::buttons() const {
    std::vector<QToolButton*> found;
    for (int i = 0; i < row_->count(); ++i)
        if (auto* button = qobject_cast<QToolButton*>(row_->itemAt(i)->widget())) found.push_back(button);
    return found;
}

void PathBar::rebuild() {
    while (QLayoutItem* item = row_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::vector<int> shown = shownPositions(crumbs_.size());
    const QFont chevronFont = Typography::semibold(Typography::font(Typography::Style::caption2, font()));
    const int chevronSide = QFontMetrics(chevronFont).height() * 3 / 4;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (i > 0) {
            auto* chevron = new QLabel(this);
            chevron->setPixmap(Symbols::tinted("chevron.right", QSize(chevronSide, chevronSide),
                                               Theme::tertiaryText(palette()), devicePixelRatioF()));
            row_->addWidget(chevron);
        }
        if (shown[i] < 0) {
            auto* ellipsis = new QLabel(QStringLiteral("…"), this);
            QPalette p = ellipsis->palette();
            p.setColor(QPalette::WindowText, Theme::secondaryText(palette()));
            ellipsis->setPalette(p);
            row_->addWidget(ellipsis);
            continue;
        }
        const Crumb& crumb = crumbs_[static_cast<size_t>(shown[i])];
        const bool isFocus = static_cast<size_t>(shown[i]) + 1 == crumbs_.size();
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // A name is one line, whatever it holds.
        QString name = crumb.name;
        name.replace(QLatin1Char('\n'), QLatin1Char(' '));
        button->setText(name.replace(QLatin1Char('&'), QLatin1String("&&")));
        button->setAccessibleName(crumb.name);
        QFont f = font();
        if (isFocus) f = Typography::semibold(f);
        button->setFont(f);
        if (isFocus) {
            // Disabled, but written like the other names rather than greyed out.
            QPalette p = button->palette();
            p.setColor(QPalette::Disabled, QPalette::ButtonText, palette().color(QPalette::WindowText));
            button->setPalette(p);
            button->setEnabled(false);
        }
        const int32_t node = crumb.node;
        connect(button, &QToolButton::clicked, this, [this, node] { Q_EMIT opened(node); });
        row_->addWidget(button);
    }
}

void PathBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Theme::primary(palette(), 0.08), 1));
    painter.setBrush(Theme::color(VellicorTheme::surface, palette()));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
}

void PathBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) rebuild();
}

} // namespace hollowmere
