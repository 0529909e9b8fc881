/*
 * Tests how the app's language choice is read from and written to the settings file, which
 * localization it resolves to, and when a relaunch is needed. Each test builds a SettingsStore
 * over a file in a temporary folder. It then builds a LanguageChoice from that store, the list of
 * localizations the app has, and the system's language list. AppLanguages supplies the raw values
 * and titles of the offered choices. The pin is stored under a single settings key, so tests can
 * inspect the file directly to see whether a pin is there.
 */
#include "model/app_language.h"
#include "model/settings_keys.h"
#include "platform/settings_store.h"
#include "support/temp_dir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace hollowmere {
namespace {

// The key the pin lives under, looked up once so a test can check whether apply left it in the
// file or removed it.
const QString languagesKey = SettingsKeys::key(SettingsKeys::appleLanguages);

class LanguageChoiceTest : public ::testing::Test {
protected:
    // One path shared by the tests that reopen the same settings through several SettingsStore
    // instances.
    QString file() const { return QString::fromStdString(dir / "Hollowmere.conf"); }
    test::TempDir dir;
};

TEST(AppLanguageTest, RawValuesAndTitles) {
    EXPECT_EQ(AppLanguages::all.size(), 3u);
    for (const AppLanguage language : AppLanguages::all) {
        // Each offered language must round-trip through its raw value. Near misses such as another
        // letter case, a full name, a capitalized word or an unoffered code must all give an empty
        // result.
        EXPECT_EQ(AppLanguages::fromRawValue(AppLanguages::rawValue(language)), language);
    }
    for (const char* other : {"", "EN", "english", "it-IT", "System", "fr"}) {
        EXPECT_FALSE(AppLanguages::fromRawValue(QString::fromLatin1(other))) << other;
    }
    EXPECT_EQ(AppLanguages::title(AppLanguage::system), QStringLiteral("Same as the system"));
    EXPECT_EQ(AppLanguages::title(AppLanguage::english), QStringLiteral("English"));
    EXPECT_EQ(AppLanguages::title(AppLanguage::italian), QStringLiteral("Italiano"));
}

TEST_F(LanguageChoiceTest, ReadsThePinnedLanguageFromTheSettingsFile) {
    // The system list starts with Italian throughout: only the app's own pin counts.
    const struct {
        const char* what;
        const char* fileLine; // nullptr: no key at all
        AppLanguage expected;
    } cases[] = {
        {"no key", nullptr, AppLanguage::system},
        {"one code", "AppleLanguages=it", AppLanguage::italian},
        {"identifier with region", "AppleLanguages=it-IT", AppLanguage::italian},
        {"underscore form", "AppleLanguages=en_GB", AppLanguage::english},
        {"list, first counts", "AppleLanguages=en, it", AppLanguage::english},
        {"unoffered language", "AppleLanguages=fr", AppLanguage::system},
        {"unoffered first entry", "AppleLanguages=fr, it", AppLanguage::system},
        {"empty list", "AppleLanguages=@Invalid()", AppLanguage::system},
        {"empty text", "AppleLanguages=", AppLanguage::system},
        {"not a language", "AppleLanguages=42", AppLanguage::system},
    };
    // Numbers the per-case files, starting at case1.conf.
    int number = 0;
    for (const auto& c : cases) {
        // A file of its own for each case: QSettings caches a file by its path, size and time.
        const QString path = QString::fromStdString(dir / ("case" + std::to_string(++number) + ".conf"));
        {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write("[General]\n");
            // A nullptr case writes only the section header, so the key is absent rather than
            // present and empty.
            if (c.fileLine) out.write(QByteArray(c.fileLine) + '\n');
        }
        SettingsStore settings(path);
        // Only the first entry of a list counts. An unoffered first entry such as fr gives system
        // rather than falling through to the it after it.
        const LanguageChoice choice(settings, {"en", "it"}, {"it-IT", "en-US"});
        EXPECT_EQ(choice.stored(), c.expected) << c.what;
    }
}

// Each language is applied through one store and synced, then read through a fresh store on the
// same file, so the check covers what reached disk. Choosing system must remove the key entirely,
// not store a value for it.
TEST_F(LanguageChoiceTest, ApplyStoresOrRemovesThePinAcrossRuns) {
    for (const AppLanguage language : {AppLanguage::italian, AppLanguage::english, AppLanguage::system}) {
        {
            SettingsStore settings(file());
            LanguageChoice(settings, {"en", "it"}, {"en"}).apply(language);
            settings.sync();
        }
        SettingsStore settings(file());
        EXPECT_EQ(LanguageChoice(settings, {"en", "it"}, {"en"}).stored(), language);
        EXPECT_EQ(settings.value(languagesKey).isValid(), language != AppLanguage::system);
    }
}

// One store serves every case, because the choice is passed to effectiveLocalization. Under
// system, the first system entry whose language is available wins, so "fr-FR, it" gives it. With
// no match, or an empty list, the result is en. An explicit choice ignores the system list, and
// with no localizations at all the result is nullopt.
TEST_F(LanguageChoiceTest, EffectiveLocalizationFollowsTheChoiceOrTheSystemList) {
    SettingsStore settings(file());
    const struct {
        QStringList system;
        AppLanguage choice;
        std::optional<QString> expected;
    } cases[] = {
        {{"it-IT", "en-US"}, AppLanguage::system, "it"},
        {{"fr-FR", "it"}, AppLanguage::system, "it"},
        {{"fr-FR", "de"}, AppLanguage::system, "en"}, // nothing we have: the written language
        {{}, AppLanguage::system, "en"},
        {{"it-IT"}, AppLanguage::english, "en"},
        {{"en-US"}, AppLanguage::italian, "it"},
    };
    for (const auto& c : cases) {
        const LanguageChoice choice(settings, {"en", "it"}, c.system);
        EXPECT_EQ(choice.effectiveLocalization(c.choice), c.expected) << c.system.join(',').toStdString();
    }
    EXPECT_EQ(LanguageChoice(settings, {}, {"it"}).effectiveLocalization(AppLanguage::italian), std::nullopt);
}

// The launch localization is taken when the LanguageChoice is built, here en, and does not follow
// later applies. needsRelaunch compares a choice's effective localization with it, so only Italian
// needs a relaunch; system resolves to en through the English system list.
TEST_F(LanguageChoiceTest, RelaunchIsNeededUntilTheChoiceMatchesTheRunningLanguage) {
    SettingsStore settings(file());
    LanguageChoice choice(settings, {"en", "it"}, {"en-US"});
    EXPECT_EQ(choice.launchLocalization(), QStringLiteral("en"));

    const struct {
        AppLanguage applied;
        bool needsRelaunch;
    } steps[] = {
        {AppLanguage::english, false}, {AppLanguage::italian, true},
        {AppLanguage::system, false}, // the system says English
        {AppLanguage::italian, true},  {AppLanguage::english, false},
    };
    for (const auto& step : steps) {
        choice.apply(step.applied);
        EXPECT_EQ(choice.needsRelaunch(choice.stored()), step.needsRelaunch)
            << AppLanguages::rawValue(step.applied).toStdString();
        EXPECT_EQ(choice.launchLocalization(), QStringLiteral("en")) << "fixed for the run";
    }

    // A run started with Italian pinned, on an English system.
    choice.apply(AppLanguage::italian);
    // Built after Italian was pinned, so this run's launch localization is it. Going back to
    // system, which resolves to en, would then need a relaunch.
    const LanguageChoice italianRun(settings, {"en", "it"}, {"en-US"});
    EXPECT_EQ(italianRun.launchLocalization(), QStringLiteral("it"));
    EXPECT_FALSE(italianRun.needsRelaunch(AppLanguage::italian));
    EXPECT_TRUE(italianRun.needsRelaunch(AppLanguage::system));

    // No translations at all: nothing to change to, unless the run had one.
    const LanguageChoice bare(settings, {}, {"en"});
    // With no localizations, no choice resolves to one, so a run that had none never needs a
    // relaunch.
    EXPECT_FALSE(bare.needsRelaunch(AppLanguage::italian));
}

} // namespace
} // namespace hollowmere
