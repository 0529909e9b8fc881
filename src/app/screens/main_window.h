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

    // The smallest window whose every control is still reachable: a 1366 × 768 screen at 125 %
    // leaves about 1093 × 580 points, and smaller screens exist.
    static constexpr QSize minimumWindowSize{760, 520};
    // 1180 × 760 where the screen has room for it, else what its `available` area holds.
    static QSize defaultSize(QSize available);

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
