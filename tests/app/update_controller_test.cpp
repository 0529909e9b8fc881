/*
 * Tests UpdateController. It asks a factory to start an updater only when both a feed and a key
 * are present, and forwards settings and checks to it. A fake updater records each call into a
 * record owned by the test, which outlives it. Without an updater the controller keeps the
 * automatic-check setting itself. A separate test covers AboutCredits: the warranty text alone,
 * plus the licence notices only when they read as valid UTF-8.
 */
#include "model/about_credits.h"
#include "model/update_controller.h"
#include "support/temp_dir.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <fstream>

namespace hollowmere {
namespace {

struct UpdaterRecord {
    bool automaticallyChecks = true;
    // Every value the controller sets, in order, including repeats.
    std::vector<bool> handed;
    int checks = 0;
};

class FakeUpdater : public Updater {
public:
    explicit FakeUpdater(UpdaterRecord& record)
        : record_(record) {}
    bool automaticallyChecks() const override { return record_.automaticallyChecks; }
    void setAutomaticallyChecks(bool on) override {
        record_.automaticallyChecks = on;
        record_.handed.push_back(on);
    }
    void checkForUpdates() override { ++record_.checks; }

private:
    UpdaterRecord& record_;
};

TEST(UpdateControllerTest, StartsOnlyWithAFeedAndAKey) {
    const struct {
        const char* feed;
        const char* key;
        bool starts;
        bool configured;
    } cases[] = {
        {"https://example.org/versions.xml", "KEY", true, true},
        {"https://example.org/versions.xml", "", true, false},
        {"", "KEY", true, false},
        {"https://example.org/versions.xml", "KEY", false, false}, // the mechanism fails to start
    };
    for (const auto& c : cases) {
        UpdaterRecord record;
        int started = 0;
        // The factory counts its calls and returns nullptr when c.starts is false, the same as an
        // updater failing to start.
        UpdateController controller({c.feed, c.key}, [&](const UpdateController::Configuration&) {
            ++started;
            return c.starts ? std::make_unique<FakeUpdater>(record) : nullptr;
        });
        EXPECT_EQ(controller.isConfigured(), c.configured) << c.feed << " / " << c.key;
        // When configured, this is the fake's initial true. Otherwise the controller reports
        // false.
        EXPECT_EQ(controller.automaticallyChecks(), c.configured) << "the updater's own setting when started";
        controller.checkNow();
        EXPECT_EQ(record.checks, c.configured ? 1 : 0);
        // The factory is called only when neither the feed nor the key is empty.
        EXPECT_EQ(started, c.feed[0] && c.key[0] ? 1 : 0);
    }
    // This build carries no feed: updates come with the system's packages.
    EXPECT_FALSE(UpdateController().isConfigured());
}

TEST(UpdateControllerTest, SettingTheSameValueStillReachesTheUpdaterButNotifiesNobody) {
    UpdaterRecord record;
    UpdateController controller({"https://example.org/v.xml", "KEY"}, [&](const UpdateController::Configuration&) {
        return std::make_unique<FakeUpdater>(record);
    });
    QSignalSpy changes(&controller, &UpdateController::automaticallyChecksChanged);
    // Cleared so that only the three calls below are compared.
    record.handed.clear();
    controller.setAutomaticallyChecks(true);
    controller.setAutomaticallyChecks(false);
    controller.setAutomaticallyChecks(false);
    // The first true equals the current value, yet it still reaches the updater. Only the change
    // to false signals, so there is one notification.
    EXPECT_EQ(record.handed, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(changes.count(), 1);

    UpdateController unconfigured;
    QSignalSpy unconfiguredChanges(&unconfigured, &UpdateController::automaticallyChecksChanged);
    // With no updater the value is stored in the controller, and the change from false signals
    // once.
    unconfigured.setAutomaticallyChecks(true);
    EXPECT_TRUE(unconfigured.automaticallyChecks()) << "kept as a stored value";
    EXPECT_EQ(unconfiguredChanges.count(), 1);
}

TEST(AboutCreditsTest, AppendsTheNoticesOnlyWhenTheyRead) {
    const QString warranty = QStringLiteral(
        "Hollowmere is distributed for free in the hope that it will be useful, but as is and without warranties.");
    test::TempDir dir;
    std::ofstream(dir / "good.txt") << "Library \xC3\xA8 MIT";
    // A lone lead byte is invalid UTF-8, so these notices are dropped like a missing file.
    std::ofstream(dir / "bad.txt") << "Library \xC3 MIT";
    EXPECT_EQ(AboutCredits::text(QString::fromStdString(dir / "good.txt")),
              warranty +
                  QStringLiteral("\n\nHollowmere includes the following open source software.\n\nLibrary \u00E8 MIT"));
    EXPECT_EQ(AboutCredits::text(QString::fromStdString(dir / "bad.txt")), warranty);
    EXPECT_EQ(AboutCredits::text(QString::fromStdString(dir / "missing.txt")), warranty);

    // The notices built into the app name every library it links.
    const QString shipped = AboutCredits::text();
    // The notices compiled into the app must name each of these libraries and licences.
    for (const char* library : {"Qt 6", "QCoro", "libsystemd", "GNU C Library", "libstdc++", "MIT", "LGPL-3.0"}) {
        EXPECT_TRUE(shipped.contains(QString::fromLatin1(library))) << library;
    }
}

} // namespace
} // namespace hollowmere
