#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>

namespace hollowmere {

class Settings;

// The display language the user pins, or the system's choice.
enum class AppLanguage { system, english, italian };

namespace AppLanguages {

// The choices, in the order they are offered.
inline constexpr std::array<AppLanguage, 3> all = {AppLanguage::system, AppLanguage::english, AppLanguage::italian};

// "system", "en" or "it".
QString rawValue(AppLanguage language);
// Exactly those three texts; anything else is absent.
std::optional<AppLanguage> fromRawValue(QStringView raw);
// "Same as the system" (translated), "English" and "Italiano" (as written, in every language).
QString title(AppLanguage language);

} // namespace AppLanguages

// The stored language choice and what it means for the running app. The translations the app
// has and the system's preferred languages are given, so tests can choose them.
class LanguageChoice {
public:
    // The languages the app is translated into, English (the language it is written in) first.
    static QStringList appLocalizations();
    // The desktop's preferred languages, most wanted first.
    static QStringList systemLanguages();

    explicit LanguageChoice(Settings& settings);
    LanguageChoice(Settings& settings, QStringList localizations, QStringList systemLanguages);

    // The pinned language: system when the store holds none, an empty list, or a language the
    // app does not offer.
    AppLanguage stored() const;
    // Stores the choice; system removes the pin, so the next launch follows the desktop.
    void apply(AppLanguage choice);

    // The translation the app would show with `choice`: the first of the choice's languages
    // (the system's list for system) that the app has, else the language it is written in;
    // absent only when the app lists no translation at all.
    std::optional<QString> effectiveLocalization(AppLanguage choice) const;
    // The translation this run shows, fixed at its first use for the life of the object (the
    // app makes one at launch).
    std::optional<QString> launchLocalization() const;
    // Whether `choice` would show another language than the one the app runs in.
    bool needsRelaunch(AppLanguage choice) const;

private:
    Settings& settings_;
    QStringList localizations_;
    QStringList systemLanguages_;
    mutable std::optional<std::optional<QString>> launch_;
};

} // namespace hollowmere
