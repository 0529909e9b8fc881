#pragma once

#include <optional>

namespace hollowmere {

// The step of the administrator set-up sheet being shown.
enum class AdminStep {
    intro,            // what scanning as administrator means; Continue registers the helper
    notAdministrator, // this user cannot
    approve,          // the helper waits for an administrator to switch it on
    appAccess,        // the app itself lacks Full Disk Access (never on Linux: FullDiskAccess)
    fullDiskAccess,   // the helper lacks Full Disk Access (never on Linux either)
};
using OptionalAdminStep = std::optional<AdminStep>;

} // namespace hollowmere
