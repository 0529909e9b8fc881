/*
 * Tests SizeFormat in the decimal and binary unit systems, the settings value that chooses between
 * them, and the singular and plural count phrases. SetUp fixes the default locale to US English so
 * that the separators are predictable. TearDown restores the C locale so that later tests are not
 * affected.
 */
#include "model/size_format.h"
#include "platform/settings_store.h"
#include "support/temp_dir.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

namespace hollowmere {
namespace {

class SizeFormatTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Resets the default locale, which the first test also changes to Italian.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(SizeFormatTest, WritesCountsInBothUnitSystems) {
    const SizeFormat decimal{SizeUnits::decimal};
    const SizeFormat binary{SizeUnits::binary};
    const struct {
        int64_t bytes;
        const char* decimal;
        const char* binary;
    } cases[] = {
        {0, "Zero KB", "Zero KB"},
        {-5, "Zero KB", "Zero KB"},
        {1, "1 byte", "1 byte"},
        {1000, "1.00 KB", "1,000 bytes"},
        {999'999, "1.00 MB", "977 KB"},
        {1'000'000'000, "1.00 GB", "954 MB"},
        {1'048'575'999, "1.05 GB", "1,000 MB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decimal.format(c.bytes).toStdString(), c.decimal) << c.bytes;
        EXPECT_EQ(binary.format(c.bytes).toStdString(), c.binary) << c.bytes;
    }
    // Unsigned counts are clamped to the largest signed one, then written the same way.
    const uint64_t largest = std::numeric_limits<int64_t>::max();
    EXPECT_EQ(decimal.format(std::numeric_limits<uint64_t>::max()), decimal.format(largest));
    // The clamped 2^63 − 1 bytes divided by 2^60 ≈ 8.00, written as EB.
    EXPECT_EQ(binary.format(std::numeric_limits<uint64_t>::max()).toStdString(), "8.00 EB");
    // The number follows the locale.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    // The Italian locale writes 1,234,567 as "1,23 MB", with a comma as the decimal separator.
    EXPECT_EQ(decimal.format(int64_t{1'234'567}).toStdString(), "1,23 MB");
}

TEST_F(SizeFormatTest, StoredUnitsReadAnythingButBinaryAsDecimal) {
    test::TempDir dir;
    SettingsStore settings(QString::fromStdString(dir / "settings.conf"));
    // An empty settings file reads as decimal.
    EXPECT_EQ(SizeUnitsInfo::stored(settings), SizeUnits::decimal);
    const struct {
        const char* raw;
        SizeUnits units;
    } cases[] = {{"binary", SizeUnits::binary},
                 {"decimal", SizeUnits::decimal},
                 {"Binary", SizeUnits::decimal},
                 {"", SizeUnits::decimal}};
    // Only the exact lowercase "binary" selects binary: "Binary" and the empty string read as
    // decimal.
    for (const auto& c : cases) {
        settings.setValue(SizeUnitsInfo::settingsKey, QString::fromLatin1(c.raw));
        EXPECT_EQ(SizeUnitsInfo::stored(settings), c.units) << c.raw;
    }
    // rawValue and fromRaw invert each other for every unit.
    for (const SizeUnits units : SizeUnitsInfo::all)
        EXPECT_EQ(SizeUnitsInfo::fromRaw(SizeUnitsInfo::rawValue(units)), units);
    EXPECT_EQ(SizeUnitsInfo::settingsText(SizeUnits::decimal).toStdString(),
              "Decimal, like the file manager (1 GB = 1,000 MB)");
}

TEST_F(SizeFormatTest, CountPhrasesUseTheSingularOnlyForOne) {
    const struct {
        QString (*phrase)(int64_t);
        const char* one;
        const char* many; // for 1234
    } cases[] = {
        {CountPhrase::items, "1 item", "1,234 items"},
        {CountPhrase::moveConfirmation, "Move 1 item to the Trash?", "Move 1,234 items to the Trash?"},
        {CountPhrase::moveFailure, "1 item couldn't be moved to the Trash",
         "1,234 items couldn't be moved to the Trash"},
        {CountPhrase::putBackFailure, "1 item couldn't be put back", "1,234 items couldn't be put back"},
        {CountPhrase::smallItems, "1 small item", "1,234 small items"},
        {CountPhrase::moreSmallItems, "1 more small item", "1,234 more small items"},
    };
    // The singular appears only for 1, and 1234 takes the locale's group separator.
    for (const auto& c : cases) {
        EXPECT_EQ(c.phrase(1).toStdString(), c.one);
        EXPECT_EQ(c.phrase(1234).toStdString(), c.many);
    }
    // Zero takes the plural.
    EXPECT_EQ(CountPhrase::items(0).toStdString(), "0 items");
}

} // namespace
} // namespace hollowmere
