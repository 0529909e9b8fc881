/*
 * Builds the terms screen as one fixed-width rounded card centred on a canvas-coloured page. The
 * card holds the product mark, a heading with a link-styled button that opens the terms web page,
 * a warranty box, two confirmation rows, and Quit and Accept. The constructor calls buildCard,
 * which runs the build methods top to bottom. buildCheckBoxes and buildButtons store
 * acceptsTerms_, approvesLiability_ and accept_, which updateAccept reads, so updateAccept can
 * only run after buildCard. Accept calls AppModel::acceptTerms, and Quit and Escape close the
 * top-level window.
 */
#include "screens/terms_view.h"

#include "model/app_model.h"
#include "model/desktop_services.h"
#include "model/product_site.h"
#include "screens/metrics.h"
#include "screens/symbols.h"
#include "screens/theme.h"
#include "screens/typography.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hollowmere {

namespace {

// The mark's side, in points.
constexpr int markSide = 22;

// The card's fixed width. Because it is fixed, the wrapped labels inside know the width they lay
// out in.
constexpr int cardWidth = 560;
constexpr int inset = 28;
constexpr double cardRadius = 16;

// Builds a word-wrapped label whose text colour is set through its own palette's WindowText role.
QLabel* wrapped(const QString& text, const QFont& font, const QColor& color) {
    auto* label = new QLabel(text);
    label->setFont(font);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// A panel that paints a rounded rectangle behind its content: filled, outlined, or both.
class RoundedPanel : public QWidget {
public:
    RoundedPanel(double radius, bool filled)
        : radius_(radius)
        , filled_(filled) {}

protected:
    // The rectangle is inset by half a pixel so a 1-pixel stroke falls on pixel centres and is not
    // clipped at the widget's edge. A filled panel gets the surface colour and no outline;
    // otherwise the panel draws only a 1-pixel tertiary-text outline.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
        if (filled_) {
            painter.fillPath(shape, Theme::color(VellicorTheme::surface, palette()));
        } else {
            painter.setPen(QPen(Theme::tertiaryText(palette()), 1));
            painter.drawPath(shape);
        }
    }

private:
    double radius_;
    bool filled_;
};

// A check box whose text wraps: the box alone, then its text in a label that toggles it too.
// The box keeps the text as its accessible name.
QHBoxLayout* checkRow(QCheckBox* box) {
    // A label that toggles its check box on a left-button release. Only a release that lands
    // inside the label counts, so pressing and then dragging off it does nothing.
    class Toggling : public QLabel {
    public:
        Toggling(const QString& text, QCheckBox* box)
            : QLabel(text)
            , box_(box) {
            setWordWrap(true);
        }

    protected:
        void mouseReleaseEvent(QMouseEvent* event) override {
            if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) box_->toggle();
        }

    private:
        QCheckBox* box_;
    };
    auto* row = new QHBoxLayout;
    row->setSpacing(Metrics::itemGap);
    box->setAccessibleName(box->text());
    auto* label = new Toggling(box->text(), box);
    // With its text cleared the box shows only its indicator, and the wrapping label carries the
    // words.
    box->setText(QString());
    // Top alignment keeps the box level with the first line when the text wraps onto several
    // lines.
    row->addWidget(box, 0, Qt::AlignTop);
    row->addWidget(label, 1);
    return row;
}

} // namespace

// The optional language is moved into language_ and is later passed on when the terms page is
// opened.
TermsView::TermsView(AppModel& model, UrlOpener& opener, std::optional<QString> runningLanguage, QWidget* parent)
    : ScreenPage(parent)
    , model_(model)
    , opener_(opener)
    , language_(std::move(runningLanguage)) {
    setObjectName(QStringLiteral("termsView"));
    // Stretches rather than an alignment: an aligned widget gets its size hint, and the card's
    // wrapped texts need the height their width asks for.
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(buildCard());
    row->addStretch();
    auto* centre = new QVBoxLayout(this);
    centre->addStretch();
    centre->addLayout(row);
    centre->addStretch();
    // Both boxes start unchecked, so this leaves Accept disabled until the user checks both.
    updateAccept();
}

QWidget* TermsView::buildCard() {
    auto* card = new RoundedPanel(cardRadius, true);
    card->setObjectName(QStringLiteral("termsCard"));
    // Fixed to cardWidth; the surrounding stretches take up the rest of the page width.
    card->setFixedWidth(cardWidth);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(Metrics::pageGap);
    column->addLayout(buildProduct());
    column->addLayout(buildIntro());
    column->addWidget(buildWarrantyBox());
    column->addLayout(buildCheckBoxes());
    column->addLayout(buildButtons());
    return card;
}

// The mark and the product's name.
QHBoxLayout* TermsView::buildProduct() {
    auto* product = new QHBoxLayout;
    product->setSpacing(Metrics::relatedGap);
    auto* mark = new QLabel;
    // Draws the mark for at least a device pixel ratio of 2, so it stays sharp if the page later
    // moves to a denser screen. For example, a ratio of 1.0 still draws at 2.0.
    const qreal density = std::max(devicePixelRatioF(), 2.0);
    mark->setPixmap(Symbols::tinted("HollowmereMark", Metrics::square(markSide),
                                    Theme::color(VellicorTheme::accent, palette()), density));
    product->addWidget(mark);
    auto* name = new QLabel(tr("Hollowmere"));
    name->setFont(Typography::font(Typography::Style::headline));
    product->addWidget(name);
    product->addStretch();
    return product;
}

