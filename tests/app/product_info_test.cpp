/*
 * Tests the product information features: the version text, a problem report's system summary and
 * mail link, web pages chosen by the running language, and the remembered acceptance of the terms
 * and opening of the tip page. Functions that take their inputs directly are checked exactly.
 * Overloads that read the running build or system are checked only for their shape.
 * RecordingUrlOpener collects URLs instead of opening them, and a SettingsStore in a temporary
 * folder holds what is remembered.
 */
#include "fake_desktop.h"

#include "model/app_version.h"
#include "model/problem_report.h"
#include "model/product_site.h"
#include "model/settings_keys.h"
#include "model/terms_of_use.h"
#include "model/tip_jar.h"
#include "platform/settings_store.h"
#include "support/temp_dir.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace hollowmere {
namespace {

TEST(ProductInfoTest, VersionTextFallsBackForMissingParts) {
    // Joins the version and the build as "version (build)". An empty version falls back to 0.0.0
    // and an empty build to 0, each on its own.
    EXPECT_EQ(AppVersion::text("2.1", "57"), QStringLiteral("2.1 (57)"));
    EXPECT_EQ(AppVersion::text("", ""), QStringLiteral("0.0.0 (0)"));
    EXPECT_EQ(AppVersion::text("2.1", ""), QStringLiteral("2.1 (0)"));
    // This build's: the project's version and a build number.
    EXPECT_TRUE(AppVersion::text().contains(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+ \\(\\w+\\)$"))))
        << AppVersion::text().toStdString();
}

TEST(ProductInfoTest, SystemSummaryNamesTheDistributionAndKernel) {
    const struct {
        const char* what;
        std::optional<QByteArray> osRelease;
        std::optional<QByteArray> kernel;
        const char* line2;
    } cases[] = {
        {"quoted", QByteArray("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n"),
         QByteArray("6.1.0-18-amd64"), "Debian GNU/Linux 12 (bookworm) (6.1.0-18-amd64)"},
        {"bare with an escaped space", QByteArray("PRETTY_NAME=Arch\\ Linux"), QByteArray("6.9.1-arch1"),
         "Arch Linux (6.9.1-arch1)"},
        {"single quotes keep backslashes", QByteArray("PRETTY_NAME='Fedora \\ 40'\n"), QByteArray("6.8"),
         "Fedora \\ 40 (6.8)"},
        {"escaped quote", QByteArray("PRETTY_NAME=\"Say \\\"hi\\\"\""), QByteArray("6.8"), "Say \"hi\" (6.8)"},
        {"no kernel release", QByteArray("PRETTY_NAME=\"Ubuntu 24.04 LTS\""), std::nullopt, "Ubuntu 24.04 LTS"},
        {"no PRETTY_NAME", QByteArray("NAME=Gentoo\n"), QByteArray("6.6"), "Linux (6.6)"},
        {"empty PRETTY_NAME", QByteArray("PRETTY_NAME=\"\"\n"), QByteArray("6.6"), "Linux (6.6)"},
        {"no os-release", std::nullopt, std::nullopt, "Linux"},
        {"invalid UTF-8 repaired", QByteArray("PRETTY_NAME=\"Caf\xE9\""), QByteArray("6.6"), "Caf\uFFFD (6.6)"},
    };
    // The second line is PRETTY_NAME followed by the kernel release in parentheses, read with
    // shell-like rules. Double quotes take backslash escapes, single quotes keep backslashes, and
    // a bare value takes an escaped space. A missing or empty name gives Linux, and invalid UTF-8
    // becomes a replacement character.
    for (const auto& c : cases) {
        // The final true is the access flag, written as "allowed"; false gives "not allowed".
        const QString summary = ProblemReport::systemSummary("2.1 (57)", c.osRelease, c.kernel, true);
        EXPECT_EQ(summary, QStringLiteral("Hollowmere 2.1 (57)\n") + QString::fromUtf8(c.line2) +
                               QStringLiteral("\nFull Disk Access: allowed"))
            << c.what;
    }
    EXPECT_TRUE(ProblemReport::systemSummary("1 (1)", std::nullopt, std::nullopt, false)
                    .endsWith(QStringLiteral("\nFull Disk Access: not allowed")));
    // This system's: three lines, no final line break.
    const QStringList lines = ProblemReport::systemSummary(true).split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Hollowmere ") + AppVersion::text());
    EXPECT_FALSE(lines[1].isEmpty());
}

TEST(ProductInfoTest, MailUrlEscapesEverythingOutsideTheUnreservedSet) {
    const QString summary = QStringLiteral("Hollowmere 2.1 (57)\nDebian 12 (6.1)\nFull Disk Access: allowed");
    // Only unreserved characters stay bare, so "(57)" becomes %2857%29. The body is the question,
    // a line break plus three blank lines, then the summary with a line break appended.
    const QByteArray expected =
        "mailto:support@hollowmere.org?subject=Problem%20with%20Hollowmere%202.1%20%2857%29"
        "&body=What%20happened%2C%20and%20what%20were%20you%20doing%20just%20before%3F%0A%0A%0A%0A"
        "Hollowmere%202.1%20%2857%29%0ADebian%2012%20%286.1%29%0AFull%20Disk%20Access%3A%20allowed%0A";
    EXPECT_EQ(ProblemReport::mailUrlText("2.1 (57)", summary), expected);
    const QUrl url = ProblemReport::mailUrl("2.1 (57)", summary);
    EXPECT_TRUE(url.isValid());
    // toEncoded must give the same bytes, so the QUrl must not re-normalize the escapes it was
    // given.
    EXPECT_EQ(url.toEncoded(), expected) << "the URL keeps the escapes as written";

    // Letters, digits and -._~ pass unchanged. A non-ASCII character is encoded as its UTF-8
    // bytes, two escapes here.
    EXPECT_EQ(ProblemReport::percentEncoded(QStringLiteral("aZ09-._~ &?=/+%\u00E8")),
              QByteArray("aZ09-._~%20%26%3F%3D%2F%2B%25%C3%A8"));
    EXPECT_TRUE(ProblemReport::informativeText().startsWith(QStringLiteral("Email support@hollowmere.org and tell")));
}

TEST(ProductInfoTest, WebPagesFollowTheRunningLanguage) {
    const struct {
        std::optional<QString> running;
        const char* url;
    } cases[] = {
        {QStringLiteral("it"), "https://hollowmere.org/condizioni"},
        {QStringLiteral("en"), "https://hollowmere.org/en/terms"},
        {QStringLiteral("it-IT"), "https://hollowmere.org/en/terms"},
        {std::nullopt, "https://hollowmere.org/en/terms"},
    };
    test::RecordingUrlOpener opener;
    // The first path is used only when the running localization is exactly it. A region-qualified
    // it-IT, or no localization at all, gives the second path.
    for (const auto& c : cases) {
        ProductSite::openWebPage(opener, "/condizioni", "/en/terms", c.running);
        EXPECT_EQ(opener.opened.back(), QUrl(QString::fromLatin1(c.url)));
    }
}

TEST(ProductInfoTest, TermsAndTipPageAreRemembered) {
    test::TempDir dir;
    SettingsStore settings(QString::fromStdString(dir / "settings.conf"));
    const QString version = QStringLiteral("2.1 (57)");

    EXPECT_FALSE(TermsOfUse::accepted(settings));
    settings.setValue(SettingsKeys::key(SettingsKeys::termsAcceptedVersion), QStringLiteral("2025-01-01"));
    EXPECT_FALSE(TermsOfUse::accepted(settings)) << "older terms count as not accepted";
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Stores the current terms version and the given time. Both are read back from the settings to
    // check what was stored.
    TermsOfUse::recordAcceptance(settings, now);
    EXPECT_TRUE(TermsOfUse::accepted(settings));
    EXPECT_EQ(settings.value(SettingsKeys::key(SettingsKeys::termsAcceptedVersion)).toString(),
              QString::fromLatin1(TermsOfUse::currentVersion));
    EXPECT_EQ(settings.value(SettingsKeys::key(SettingsKeys::termsAcceptedAt)).toDateTime(), now);

    test::RecordingUrlOpener opener;
    EXPECT_FALSE(TipJar::tipPageOpened(settings, version));
    // The opening is remembered per version string, so a later version reports the page as not
    // opened.
    TipJar::openTipPage(settings, opener, version);
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], QUrl(QStringLiteral("https://ko-fi.com/hollowmere")));
    EXPECT_TRUE(TipJar::tipPageOpened(settings, version));
    EXPECT_FALSE(TipJar::tipPageOpened(settings, QStringLiteral("2.2 (60)"))) << "a new version asks again";
}

} // namespace
} // namespace hollowmere
