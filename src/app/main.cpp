// hollowmere: the windowed app. Folders (or file:// URLs) on the command line are scanned as if
// they had been opened with the app.

#include "model/app_translation.h"
#include "screens/app_delegate.h"
#include "screens/main_window.h"
#include "screens/theme.h"

#include <QApplication>
#include <QDir>
#include <QUrl>

using namespace hollowmere;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hollowmere"));
    QApplication::setOrganizationName(QStringLiteral("Hollowmere"));
    QApplication::setDesktopFileName(QStringLiteral("hollowmere"));

    Theme::followDesktop();
    std::unique_ptr<AppDelegate> delegate = AppDelegate::withPlatformServices();

    // The translators go in before any window exists. Without a translation of ours the app
    // runs in English.
    AppTranslation translation;
    delegate->runningLanguage = translation.install(delegate->languageChoice().launchLocalization());

    MainWindow window(*delegate);
    window.show();

    QList<QUrl> urls;
    const QStringList arguments = QApplication::arguments().mid(1);
    for (const QString& argument : arguments)
        urls.push_back(QUrl::fromUserInput(argument, QDir::currentPath(), QUrl::AssumeLocalFile));
    delegate->openUrls(urls);

    QObject::connect(&app, &QCoreApplication::aboutToQuit, delegate.get(), [&delegate] { delegate->willTerminate(); });
    const int status = QApplication::exec();
    return status;
}
