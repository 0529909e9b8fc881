/*
 * Tests Wording::forLinux, which replaces macOS names of places and tools (macOS, this Mac,
 * Finder, Touch ID) with Linux wording and leaves any other text unchanged. It also scans every
 * source text in the translation catalogue and expects each to come through unchanged, meaning all
 * of them are already worded for Linux.
 */
#include "model/wording.h"

#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace hollowmere {
namespace {

// Finder becomes File Manager in a title and the file manager in a sentence, with a capital at the
// start. "Touch ID or" is dropped, and text without such names passes through as is.
TEST(Wording, ReplacesOnlyTheNamesOfMacPlacesAndTools) {
    const struct {
        const char* mac;
        const char* here;
    } cases[] = {
        {"macOS needs this folder: it stays where it is.", "The system needs this folder: it stays where it is."},
        {"Only an administrator of this Mac can use Hollowmere.",
         "Only an administrator of this computer can use Hollowmere."},
        {"Show in Finder", "Show in File Manager"},
        {"Open it in Finder. Finder knows.", "Open it in the file manager. The file manager knows."},
        {"Same as macOS", "Same as the system"},
        {"Allow it with Touch ID or your password.", "Allow it with your password."},
        {"It is kept by macOS, not by you.", "It is kept by the system, not by you."},
        {"", ""},
        {"Hollowmere couldn't reach its helper: ", "Hollowmere couldn't reach its helper: "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Wording::forLinux(c.mac), c.here) << c.mac;
}

// Every text the app shows is written with the Linux words: the catalogue lists them all.
TEST(Wording, EveryTextOfTheCatalogueIsWordedForLinux) {
    // HOLLOWMERE_CATALOGUE is a path given at build time, pointing to an XML file whose source
    // elements hold the app's texts.
    QFile file(QStringLiteral(HOLLOWMERE_CATALOGUE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << HOLLOWMERE_CATALOGUE;
    QXmlStreamReader xml(&file);
    int sources = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("source")) continue;
        const std::string text = xml.readElementText().toStdString();
        EXPECT_EQ(Wording::forLinux(text), text);
        ++sources;
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // More than 200 sources shows that the catalogue was actually found and read, not an empty or
    // wrong file.
    EXPECT_GT(sources, 200);
}

} // namespace
} // namespace hollowmere
