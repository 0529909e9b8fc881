#pragma once

#include <QLocale>
#include <QString>
#include <QTranslator>

#include <optional>

namespace hollowmere {

// The running app's translations: our catalogue (built into the resources as
// :/i18n/hollowmere_<language>.qm) and Qt's own for its standard buttons and dialogs. Made
// before any window exists and kept for the life of the app.
class AppTranslation {
public:
    AppTranslation() = default;
    AppTranslation(const AppTranslation&) = delete;
    AppTranslation& operator=(const AppTranslation&) = delete;
    ~AppTranslation();

    // Installs the catalogues of `language` ("it"; none or "en": the app's own English, whose
    // catalogue holds only the forms of one of the texts that count) and makes numbers and
    // dates follow it. Answers the language shown: none when the app runs in English, also
    // because our catalogue for `language` is missing.
    std::optional<QString> install(const std::optional<QString>& language);

    // Where our catalogues are.
    static QString catalogue(const QString& language);
    // The locale that writes numbers and dates: the desktop's when it speaks `language` (or
    // the app runs in English), else the language's own.
    static QLocale formattingLocale(const std::optional<QString>& language, const QLocale& desktop);

private:
    void remove();

    QTranslator app_;
    QTranslator qt_;
    bool installed_ = false;
};

} // namespace hollowmere
