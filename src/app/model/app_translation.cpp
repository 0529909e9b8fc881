#include "app_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace hollowmere {

AppTranslation::~AppTranslation() {
    remove();
}

QString AppTranslation::catalogue(const QString& language) {
    return QStringLiteral(":/i18n/hollowmere_") + language + QStringLiteral(".qm");
}

QLocale AppTranslation::formattingLocale(const std::optional<QString>& language, const QLocale& desktop) {
    if (!language) return desktop;
    const QLocale spoken(*language);
    return desktop.language() == spoken.language() ? desktop : spoken;
}

std::optional<QString> AppTranslation::install(const std::optional<QString>& language) {
    remove();
    std::optional<QString> shown;
    if (language && *language != QLatin1String("en") && app_.load(catalogue(*language))) {
        shown = language;
        // Without Qt's own texts its buttons stay English; ours still apply.
        if (qt_.load(QStringLiteral("qtbase_") + *language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&qt_);
    } else {
        // English: the texts are the sources; the catalogue holds the forms of one of counts.
        app_.load(catalogue(QStringLiteral("en")));
    }
    QCoreApplication::installTranslator(&app_);
    installed_ = true;
    QLocale::setDefault(formattingLocale(shown, QLocale::system()));
    return shown;
}

void AppTranslation::remove() {
    if (!installed_) return;
    QCoreApplication::removeTranslator(&qt_);
    QCoreApplication::removeTranslator(&app_);
    installed_ = false;
}

} // namespace hollowmere
