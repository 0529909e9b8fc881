#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QUrl;
class QMainWindow;
class QMenu;
class QMenuBar;
class QProgressDialog;
class QUndoStack;
class QWidget;

namespace hollowmere {

class AboutDialog;
class AppDelegate;
class AppModel;
class ReportModel;
class SettingsWindow;

// The menu bar's commands: File, Edit, View, Go and Help, each enabled by the state of the
// app model and of the report shown, and kept so as that state changes.
class AppCommands : public QObject {
    Q_OBJECT

public:
    // `undoStack` is the window's: the report shown registers its moves there, and Undo undoes them.
    AppCommands(AppDelegate& delegate, QMainWindow& window, QUndoStack& undoStack);
    // Closes the settings window with the main one: it reads the delegate, which goes next.
    ~AppCommands() override;

    // The command of a menu title ("Back", "Export as CSV…"); null for none.
    QAction* action(const QString& objectName) const;
    // Sets every command's enabled state from the model.
    void refresh();

    // The report the commands act on; null unless a report is shown.
    ReportModel* shownReport() const;

    // The panels; tests replace them. Both answer an empty text when cancelled.
    std::function<QString(QWidget* parent)> chooseFolder;
    std::function<QString(QWidget* parent, const QString& proposedName)> chooseCsvFile;
    std::function<QString(QWidget* parent)> chooseScanFile;

    // The commands that the toolbar and the screens share.
    void scanFolder();
    void openScan();
    void exportCsv();
    void showInFileManager();
    // The Delete key: the selection joins the cleanup tray, then the confirmation asks.
    void moveSelectionToTrash();
    void quit();
    // "About Hollowmere": one window, raised when it is open already.
    void showAbout();
    AboutDialog* aboutDialog() const;
    // "Settings…": one window beside the main one, raised when it is open already.
    void showSettings();
    SettingsWindow* settingsWindow() const;
    // "Report a Problem…": the alert, modal.
    void reportProblem();

private:
    void buildFileMenu(QMenuBar* bar);
    void buildEditMenu(QMenuBar* bar);
    void buildViewMenu(QMenuBar* bar);
    void buildGoMenu(QMenuBar* bar);
    void buildHelpMenu(QMenuBar* bar);
    void watchModel();
    QAction* add(QMenu* menu, const QString& objectName, const QString& text, std::function<void()> run);
    void watchReport();
    // Opens a web page or a mail, or shows its address when the desktop cannot.
    void openLink(const QUrl& url);
    void showOpeningProgress();

    AppDelegate& delegate_;
    AppModel& model_;
    QMainWindow& window_;
    QUndoStack& undoStack_;
    QAction* administratorScan_ = nullptr;
    QAction* deleteKey_ = nullptr;
    QPointer<ReportModel> watched_;
    std::vector<QMetaObject::Connection> reportConnections_;
    QPointer<AboutDialog> about_;
    QPointer<QProgressDialog> opening_;
    QPointer<SettingsWindow> settings_;
};

} // namespace hollowmere