// The heading, what to do, and the link to the full terms.
QVBoxLayout* TermsView::buildIntro() {
    auto* intro = new QVBoxLayout;
    intro->setSpacing(Metrics::itemGap);
    QLabel* heading = wrapped(tr("Terms of Use"), Typography::semibold(Typography::font(Typography::Style::title)),
                              palette().color(QPalette::WindowText));
    // The heading's text is also set as its accessible name.
    heading->setAccessibleName(heading->text());
    intro->addWidget(heading);
    intro->addWidget(wrapped(tr("Hollowmere is free. Before you use it, read and accept the terms of use."),
                             Typography::font(Typography::Style::body), Theme::secondaryText(palette())));
    auto* read = new QPushButton(tr("Read the Terms of Use"));
    read->setObjectName(QStringLiteral("readTerms"));
    read->setFlat(true);
    read->setAutoDefault(false);
    read->setCursor(Qt::PointingHandCursor);
    // Strips the button's border and padding and colours it with the palette's link colour, so it
    // reads as a text link.
    read->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: palette(link); }"));
    connect(read, &QPushButton::clicked, this, [this] {
        // Passes both page paths and language_ to ProductSite::openWebPage, which opens the page
        // through opener_.
        ProductSite::openWebPage(opener_, QStringLiteral("/condizioni"), QStringLiteral("/en/terms"), language_);
    });
    intro->addWidget(read, 0, Qt::AlignLeft);
    return intro;
}

// The two acceptances; Accept waits for both.
QVBoxLayout* TermsView::buildCheckBoxes() {
    auto* boxes = new QVBoxLayout;
    boxes->setSpacing(Metrics::controlGap);
    acceptsTerms_ = new QCheckBox(tr("I have read and accept the terms of use."));
    acceptsTerms_->setObjectName(QStringLiteral("acceptsTerms"));
    approvesLiability_ = new QCheckBox(tr("I specifically approve the Warranty and Liability section (articles 1341 "
                                          "and 1342 of the Italian Civil Code)."));
    approvesLiability_->setObjectName(QStringLiteral("approvesLiability"));
    // Each box is connected to updateAccept and then handed to checkRow, which moves its text into
    // a wrapping label. After this loop the boxes' own text is empty.
    for (QCheckBox* box : {acceptsTerms_, approvesLiability_}) {
        connect(box, &QCheckBox::toggled, this, &TermsView::updateAccept);
        boxes->addLayout(checkRow(box));
    }
    return boxes;
}

QHBoxLayout* TermsView::buildButtons() {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* quit = new QPushButton(tr("Quit"));
    quit->setObjectName(QStringLiteral("quitTerms"));
    quit->setAutoDefault(false);
    // window() is the top-level window, so Quit closes the whole window and not just this page.
    connect(quit, &QPushButton::clicked, this, [this] { window()->close(); });
    buttons->addWidget(quit);
    accept_ = new QPushButton(tr("Accept"));
    accept_->setObjectName(QStringLiteral("acceptTerms"));
    accept_->setDefault(true);
    // Goes through model_, which is held by reference, so the model must outlive the view.
    connect(accept_, &QPushButton::clicked, this, [this] { model_.acceptTerms(); });
    buttons->addWidget(accept_);
    return buttons;
}

QWidget* TermsView::buildWarrantyBox() {
    // An outline-only panel with a 12-point radius, so the card's surface shows through it.
    auto* box = new RoundedPanel(12, false);
    box->setObjectName(QStringLiteral("warrantyBox"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(Metrics::around(Metrics::cardPadding));
    column->setSpacing(Metrics::relatedGap);
    auto* heading = new QLabel(tr("Warranty and Liability"));
    heading->setFont(Typography::font(Typography::Style::headline));
    column->addWidget(heading);
    column->addWidget(wrapped(tr("Hollowmere is distributed for free in the hope that it will be useful, but as is "
                                 "and without warranties. We aren't liable for damages arising from its use, "
                                 "including data loss. This exclusion applies to the extent permitted by law and "
                                 "doesn't affect your rights as a consumer."),
                              Typography::font(Typography::Style::callout), Theme::secondaryText(palette())));
    return box;
}

void TermsView::updateAccept() {
    // Called on every toggle of either box, so Accept is enabled only while both boxes are
    // checked.
    accept_->setEnabled(acceptsTerms_->isChecked() && approvesLiability_->isChecked());
}

QString TermsView::title() const {
    return tr("Terms of Use");
}

// Fills the whole page with the canvas colour, resolved from the current palette on each paint, so
// a change between light and dark shows on the next repaint.
void TermsView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::color(VellicorTheme::canvas, palette()));
}

// Return and Enter are consumed even when Accept is disabled; they click Accept only when it is
// enabled. Escape closes the window, and every other key goes on to ScreenPage.
void TermsView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (accept_->isEnabled()) accept_->click();
        return;
    case Qt::Key_Escape:
        window()->close();
        return;
    default:
        ScreenPage::keyPressEvent(event);
    }
}

} // namespace hollowmere
