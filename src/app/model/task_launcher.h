#pragma once

#include <qcoro/qcorotask.h>

namespace hollowmere {

// Starts a task nobody awaits. What it throws is caught and traced under `what`, so no failure
// vanishes and none escapes into the event loop.
void launchTask(QCoro::Task<> task, const char* what);

} // namespace hollowmere
