#pragma once

#include "screens/screen_page.h"

#include <QString>

#include <optional>

class QCheckBox;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace hollowmere {

class AppModel;
class UrlOpener;

// The terms of use, in front of everything until the user accepts them: the link to read
// them, the Warranty and Liability box and the two confirmations Accept needs. Return accepts,
// Escape quits (closes the window, which asks the app to quit).
class TermsView : public ScreenPage {
    Q_OBJECT

public:
    // `runningLanguage` chooses the page the link opens.
    TermsView(AppModel& model, UrlOpener& opener, std::optional<QString> runningLanguage, QWidget* parent = nullptr);
    QString title() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildCard();
    QHBoxLayout* buildProduct();
    QVBoxLayout* buildIntro();
    QVBoxLayout* buildCheckBoxes();
    QHBoxLayout* buildButtons();
    QWidget* buildWarrantyBox();
    void updateAccept();

    AppModel& model_;
    UrlOpener& opener_;
    std::optional<QString> language_;
    QCheckBox* acceptsTerms_ = nullptr;
    QCheckBox* approvesLiability_ = nullptr;
    QPushButton* accept_ = nullptr;
};

} // namespace hollowmere
