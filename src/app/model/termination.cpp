/*
 * Decides what a quit request does and holds two process-wide flags that tell the quit path
 * whether the request came from the menu or from a relaunch. The flags are raised only while the
 * caller's terminate function runs. startRelaunch hands a detached shell the job of starting the
 * executable again once this process has ended.
 */
#include "termination.h"

#include <QCoreApplication>
#include <QProcess>

namespace hollowmere {

namespace {

bool quittingFromMenuFlag = false;
bool relaunchRequestedFlag = false;

// Sets `flag` for the duration of a call, clearing it also when the call throws.
class Raised {
public:
    explicit Raised(bool& flag)
        : flag_(flag) {
        flag_ = true;
    }
    ~Raised() { flag_ = false; }
    Raised(const Raised&) = delete;
    Raised& operator=(const Raised&) = delete;

private:
    bool& flag_;
};

} // namespace

Termination::Step Termination::onQuitRequest(bool hasPendingFileWork, bool quittingFromMenu, bool tipPageOpened,
                                             uint64_t sessionFreedBytes) {
    if (hasPendingFileWork) return Step::confirmPendingWork;
    // Only a quit from the menu, with the tip page unopened and at least one byte freed, reaches
    // offerTip; a menu quit with 0 bytes freed quits at once.
    if (!quittingFromMenu || tipPageOpened || sessionFreedBytes == 0) return Step::quit;
    return Step::offerTip;
}

bool Termination::quittingFromMenu() {
    return quittingFromMenuFlag;
}

bool Termination::relaunchRequested() {
    return relaunchRequestedFlag;
}

void Termination::quitFromMenu(const std::function<void()>& terminate) {
    // The destructor of Raised clears the flag when terminate returns, because the quit was
    // refused, and also when it throws, so a later quit from elsewhere never sees it still set.
    const Raised raised(quittingFromMenuFlag);
    terminate();
}

void Termination::requestRelaunch(const std::function<void()>& terminate) {
    const Raised raised(relaunchRequestedFlag);
    terminate();
}

QString Termination::relaunchScript() {
    return QStringLiteral("i=0; while /bin/kill -0 \"$1\" 2>/dev/null && [ $i -lt 150 ]; do /bin/sleep 0.2; "
                          "i=$((i+1)); done; \"$0\" &");
}

QStringList Termination::relaunchArguments(const QString& appExecutable, qint64 pid) {
    // With sh -c, the argument after the script becomes $0 and the next one $1, so the script
    // polls the pid every 0.2 s, at most 150 times, then starts the executable.
    return {QStringLiteral("-c"), relaunchScript(), appExecutable, QString::number(pid)};
}

void Termination::startRelaunch() {
    QProcess::startDetached(QStringLiteral("/bin/sh"), relaunchArguments(QCoreApplication::applicationFilePath(),
                                                                         QCoreApplication::applicationPid()));
}

} // namespace hollowmere
