/*
 * Tests Termination. The pure function onQuitRequest decides whether a quit first confirms pending
 * work, offers the tip page or quits at once. The static flags for quitting from the menu and for
 * relaunching are raised only while their callback runs. The relaunch script, started through
 * /bin/sh, waits for the old process to end before starting the app again.
 */
#include "model/termination.h"
#include "support/temp_dir.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace hollowmere {
namespace {

using Step = Termination::Step;

// Pending work always comes first. The tip is offered only when quitting from the menu, the tip
// page has not been opened and at least one byte was freed.
TEST(TerminationTest, QuitRequestSteps) {
    const struct {
        bool pendingWork, fromMenu, tipOpened;
        uint64_t freed;
        Step expected;
    } cases[] = {
        {true, true, false, 100, Step::confirmPendingWork}, // nothing else is asked
        {true, false, true, 0, Step::confirmPendingWork},
        {false, false, false, 100, Step::quit}, // closing the window never offers the tip
        {false, true, true, 100, Step::quit},   // tip page opened for this version
        {false, true, false, 0, Step::quit},    // nothing freed
        {false, true, false, 1, Step::offerTip},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Termination::onQuitRequest(c.pendingWork, c.fromMenu, c.tipOpened, c.freed), c.expected)
            << c.pendingWork << c.fromMenu << c.tipOpened << c.freed;
    }
}

// Each flag is raised only while its callback runs and is cleared afterwards, even when the
// callback throws.
TEST(TerminationTest, FlagsAreSetOnlyWhileTheirQuitRequestRuns) {
    std::vector<std::pair<bool, bool>> seen;
    const auto refused = [&] { seen.emplace_back(Termination::quittingFromMenu(), Termination::relaunchRequested()); };
    Termination::quitFromMenu(refused);
    Termination::requestRelaunch(refused);
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}}));
    EXPECT_FALSE(Termination::quittingFromMenu());
    EXPECT_FALSE(Termination::relaunchRequested()) << "a refused quit leaves the flag cleared";
    EXPECT_THROW(Termination::requestRelaunch([] { throw std::runtime_error("quit failed"); }), std::runtime_error);
    EXPECT_FALSE(Termination::relaunchRequested());
}

TEST(TerminationTest, RelaunchScriptStartsTheAppAgainOnceTheOldProcessHasEnded) {
    test::TempDir dir;
    const std::string marker = dir / "started";
    // The space in the path checks that the script quotes the app path.
    const std::string app = dir / "app with space";
    std::ofstream(app) << "#!/bin/sh\necho started > '" << marker << "'\n";
    ::chmod(app.c_str(), 0755);

    QProcess old;
    // The old process lives for 0.5 s. The marker is checked at 200 ms, while it still runs.
    old.start(QStringLiteral("/bin/sleep"), {QStringLiteral("0.5")});
    ASSERT_TRUE(old.waitForStarted());
    QProcess script;
    script.start(QStringLiteral("/bin/sh"),
                 Termination::relaunchArguments(QString::fromStdString(app), old.processId()));
    ASSERT_TRUE(script.waitForStarted());
    QThread::msleep(200);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(marker))) << "waits while the old process runs";
    ASSERT_TRUE(old.waitForFinished(5000));
    ASSERT_TRUE(script.waitForFinished(5000));
    // Polls up to 50 × 100 ms for the app the script started.
    for (int i = 0; i < 50 && !QFile::exists(QString::fromStdString(marker)); ++i)
        QThread::msleep(100);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(marker)));
}

} // namespace
} // namespace hollowmere
