/*
 * Builds a simple centred page with a title, two check boxes and an Accept button that calls
 * AppModel::acceptTerms once both boxes are checked. It uses the object name termsView, the same
 * one TermsView uses, so a lookup by that name finds either page.
 */
#include "screens/terms_placeholder.h"

#include "model/app_model.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hollowmere {

TermsPlaceholder::TermsPlaceholder(AppModel& model, QWidget* parent)
    : ScreenPage(parent) {
    setObjectName(QStringLiteral("termsView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    // The stretches above the title and below the button split the spare height, so the group sits
    // in the vertical middle.
    layout->addStretch();
    auto* title = new QLabel(tr("Terms of Use"));
    QFont font = title->font();
    // The title is 1.35 times the label's default size; for example, 10 points becomes 13.5.
    font.setPointSizeF(font.pointSizeF() * 1.35);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    auto* read = new QCheckBox(tr("I have read the Terms of Use"));
    read->setObjectName(QStringLiteral("termsRead"));
    auto* agree = new QCheckBox(tr("I accept the Terms of Use"));
    agree->setObjectName(QStringLiteral("termsAgree"));
    auto* accept = new QPushButton(tr("Accept"));
    accept->setObjectName(QStringLiteral("acceptTerms"));
    accept->setDefault(true);
    // Both boxes start unchecked, and update only runs when one is toggled, so the button has to
    // start disabled here.
    accept->setEnabled(false);
    // The lambda captures the three widget pointers by value, and `this` is the connection
    // context, so the slot is dropped along with the page.
    auto update = [read, agree, accept] { accept->setEnabled(read->isChecked() && agree->isChecked()); };
    connect(read, &QCheckBox::toggled, this, update);
    connect(agree, &QCheckBox::toggled, this, update);
    // The model is captured by reference, so it must outlive this page.
    connect(accept, &QPushButton::clicked, this, [&model] { model.acceptTerms(); });
    layout->addWidget(read, 0, Qt::AlignHCenter);
    layout->addWidget(agree, 0, Qt::AlignHCenter);
    layout->addWidget(accept, 0, Qt::AlignHCenter);
    layout->addStretch();
}

// Returns the product name as the page title, not the terms heading.
QString TermsPlaceholder::title() const {
    return tr("Hollowmere");
}

} // namespace hollowmere
