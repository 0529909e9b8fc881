#pragma once

#include <QLoggingCategory>

namespace hollowmere {

// The app's one diagnostic category, "hollowmere.trace", defined in app_trace.cpp alone. Its trace
// lines ("scan started: PATH", ...) are off unless QT_LOGGING_RULES="hollowmere.trace=true"; only
// the warnings of work that failed with nobody awaiting it are on. None reaches the user.
Q_DECLARE_LOGGING_CATEGORY(appTrace)

} // namespace hollowmere
