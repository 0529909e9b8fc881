/*
 * Sorts snapper failures into busy ones and ones whose message says more than the generic D-Bus
 * failure name.
 */
#include "snapper_snapshot.h"

namespace hollowmere {

bool SnapperFailure::isBusy() const {
    return name == "error.snapshot_in_use" || name == "error.config_locked" || name == "error.config_in_use" ||
           name == "error.is_snapshot_mounted";
}

bool SnapperFailure::hasOwnMessage() const {
    return !message.empty() && message != "org.freedesktop.DBus.Error.Failed";
}

} // namespace hollowmere
