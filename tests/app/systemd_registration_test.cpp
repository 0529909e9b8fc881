/*
 * Tests how SystemdRegistration turns systemctl's is-enabled output into a status, and how it runs
 * systemctl and pkexec. Shell scripts in a temporary directory stand in for both and append each
 * call to a log file. Other tests check that the status query runs asynchronously and outlives its
 * owner, and how failed enabling is reported. SettingsStore is checked for keeping booleans across
 * reopening and for removing a key set to nothing.
 */
#include "run_task.h"

#include "platform/settings_store.h"
#include "platform/systemd_registration.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <memory>

namespace hollowmere {
namespace {

using Status = HelperRegistration::Status;

// enabled, enabled-runtime, static and indirect count as enabled. disabled and linked need
// approval. masked, not-found, empty output and error text count as not registered.
TEST(SystemdRegistration, MapsWhatSystemctlSaysToAStatus) {
    const struct {
        const char* said;
        Status status;
    } cases[] = {
        {"enabled\n", Status::enabled},
        {"enabled-runtime\n", Status::enabled},
        {"static\n", Status::enabled},
        {"indirect\n", Status::enabled},
        {"disabled\n", Status::requiresApproval},
        {"linked\n", Status::requiresApproval},
        {"masked\n", Status::notRegistered},
        {"not-found\n", Status::notRegistered},
        {"", Status::notRegistered},
        {"Failed to get unit file state: No such file\n", Status::notRegistered},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemdRegistration::statusOf(QString::fromUtf8(c.said)), c.status) << c.said;
}

// Stand-ins for systemctl and pkexec: shell scripts that note how they were called.
class FakeCommands {
public:
    // The scripts live in bin, and the calls log sits beside it.
    FakeCommands() { dir_.mkdir("bin"); }

    // Writes the script with a shebang and marks it executable (0755) so QProcess can run it
    // directly.
    void script(const char* name, const std::string& body) const {
        const std::string path = dir_ / (std::string("bin/") + name);
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        ::chmod(path.c_str(), 0755);
    }
    // Paths in order: systemctl, pkexec, then the helper switch. The switch is never created; it
    // only appears as pkexec's first argument.
    SystemdRegistration::Commands commands() const {
        return {QString::fromStdString(dir_ / "bin/systemctl"), QString::fromStdString(dir_ / "bin/pkexec"),
                QString::fromStdString(dir_ / "bin/hollowmere-helper-switch")};
    }
    // The whole call log, or empty when no script wrote to it.
    std::string calls() const {
        std::ifstream in(dir_ / "calls");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string callsFile() const { return dir_ / "calls"; }
    std::string path(const char* name) const { return dir_ / name; }

private:
    test::TempDir dir_;
};

TEST(SystemdRegistration, AsksSystemctlAndSwitchesOnAndOffThroughPkexec) {
    FakeCommands fake;
    // Logs its arguments and answers "disabled", which maps to requiresApproval.
    fake.script("systemctl", "echo \"systemctl $*\" >> " + fake.callsFile() + "\necho disabled");
    fake.script("pkexec", "echo \"pkexec $*\" >> " + fake.callsFile());
    SystemdRegistration registration(QStringLiteral("org.example.helper.socket"), fake.commands());

    EXPECT_EQ(test::runTask(registration.status()), Status::requiresApproval);
    EXPECT_EQ(test::runTask(registration.enable()), std::nullopt);
    EXPECT_EQ(test::runTask(registration.disable()), std::nullopt);
    // One is-enabled query, then pkexec running the helper switch with "on" and then "off".
    // Enabling and disabling never call systemctl themselves.
    EXPECT_EQ(fake.calls(), "systemctl is-enabled org.example.helper.socket\n"
                            "pkexec " +
                                fake.commands().helperSwitch.toStdString() + " on\n" + "pkexec " +
                                fake.commands().helperSwitch.toStdString() + " off\n");
}

TEST(SystemdRegistration, AsksWithoutBlockingTheEventLoop) {
    // systemctl answers only when the test lets it: the query must have returned by then.
    FakeCommands fake;
    const std::string go = fake.path("go");
    // Busy-waits until the go file exists, so systemctl cannot answer until the test creates it.
    fake.script("systemctl", "while [ ! -e " + go + " ]; do sleep 0.01; done\necho enabled");
    auto registration = std::make_unique<SystemdRegistration>(QStringLiteral("x.socket"), fake.commands());
    QCoro::Task<Status> asked = registration->status();
    // The task is not ready, so status() returned before systemctl answered.
    EXPECT_FALSE(asked.isReady());
    // The registration is destroyed while the query is pending; the task must still finish on its
    // own.
    registration.reset(); // the query does not need it any more
    std::ofstream(go) << "";
    EXPECT_EQ(test::runTask(std::move(asked)), Status::enabled);
}

// pkexec's exit 126 and 127 map to fixed reasons. For other failures the reason is the command's
// standard error when it wrote any, otherwise its exit status.
TEST(SystemdRegistration, ReportsWhyEnablingFailed) {
    const struct {
        const char* pkexec;
        const char* reason;
    } cases[] = {
        {"exit 126", "the password dialog was dismissed"},
        {"exit 127", "not authorised"},
        {"echo 'Failed to enable unit: Unit file x.socket does not exist.' >&2; exit 1",
         "Failed to enable unit: Unit file x.socket does not exist."},
        {"exit 3", "exited with status 3"},
    };
    for (const auto& c : cases) {
        FakeCommands fake;
        fake.script("pkexec", c.pkexec);
        SystemdRegistration registration(QStringLiteral("x.socket"), fake.commands());
        const std::optional<QString> reason = test::runTask(registration.enable());
        ASSERT_TRUE(reason) << c.pkexec;
        EXPECT_TRUE(reason->endsWith(QString::fromUtf8(c.reason))) << reason->toStdString();
    }
    // No systemctl or pkexec at all: nothing is registered, and enabling says why.
    SystemdRegistration missing(QStringLiteral("x.socket"),
                                {QStringLiteral("/nonexistent/systemctl"), QStringLiteral("/nonexistent/pkexec"),
                                 QStringLiteral("/nonexistent/hollowmere-helper-switch")});
    // Tools that cannot be started read as not registered, and enable() returns a reason rather
    // than nothing.
    EXPECT_EQ(test::runTask(missing.status()), Status::notRegistered);
    EXPECT_TRUE(test::runTask(missing.enable()));
}

TEST(SettingsStore, KeepsBooleansAndRemovesAbsentOnes) {
    test::TempDir dir;
    const QString file = QString::fromStdString(dir / "settings.conf");
    {
        SettingsStore store(file);
        EXPECT_EQ(store.boolean(QStringLiteral("a")), std::nullopt);
        store.setBoolean(QStringLiteral("a"), false);
        store.setBoolean(QStringLiteral("b"), true);
        store.setValue(QStringLiteral("c"), QStringLiteral("yes"));
        // Setting nothing removes b, so it reads back as absent rather than false.
        store.setBoolean(QStringLiteral("b"), std::nullopt);
    }
    SettingsStore again(file);
    EXPECT_EQ(again.boolean(QStringLiteral("a")), false);
    EXPECT_EQ(again.boolean(QStringLiteral("b")), std::nullopt);
    EXPECT_EQ(again.boolean(QStringLiteral("c")), std::nullopt) << "not a boolean";
}

} // namespace
} // namespace hollowmere
