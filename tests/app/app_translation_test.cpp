/*
 * Checks that AppTranslation installs a catalogue only for a language that has one, and that what
 * it installs changes the app's strings, its counts and the number and date formats, until the
 * object goes. Installing Italian also changes the default QLocale, so the fixture puts the
 * formats back after each test.
 */
#include "model/app_translation.h"
#include "model/size_format.h"

#include <QCoreApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <optional>

namespace hollowmere {
namespace {

// Leaves the formats as they were, whatever a test installed.
struct AppTranslationTest : ::testing::Test {
    void TearDown() override { QLocale::setDefault(formats); }
    // A default-made QLocale copies the default in force when the fixture is built, that is,
    // before the test body installs anything.
    const QLocale formats;
};

TEST_F(AppTranslationTest, ItalianIsShownOnlyWhereTheCatalogueExists) {
    const struct {
        std::optional<QString> asked;
        std::optional<QString> shown;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {QStringLiteral("en"), std::nullopt},
        {QStringLiteral("fr"), std::nullopt},
        {QStringLiteral("it"), QStringLiteral("it")},
    };
    // Each case makes its own AppTranslation inside the loop, so one language is gone before the
    // next is installed. install returns the language it shows, or nullopt when it keeps English;
    // for example, "fr" has no catalogue and gives nullopt.
    for (const auto& c : cases) {
        AppTranslation translation;
        EXPECT_EQ(translation.install(c.asked), c.shown) << c.asked.value_or(QStringLiteral("none")).toStdString();
        const QString text = QCoreApplication::translate("AppLanguage", "Same as the system");
        EXPECT_EQ(text, c.shown ? QStringLiteral("Come il sistema") : QStringLiteral("Same as the system"));
        // Counts take the language's form of one.
        EXPECT_EQ(CountPhrase::items(1), c.shown ? QStringLiteral("1 elemento") : QStringLiteral("1 item"));
        // One and two are both checked so that the singular and the plural form are each seen to
        // follow the language.
        EXPECT_EQ(CountPhrase::items(2), c.shown ? QStringLiteral("2 elementi") : QStringLiteral("2 items"));
    }
    // Gone with its object: the app speaks English again.
    EXPECT_EQ(QCoreApplication::translate("AppLanguage", "Same as the system"), QStringLiteral("Same as the system"));
}

TEST_F(AppTranslationTest, NumbersAndDatesFollowTheLanguageShown) {
    AppTranslation translation;
    ASSERT_EQ(translation.install(QStringLiteral("it")), QStringLiteral("it"));
    EXPECT_EQ(QLocale().toString(1234567.5, 'f', 1), QStringLiteral("1.234.567,5"));
    EXPECT_EQ(QLocale().monthName(3), QStringLiteral("marzo"));
}

// formattingLocale keeps the desktop's locale when its language is the one shown, as Swiss Italian
// does for "it". Otherwise it gives a locale of the shown language, and with no language asked it
// keeps the desktop's.
TEST(AppTranslationLocale, TheDesktopsFormatsStayWhenTheySpeakTheLanguage) {
    const QLocale swiss(QLocale::Italian, QLocale::Switzerland);
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(AppTranslation::formattingLocale(QStringLiteral("it"), swiss), swiss);
    EXPECT_EQ(AppTranslation::formattingLocale(QStringLiteral("it"), american).language(), QLocale::Italian);
    EXPECT_EQ(AppTranslation::formattingLocale(std::nullopt, swiss), swiss);
}

} // namespace
} // namespace hollowmere
