/*
 * Defines the trace category; by default only warnings and worse are logged.
 */
#include "app_trace.h"

namespace hollowmere {

Q_LOGGING_CATEGORY(appTrace, "hollowmere.trace", QtWarningMsg)

} // namespace hollowmere
