/*
 * Turns the user's language choice into a stored setting and into the translation the app runs
 * with. LanguageChoice reads and writes a list under one settings key, normalises identifiers with
 * languageCode, and picks a translation with preferredLocalization. It chooses from either the
 * system's languages or the single pinned one. The translation for this run is computed once and
 * cached, so needsRelaunch compares later choices against what is actually shown.
 */
#include "app_language.h"

#include "model/app_trace.h"
#include "model/settings.h"
#include "model/settings_keys.h"

#include <QCoreApplication>
#include <QLocale>
#include <QVariant>

namespace hollowmere {

namespace {

// The language code of an identifier such as "it-IT", "it_IT.UTF-8" or "en"; empty when it
// names no language.
QString languageCode(const QString& identifier) {
    // Cuts an encoding suffix after '.' and a modifier after '@', then turns POSIX underscores
    // into hyphens. So "it_IT.UTF-8" becomes "it-IT", and the part before the first hyphen, "it",
    // is the code.
    QString tag = identifier.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    tag.replace(QLatin1Char('_'), QLatin1Char('-'));
    const QString code = tag.section(QLatin1Char('-'), 0, 0).toLower();
    // The POSIX "C" and "POSIX" locales name no language; the loop below also rejects codes with
    // digits or any sign outside a to z.
    if (code.isEmpty() || code == QLatin1String("c") || code == QLatin1String("posix")) return {};
    for (const QChar c : code) {
        if (c < QLatin1Char('a') || c > QLatin1Char('z')) return {};
    }
    return code;
}

// The first of `preferences` the app has, else the first the app has.
std::optional<QString> preferredLocalization(const QStringList& localizations, const QStringList& preferences) {
    // Preferences are tried in order. With localizations ["en", "it"], the preferences ["de-DE",
    // "it-IT"] give "it", while ["de-DE"] alone falls back to "en", the first localization.
    for (const QString& preference : preferences) {
        const QString code = languageCode(preference);
        if (!code.isEmpty() && localizations.contains(code)) return code;
    }
    if (localizations.isEmpty()) return std::nullopt;
    return localizations.first();
}

} // namespace

QString AppLanguages::rawValue(AppLanguage language) {
    switch (language) {
    case AppLanguage::english:
        return QStringLiteral("en");
    case AppLanguage::italian:
        return QStringLiteral("it");
    case AppLanguage::system:
        // System leaves the switch and gets the "system" text below, as does any value outside the
        // enum.
        break;
    }
    return QStringLiteral("system");
}

std::optional<AppLanguage> AppLanguages::fromRawValue(QStringView raw) {
    for (const AppLanguage language : all) {
        if (raw == rawValue(language)) return language;
    }
    return std::nullopt;
}

QString AppLanguages::title(AppLanguage language) {
    switch (language) {
    case AppLanguage::english:
        return QStringLiteral("English");
    case AppLanguage::italian:
        return QStringLiteral("Italiano");
    case AppLanguage::system:
        break;
    }
    return QCoreApplication::translate("AppLanguage", "Same as the system");
}

QStringList LanguageChoice::appLocalizations() {
    return {QStringLiteral("en"), QStringLiteral("it")};
}

QStringList LanguageChoice::systemLanguages() {
    return QLocale::system().uiLanguages();
}

LanguageChoice::LanguageChoice(Settings& settings)
    : LanguageChoice(settings, appLocalizations(), systemLanguages()) {}

LanguageChoice::LanguageChoice(Settings& settings, QStringList localizations, QStringList systemLanguages)
    : settings_(settings)
    , localizations_(std::move(localizations))
    , systemLanguages_(std::move(systemLanguages)) {}

AppLanguage LanguageChoice::stored() const {
    const QVariant value = settings_.value(SettingsKeys::key(SettingsKeys::appleLanguages));
    // The settings file keeps a list of one element as a plain text: both read as a list.
    QStringList list;
    if (value.typeId() == QMetaType::QStringList) {
        list = value.toStringList();
    } else if (value.typeId() == QMetaType::QString) {
        list = QStringList{value.toString()};
    } else if (value.typeId() == QMetaType::QVariantList) {
        for (const QVariant& entry : value.toList()) {
            // A list holding any non-text entry counts as no pin at all.
            if (entry.typeId() != QMetaType::QString) return AppLanguage::system;
            list.append(entry.toString());
        }
    }
    if (list.isEmpty()) return AppLanguage::system;
    // Only the first entry decides, and a regional identifier such as "it_IT" still pins Italian.
    const QString code = languageCode(list.first());
    if (code == QLatin1String("en")) return AppLanguage::english;
    if (code == QLatin1String("it")) return AppLanguage::italian;
    return AppLanguage::system;
}

void LanguageChoice::apply(AppLanguage choice) {
    const QString key = SettingsKeys::key(SettingsKeys::appleLanguages);
    if (choice == AppLanguage::system) {
        settings_.remove(key);
    } else {
        settings_.setValue(key, QStringList{AppLanguages::rawValue(choice)});
    }
    qCDebug(appTrace).noquote() << "settings: language" << AppLanguages::rawValue(choice);
}

std::optional<QString> LanguageChoice::effectiveLocalization(AppLanguage choice) const {
    const QStringList preferences =
        choice == AppLanguage::system ? systemLanguages_ : QStringList{AppLanguages::rawValue(choice)};
    return preferredLocalization(localizations_, preferences);
}

std::optional<QString> LanguageChoice::launchLocalization() const {
    // The outer optional tells "not computed yet" from "computed, no translation", so the answer
    // is fixed at the first call even if settings change afterwards.
    if (!launch_) launch_ = effectiveLocalization(stored());
    return *launch_;
}

bool LanguageChoice::needsRelaunch(AppLanguage choice) const {
    const std::optional<QString> effective = effectiveLocalization(choice);
    const std::optional<QString> launch = launchLocalization();
    // Two absent values match; one absent and one present, or two different codes, mean a
    // relaunch.
    if (!effective) return launch.has_value();
    return !launch || *effective != *launch;
}

} // namespace hollowmere
