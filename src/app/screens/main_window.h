#pragma once

#include <QMainWindow>
#include <QUndoStack>

class QToolBar;

namespace hollowmere {

class AppCommands;
class AppDelegate;
class MainView;

// The main window: "Hollowmere", its menu bar, the toolbar of the screen shown and the window
// title with the screen's subtitle (title " — " subtitle: most window managers show no
// subtitle). Closing it quits the app once the delegate agrees.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(AppDelegate& delegate, QWidget* parent = nullptr);
    ~MainWindow() override;

    AppCommands& commands() { return *commands_; }
    MainView& mainView() { return *view_; }
    QToolBar& toolBar() { return *toolBar_; }
    QUndoStack& undoStack() { return undoStack_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showScreenChrome();

    AppDelegate& delegate_;
    QUndoStack undoStack_;
    AppCommands* commands_ = nullptr;
    MainView* view_ = nullptr;
    QToolBar* toolBar_ = nullptr;
};

} // namespace hollowmere
