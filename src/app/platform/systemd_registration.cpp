#include "systemd_registration.h"

#include "helperlink/install_layout.h"
#include "helperlink/service_names.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace hollowmere {

namespace {

constexpr std::chrono::milliseconds statusTimeout{5000}; // systemctl answers at once unless the system hangs

// pkexec's own exit statuses.
constexpr int dismissed = 126;
constexpr int notAuthorised = 127;

// Waits until the process has exited or failed to start, or `limit` has passed (none: no
// limit). The caller is resumed from the event loop, not from the process's signal: it may
// destroy the process.
class ProcessEnd {
public:
    ProcessEnd(QProcess& process, std::optional<std::chrono::milliseconds> limit)
        : process_(&process)
        , limit_(limit) {}

    bool await_ready() const { return process_->state() == QProcess::NotRunning; }
    void await_suspend(std::coroutine_handle<> caller) const {
        // The timer is the context of every connection: they end with it.
        auto* timer = new QTimer;
        timer->setSingleShot(true);
        const auto done = std::make_shared<bool>(false);
        const auto resume = [timer, caller, done] {
            if (std::exchange(*done, true)) return;
            timer->stop();
            timer->deleteLater();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [caller] { caller.resume(); }, Qt::QueuedConnection);
        };
        QObject::connect(process_, &QProcess::finished, timer, resume);
        QObject::connect(process_, &QProcess::errorOccurred, timer, [resume](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) resume();
        });
        QObject::connect(timer, &QTimer::timeout, timer, resume);
        if (limit_) timer->start(*limit_);
    }
    void await_resume() const noexcept {}

private:
    QProcess* process_;
    std::optional<std::chrono::milliseconds> limit_;
};

// Turns the helper on or off through our switch, which pkexec runs as root after asking for an
// administrator's password: it finds the switch's polkit action by its path (so the dialog says
// what the password is for). Answers the reason when it did not happen. Takes copies: the
// registration may be gone when it resumes.
QCoro::Task<std::optional<QString>> asAdministrator(SystemdRegistration::Commands commands, QString onOrOff) {
    const QString pkexec = commands.pkexec;
    QProcess process;
    process.start(pkexec, {commands.helperSwitch, onOrOff});
    // The administrator may take a while to type the password: no time limit.
    co_await ProcessEnd(process, std::nullopt);
    if (process.error() == QProcess::FailedToStart) co_return process.errorString();
    if (process.exitStatus() != QProcess::NormalExit) co_return QStringLiteral("%1 crashed").arg(pkexec);
    switch (process.exitCode()) {
    case 0:
        co_return std::nullopt;
    case dismissed:
        co_return QStringLiteral("the password dialog was dismissed");
    case notAuthorised:
        co_return QStringLiteral("not authorised");
    default:
        const QString said = QString::fromUtf8(process.readAllStandardError()).trimmed();
        co_return said.isEmpty() ? QStringLiteral("%1 exited with status %2").arg(pkexec).arg(process.exitCode())
                                 : said;
    }
}

} // namespace

SystemdRegistration::SystemdRegistration(QString unit, Commands commands)
    : unit_(std::move(unit))
    , commands_(std::move(commands)) {}

SystemdRegistration::SystemdRegistration(QString unit)
    : SystemdRegistration(std::move(unit), Commands{}) {}

SystemdRegistration::SystemdRegistration()
    : SystemdRegistration(QString::fromStdString(ServiceNames::socketUnit())) {}

QString SystemdRegistration::installedSwitch() {
    const std::optional<std::string> self = InstallLayout::ownExecutable();
    if (!self) return QStringLiteral("hollowmere-helper-switch");
    return QString::fromStdString(InstallLayout::helperOf(*self) + "-switch");
}

HelperRegistration::Status SystemdRegistration::statusOf(const QString& isEnabled) {
    const QString state = isEnabled.section(QLatin1Char('\n'), 0, 0).trimmed();
    // Units that systemd starts: enabled ones, and those pulled in some other way.
    static const QStringList started = {
        QStringLiteral("enabled"),  QStringLiteral("enabled-runtime"), QStringLiteral("static"),
        QStringLiteral("indirect"), QStringLiteral("generated"),       QStringLiteral("alias"),
    };
    // Installed but switched off: switching on is what registering does.
    static const QStringList installed = {
        QStringLiteral("disabled"),
        QStringLiteral("linked"),
        QStringLiteral("linked-runtime"),
    };
    if (started.contains(state)) return Status::enabled;
    if (installed.contains(state)) return Status::requiresApproval;
    return Status::notRegistered; // not-found, masked, or no systemd at all
}

QCoro::Task<HelperRegistration::Status> SystemdRegistration::status() {
    // The process belongs to this task, not to the registration: nothing here reads a member
    // after the first suspension, so the registration may go while systemctl runs.
    QProcess process;
    process.start(commands_.systemctl, {QStringLiteral("is-enabled"), unit_});
    co_await ProcessEnd(process, statusTimeout);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(); // at once: the process was just killed
        co_return Status::notRegistered;
    }
    if (process.exitStatus() != QProcess::NormalExit) co_return Status::notRegistered;
    co_return statusOf(QString::fromUtf8(process.readAllStandardOutput()));
}

QCoro::Task<std::optional<QString>> SystemdRegistration::enable() {
    return asAdministrator(commands_, QStringLiteral("on"));
}

QCoro::Task<std::optional<QString>> SystemdRegistration::disable() {
    return asAdministrator(commands_, QStringLiteral("off"));
}

} // namespace hollowmere
