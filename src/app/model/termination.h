#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace hollowmere {

// How the app ends: what a quit request must ask first, and the relaunch after a language
// change. The two flags are process-wide and main-thread only; each is set only while its own
// quit request runs.
namespace Termination {

enum class Step {
    confirmPendingWork, // ask "Items are being moved to the Trash" first; nothing else
    quit,               // quit at once
    offerTip,           // show the tip prompt, then quit
};

// What a quit request does: pending file work is always confirmed; the tip prompt is offered
// only to a quit from the menu, after space was freed, while the tip page is unopened for this
// version.
Step onQuitRequest(bool hasPendingFileWork, bool quittingFromMenu, bool tipPageOpened, uint64_t sessionFreedBytes);

bool quittingFromMenu();
bool relaunchRequested();
// Run `terminate` (the application's quit request, which returns only when the quit was
// refused) with the flag set, then clear it.
void quitFromMenu(const std::function<void()>& terminate);
void requestRelaunch(const std::function<void()>& terminate);

// The shell script that waits up to 30 s for process $1 to end, then starts $0 again.
QString relaunchScript();
// The arguments of /bin/sh that run it for this app and process.
QStringList relaunchArguments(const QString& appExecutable, qint64 pid);
// Starts the relaunch for this process, detached; a failure to start is ignored.
void startRelaunch();

} // namespace Termination

} // namespace hollowmere
