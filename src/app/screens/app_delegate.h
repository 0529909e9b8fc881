#pragma once

#include "model/app_language.h"
#include "model/app_model.h"
#include "model/desktop_services.h"
#include "model/size_format.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace hollowmere {

class MainWindow;

// The application delegate: owns the one AppModel and the desktop services the windows use,
// decides whether the app may quit and starts the relaunch when it ends for one.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    // What the windows need from the desktop besides the model's own services.
    struct Desktop {
        std::unique_ptr<FileManager> fileManager;
        std::unique_ptr<UrlOpener> urlOpener;
        std::unique_ptr<Ejector> ejector;
        // The item menu's "Open in Terminal" and "Copy Path"; without them those do nothing.
        std::unique_ptr<TerminalOpener> terminal;
        std::unique_ptr<Clipboard> clipboard;
        // Our own preview window when not given.
        std::unique_ptr<Previewer> previewer;
    };

    // The delegate of the running app with the real platform services.
    static std::unique_ptr<AppDelegate> withPlatformServices();
    // `keepAlive` holds whatever the services point to (a settings store, a mount watcher).
    AppDelegate(AppModel::Services services, Desktop desktop, std::shared_ptr<void> keepAlive = {},
                QObject* parent = nullptr);
    ~AppDelegate() override;

    AppModel& model() { return *model_; }
    FileManager& fileManager() { return *desktop_.fileManager; }
    UrlOpener& urlOpener() { return *desktop_.urlOpener; }
    Ejector& ejector() { return *desktop_.ejector; }
    TerminalOpener* terminal() { return desktop_.terminal.get(); }
    Clipboard* clipboard() { return desktop_.clipboard.get(); }
    Previewer& previewer() { return *desktop_.previewer; }
    // The stored language and the one this run shows, fixed at its first use (at launch).
    LanguageChoice& languageChoice() { return *languageChoice_; }

    // Folders handed to the app (its command line, the desktop's %U): file URLs are scanned,
    // anything else is ignored.
    void openUrls(const QList<QUrl>& urls);

    // The quit decision for a window close or a quit request: true to quit. Asks about
    // pending file work and offers the tip prompt after a quit from the menu. `parent` hosts
    // the dialogs.
    bool shouldTerminate(QWidget* parent);
    // The app ends: the relaunch, when one was asked for.
    void willTerminate();

    // Dialogs the quit sequence shows; tests replace them. The first answers true for "Quit
    // Anyway", the second true when the user chose to leave a tip.
    std::function<bool(QWidget*)> askQuitDuringFileWork;
    std::function<bool(QWidget*, uint64_t freedBytes)> askForTip;
    // The translation this run shows (web pages follow it); none for English.
    std::optional<QString> runningLanguage;

    // Stores the size units; every window writes its sizes again.
    void setSizeUnits(SizeUnits units);

Q_SIGNALS:
    void sizeUnitsChanged();

private:
    std::shared_ptr<void> keepAlive_;
    std::unique_ptr<AppModel> model_;
    std::unique_ptr<LanguageChoice> languageChoice_;
    Desktop desktop_;
    // While a quit request is being asked about.
    bool askingToQuit_ = false;
};

} // namespace hollowmere
