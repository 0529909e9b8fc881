// hollowmere: the windowed app. Folders (or file:// URLs) on the command line are scanned as if
// they had been opened with the app.

#include "model/app_translation.h"
#include "model/app_version.h"
#include "screens/app_delegate.h"
#include "screens/main_window.h"
#include "screens/theme.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>
#include <QThreadPool>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace hollowmere;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hollowmere"));
    QApplication::setOrganizationName(QStringLiteral("Hollowmere"));
    QApplication::setApplicationVersion(AppVersion::text());
    QApplication::setDesktopFileName(QStringLiteral("org.hollowmere.Hollowmere"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.hollowmere.Hollowmere"),
                                                 QIcon(QStringLiteral(":/icons/org.hollowmere.Hollowmere.svg"))));

    // --help and --version answer on the terminal and end the program before any window opens.
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QApplication::translate("main", "See what takes space on your disks and clean it up."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("folders"),
                                 QApplication::translate("main", "Folders or file:// URLs to scan."),
                                 QStringLiteral("[FOLDER|URL...]"));
    parser.process(app);

    Theme::followDesktop();
    std::unique_ptr<AppDelegate> delegate = AppDelegate::withPlatformServices();

    // The translators go in before any window exists. Without a translation of ours the app
    // runs in English.
    AppTranslation translation;
    delegate->runningLanguage = translation.install(delegate->languageChoice().launchLocalization());

    auto window = std::make_unique<MainWindow>(*delegate);
    window->show();

    QList<QUrl> urls;
    const QStringList arguments = parser.positionalArguments();
    for (const QString& argument : arguments)
        urls.push_back(QUrl::fromUserInput(argument, QDir::currentPath(), QUrl::AssumeLocalFile));
    delegate->openUrls(urls);

    QObject::connect(&app, &QCoreApplication::aboutToQuit, delegate.get(), [&delegate] { delegate->willTerminate(); });
    const int status = QApplication::exec();
    // Settings are written when the delegate goes. A worker still held in the kernel by a file
    // system that stopped answering would keep Qt's pool, and so the process, from ending:
    // after a second the app leaves without it.
    window.reset();
    delegate.reset();
    if (!QThreadPool::globalInstance()->waitForDone(1000)) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
