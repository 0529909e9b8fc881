#pragma once

#include "model/admin_step.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

class QLabel;
class QLayout;
class QPushButton;
class QVBoxLayout;

namespace hollowmere {

class AppModel;

// The sheet that walks through setting up the administrator helper, one step at a time: the
// app model decides the step; the sheet shows it, hands the user's choices to the model and,
// while a step waits for something done outside the app, polls and hands over by itself (every
// second while the helper awaits approval, every two seconds while full disk access is
// missing). Window-modal over the main window. Closing it in any way other than by the model
// cancels the steps.
class AdminStepsSheet : public QDialog {
    Q_OBJECT

public:
    AdminStepsSheet(AppModel& model, AdminStep step, QWidget* parent = nullptr);

    AdminStep step() const { return step_; }
    // Shows another step; the polling of the previous one stops.
    void setStep(AdminStep step);
    // Closes the sheet without cancelling: the model has left the steps.
    void dismiss();

    QString title() const;
    // The buttons' texts in their order, the default one last.
    QStringList buttonTexts() const;
    // Whether the step waits for something done outside the app and polls for it.
    bool isPolling() const { return poller_.isActive(); }
    QPushButton* button(const QString& text) const;

protected:
    void reject() override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The step's page as it is built: its column, title and buttons.
    struct Page {
        QVBoxLayout* column = nullptr;
        QLabel* title = nullptr;
        QPushButton* cancel = nullptr;
        QPushButton* main = nullptr;
        QList<QPushButton*> buttons;
    };

    void build();
    void buildIntro(Page& page);
    void buildNotAdministrator(Page& page);
    void buildApprove(Page& page);
    void buildFullDiskAccess(Page& page);
    void buildButtonRow(const Page& page);
    QLayout* numberedSteps(const QStringList& steps) const;
    QWidget* dragPanel(const QString& program, const QString& name) const;
    void poll();
    QPushButton* addButton(const QString& text, void (AdminStepsSheet::*run)());
    void registerHelper();
    void openFullDiskAccess();
    void skip();
    void next();

    AppModel& model_;
    AdminStep step_;
    QWidget* page_ = nullptr;
    QList<QPushButton*> buttons_;
    QTimer poller_;
    int polls_ = 0;
    bool polling_ = false;
    bool dismissing_ = false;
};

} // namespace hollowmere
