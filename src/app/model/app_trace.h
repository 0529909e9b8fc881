#pragma once

#include <QLoggingCategory>

namespace hollowmere {

// The app's diagnostic trace lines ("scan started: PATH", ...): off unless
// QT_LOGGING_RULES="hollowmere.trace=true"; they never reach the user.
Q_DECLARE_LOGGING_CATEGORY(appTrace)

} // namespace hollowmere
