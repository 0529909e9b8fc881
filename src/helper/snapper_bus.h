#pragma once

#include "helperlink/helper_message.h"

#include <cstdint>
#include <string>

namespace hollowmere {

// The helper's client of snapper's daemon (org.opensuse.Snapper on the system bus, or on
// DBUS_SYSTEM_BUS_ADDRESS when set), asked as root. Each call opens a bus connection of its
// own and blocks the calling thread until snapper answers. A configuration or snapshot that
// does not exist is refused before anything is changed.
namespace SnapperBus {

// The snapshots of `config` with the default one marked and, where quota groups are set up,
// the space each one alone holds.
ListSnapshotsReply list(const std::string& config);
// Deletes snapshot `number` of `config` and returns when snapper has deleted it.
DeleteSnapshotReply remove(const std::string& config, uint32_t number);

} // namespace SnapperBus

} // namespace hollowmere
