/*
 * Builds the application window around one MainView: a fixed toolbar, an undo stack handed to the
 * command set, and window chrome that copies the view's title, subtitle and toolbar actions each
 * time the view emits chromeChanged. The construction order matters: AppCommands takes the undo
 * stack and the window, and MainView takes the commands. Closing the window asks AppDelegate
 * first.
 */
#include "screens/main_window.h"

#include "screens/app_commands.h"
#include "screens/app_delegate.h"
#include "screens/main_view.h"

#include <QCloseEvent>
#include <QMenu>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

namespace hollowmere {

namespace {

constexpr QSize preferredSize{1180, 760};
// Room for the window manager's frame and title bar, which the available area does not leave.
constexpr QSize windowFrame{32, 64};

} // namespace

MainWindow::MainWindow(AppDelegate& delegate, QWidget* parent)
    : QMainWindow(parent)
    , delegate_(delegate) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(tr("Hollowmere"));
    toolBar_ = addToolBar(tr("Toolbar"));
    toolBar_->setObjectName(QStringLiteral("toolbar"));
    toolBar_->setMovable(false);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    commands_ = new AppCommands(delegate, *this, undoStack_);
    view_ = new MainView(delegate, *commands_, this);
    setCentralWidget(view_);
    // Before the window is shown, screen() can be null. It then passes an invalid size, and
    // defaultSize falls back to the preferred size.
    resize(defaultSize(screen() ? screen()->availableGeometry().size() : QSize()));
    connect(view_, &MainView::chromeChanged, this, &MainWindow::showScreenChrome);
    // Fills the chrome once for the screen already shown, because chromeChanged only reports later
    // changes.
    showScreenChrome();
}

MainWindow::~MainWindow() = default;

QSize MainWindow::defaultSize(QSize available) {
    const QSize preferred = preferredSize;
    if (!available.isValid()) return preferred;
    const QSize usable = available - windowFrame;
    // Example: an available area of 1093 × 580 leaves 1061 × 516 after the frame. That caps 1180 ×
    // 760 to 1061 × 516, and the minimum then raises it to 1061 × 520.
    return preferred.boundedTo(usable).expandedTo(minimumWindowSize);
}

void MainWindow::showScreenChrome() {
    const QString title = view_->title();
    const QString subtitle = view_->subtitle();
    QString text = title.isEmpty() ? tr("Hollowmere") : title;
    if (!subtitle.isEmpty()) text += QStringLiteral(" — ") + subtitle;
    setWindowTitle(text);
    // Rebuilt from scratch on each call, so the actions of the previous screen do not pile up. A
    // null entry in the list stands for a separator.
    toolBar_->clear();
    for (QAction* action : view_->toolbarActions()) {
        if (!action) {
            toolBar_->addSeparator();
            continue;
        }
        toolBar_->addAction(action);
        // A command with a menu runs its own action when pressed and opens the menu from its arrow.
        if (auto* button = qobject_cast<QToolButton*>(toolBar_->widgetForAction(action)); button && action->menu())
            button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    // A screen with no toolbar actions hides the bar instead of leaving an empty strip.
    toolBar_->setVisible(!toolBar_->actions().isEmpty());
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!delegate_.shouldTerminate(this)) {
        // Ignoring the event keeps the window open when the delegate refuses.
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace hollowmere
