#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hollowmere {

// One snapshot as snapper's daemon describes it, with the two figures it gives on request.
struct SnapperSnapshot {
    uint32_t number = 0;
    int64_t date = 0; // seconds since 1970, UTC; 0 or less when snapper has none
    std::string description;
    std::string cleanup;    // snapper's cleanup algorithm; empty when none
    int64_t usedSpace = -1; // bytes only this snapshot holds; -1 without quota groups
    bool isDefault = false; // the default subvolume, which the system boots from
    friend bool operator==(const SnapperSnapshot&, const SnapperSnapshot&) = default;
};

// A refusal or error of snapper's daemon: its D-Bus error name ("error.no_permissions") and
// message, which for many errors is only the generic D-Bus failure name.
struct SnapperFailure {
    std::string name;
    std::string message;

    // The snapshot or its configuration is in use right now.
    bool isBusy() const;
    // Whether the message says more than the generic D-Bus failure name.
    bool hasOwnMessage() const;

    friend bool operator==(const SnapperFailure&, const SnapperFailure&) = default;
};

// Refusals of the helper that are not snapper's own.
namespace SnapperWords {
inline constexpr std::string_view noSuchConfig = "error.hollowmere.no_such_config";
inline constexpr std::string_view noSuchSnapshot = "error.hollowmere.no_such_snapshot";
inline constexpr std::string_view unreachable = "error.hollowmere.snapper_unreachable";
} // namespace SnapperWords

} // namespace hollowmere
