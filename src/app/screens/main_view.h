#pragma once

#include "model/size_format.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QAction;
class QMessageBox;
class QStackedLayout;

namespace hollowmere {

class AdminStepsSheet;
class AppCommands;
class AppDelegate;
class AppModel;

// The main window's content: the terms until they are accepted, then the screen the app model
// names (start, scanning, report); and the app-wide alerts (the scan error, the full disk
// access question) and the administrator steps sheet.
class MainView : public QWidget {
    Q_OBJECT

public:
    MainView(AppDelegate& delegate, AppCommands& commands, QWidget* parent = nullptr);

    // The screen shown now.
    QWidget* screenWidget() const { return current_; }
    // The title and subtitle of the screen shown, and its toolbar.
    QString title() const;
    QString subtitle() const;
    QList<QAction*> toolbarActions() const;
    // Sizes follow the stored setting "sizeUnits".
    SizeFormat sizeFormat() const;
    // The administrator steps sheet while the app model names a step.
    AdminStepsSheet* adminStepsSheet() const;

Q_SIGNALS:
    // The screen, its title or its toolbar changed.
    void chromeChanged();

private:
    void showScreen();
    void showScanError();
    void askAboutFullDiskAccess();
    void showAdminStep();

    AppDelegate& delegate_;
    AppModel& model_;
    AppCommands& commands_;
    QStackedLayout* stack_ = nullptr;
    QPointer<QWidget> current_;
    QPointer<QMessageBox> scanErrorAlert_;
    QPointer<QMessageBox> accessAlert_;
    QPointer<AdminStepsSheet> adminSheet_;
    bool remake_ = false;
};

} // namespace hollowmere
