// hollowmere: the windowed app. Folders (or file:// URLs) on the command line are scanned as if
// they had been opened with the app.

#include "model/app_language.h"
#include "model/app_version.h"
#include "screens/app_delegate.h"
#include "screens/main_window.h"
#include "screens/theme.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>
#include <QUrl>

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
    QTranslator qtTranslator;
    QTranslator appTranslator;
    delegate->runningLanguage = LanguageChoice(delegate->model().settings()).launchLocalization();
    if (const std::optional<QString>& language = delegate->runningLanguage) {
        if (appTranslator.load(QStringLiteral(":/i18n/hollowmere_") + *language))
            QApplication::installTranslator(&appTranslator);
        else
            delegate->runningLanguage.reset();
        if (qtTranslator.load(QStringLiteral("qtbase_") + *language,
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QApplication::installTranslator(&qtTranslator);
    }

    MainWindow window(*delegate);
    window.show();

    QList<QUrl> urls;
    const QStringList arguments = parser.positionalArguments();
    for (const QString& argument : arguments)
        urls.push_back(QUrl::fromUserInput(argument, QDir::currentPath(), QUrl::AssumeLocalFile));
    delegate->openUrls(urls);

    QObject::connect(&app, &QCoreApplication::aboutToQuit, delegate.get(), [&delegate] { delegate->willTerminate(); });
    const int status = QApplication::exec();
    return status;
}
