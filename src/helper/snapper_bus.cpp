/*
 * Asks snapper's daemon over sd-bus to list or delete snapshots; each public call opens its own
 * system-bus connection, which the unique_ptr deleters close on every return path. Both calls
 * first confirm through ListConfigs that the configuration exists and then fetch ListSnapshots.
 * list() adds the default mark and per-snapshot used space from further calls. remove() refuses a
 * number that is not listed, then sends DeleteSnapshots followed by Sync. Failures that carry no
 * D-Bus error name of snapper's, and replies that do not parse, become the unreachable word.
 */
#include "snapper_bus.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <variant>

namespace hollowmere::SnapperBus {

namespace {

constexpr const char* service = "org.opensuse.Snapper";
constexpr const char* object = "/org/opensuse/Snapper";
constexpr const char* interface = "org.opensuse.Snapper";
// Deleting a large snapshot makes snapper wait for btrfs; listing is quick.
constexpr std::chrono::microseconds listTimeout = std::chrono::seconds(30);
constexpr std::chrono::microseconds deleteTimeout = std::chrono::seconds(300);

// Flushes queued messages before closing and dropping the connection, so nothing already sent is
// lost when a Bus goes out of scope.
struct BusClose {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
struct MessageUnref {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using Bus = std::unique_ptr<sd_bus, BusClose>;
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;

// The name is either a SnapperWords word or a D-Bus error name taken from snapper, with snapper's
// message beside it.
SnapperFailure failure(std::string_view name, std::string message = {}) {
    return SnapperFailure{std::string(name), std::move(message)};
}

// The opened bus, or why not.
std::variant<Bus, SnapperFailure> openBus() {
    sd_bus* opened = nullptr;
    if (sd_bus_open_system(&opened) < 0) return failure(SnapperWords::unreachable);
    return Bus(opened);
}

// Calls `method` with arguments appended by `append`; the reply, or snapper's error.
template <class Append>
std::variant<Message, SnapperFailure> call(sd_bus* bus, const char* method, std::chrono::microseconds timeout,
                                           Append append) {
    sd_bus_message* made = nullptr;
    // A request that cannot be built or filled never reaches the daemon, so it counts as
    // unreachable rather than as a refusal.
    if (sd_bus_message_new_method_call(bus, &made, service, object, interface, method) < 0)
        return failure(SnapperWords::unreachable);
    const Message request(made);
    if (append(request.get()) < 0) return failure(SnapperWords::unreachable);
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* answered = nullptr;
    // sd_bus_call takes its timeout in microseconds, which is why the timeouts are declared as
    // microsecond durations; a method error fills `error` and makes the result negative.
    const int r = sd_bus_call(bus, request.get(), static_cast<uint64_t>(timeout.count()), &error, &answered);
    if (r < 0) {
        // An error that has a D-Bus name keeps that name and message; one without a name is only
        // unreachable.
        SnapperFailure f =
            error.name ? failure(error.name, error.message ? error.message : "") : failure(SnapperWords::unreachable);
        // A daemon that is not there and cannot be started is no refusal of snapper's.
        if (sd_bus_error_has_name(&error, SD_BUS_ERROR_SERVICE_UNKNOWN) ||
            sd_bus_error_has_name(&error, SD_BUS_ERROR_NAME_HAS_NO_OWNER))
            f.name = std::string(SnapperWords::unreachable);
        sd_bus_error_free(&error);
        return f;
    }
    return Message(answered);
}

// Walks the array of (name, subvolume, properties) records: none when the name is found,
// noSuchConfig when the array ends without it, unreachable when a record does not parse.
std::optional<SnapperFailure> configExists(sd_bus* bus, const std::string& config) {
    auto reply = call(bus, "ListConfigs", listTimeout, [](sd_bus_message*) { return 0; });
    if (auto* f = std::get_if<SnapperFailure>(&reply)) return *f;
    sd_bus_message* m = std::get<Message>(reply).get();
    if (sd_bus_message_enter_container(m, 'a', "(ssa{ss})") < 0) return failure(SnapperWords::unreachable);
    // enter_container returns 0 past the last record; a negative result also ends the loop and so
    // also gives noSuchConfig.
    while (sd_bus_message_enter_container(m, 'r', "ssa{ss}") > 0) {
        const char* name = nullptr;
        const char* subvolume = nullptr;
        // The properties dictionary is skipped and the record exited so that the next
        // enter_container lands on the following record.
        if (sd_bus_message_read(m, "ss", &name, &subvolume) < 0 || sd_bus_message_skip(m, "a{ss}") < 0 ||
            sd_bus_message_exit_container(m) < 0)
            return failure(SnapperWords::unreachable);
        if (config == name) return std::nullopt;
    }
    return failure(SnapperWords::noSuchConfig);
}

// Reads the number, type, pre number, date, uid, description and cleanup of each record, keeps
// only number, date, description and cleanup, and preserves snapper's order; list() fills the
// rest.
std::variant<std::vector<SnapperSnapshot>, SnapperFailure> snapshots(sd_bus* bus, const std::string& config) {
    auto reply = call(bus, "ListSnapshots", listTimeout,
                      [&](sd_bus_message* m) { return sd_bus_message_append(m, "s", config.c_str()); });
    if (auto* f = std::get_if<SnapperFailure>(&reply)) return *f;
    sd_bus_message* m = std::get<Message>(reply).get();
    std::vector<SnapperSnapshot> list;
    if (sd_bus_message_enter_container(m, 'a', "(uquxussa{ss})") < 0) return failure(SnapperWords::unreachable);
    while (sd_bus_message_enter_container(m, 'r', "uquxussa{ss}") > 0) {
        uint32_t number = 0;
        uint16_t type = 0;
        uint32_t pre = 0;
        int64_t date = 0;
        uint32_t uid = 0;
        const char* description = nullptr;
        const char* cleanup = nullptr;
        // Type, pre number and uid must still be read to reach the strings behind them, even
        // though they are dropped.
        if (sd_bus_message_read(m, "uquxuss", &number, &type, &pre, &date, &uid, &description, &cleanup) < 0 ||
            sd_bus_message_skip(m, "a{ss}") < 0 || sd_bus_message_exit_container(m) < 0)
            return failure(SnapperWords::unreachable);
        SnapperSnapshot s;
        s.number = number;
        s.date = date;
        s.description = description;
        s.cleanup = cleanup;
        list.push_back(std::move(s));
    }
    return list;
}

// The snapshot the system boots from, if snapper knows one for this configuration.
std::optional<uint32_t> defaultSnapshot(sd_bus* bus, const std::string& config) {
    // Every failure, snapper's refusal included, is folded into no default, so list() still
    // succeeds without the mark.
    auto reply = call(bus, "GetDefaultSnapshot", listTimeout,
                      [&](sd_bus_message* m) { return sd_bus_message_append(m, "s", config.c_str()); });
    if (!std::holds_alternative<Message>(reply)) return std::nullopt;
    int valid = 0;
    uint32_t number = 0;
    // The reply is a flag and a number, and the number counts only when the flag is set; sd-bus
    // reads a 'b' into an int.
    if (sd_bus_message_read(std::get<Message>(reply).get(), "bu", &valid, &number) < 0 || !valid) return std::nullopt;
    return number;
}

// Snapper's used space of one snapshot; -1 where quota groups are not set up.
int64_t usedSpace(sd_bus* bus, const std::string& config, uint32_t number) {
    // One call per snapshot; a failed call and an unreadable reply both give -1, the same value as
    // missing quota groups.
    auto reply = call(bus, "GetUsedSpace", listTimeout,
                      [&](sd_bus_message* m) { return sd_bus_message_append(m, "su", config.c_str(), number); });
    if (!std::holds_alternative<Message>(reply)) return -1;
    uint64_t bytes = 0;
    if (sd_bus_message_read(std::get<Message>(reply).get(), "t", &bytes) < 0) return -1;
    // A count beyond int64 also gives -1 instead of wrapping to a negative size, so 2^63 bytes
    // reads as unknown.
    return bytes > uint64_t(INT64_MAX) ? -1 : int64_t(bytes);
}

} // namespace

// configExists runs first so that an unknown name gives noSuchConfig; only failures to open, check
// or list fail the whole reply, while the default and the sizes are best effort.
ListSnapshotsReply list(const std::string& config) {
    auto opened = openBus();
    if (auto* f = std::get_if<SnapperFailure>(&opened)) return {{}, *f};
    sd_bus* bus = std::get<Bus>(opened).get();
    if (auto missing = configExists(bus, config)) return {{}, *missing};
    auto listed = snapshots(bus, config);
    if (auto* f = std::get_if<SnapperFailure>(&listed)) return {{}, *f};
    ListSnapshotsReply reply{std::move(std::get<std::vector<SnapperSnapshot>>(listed)), std::nullopt};
    // Fetched once and compared with each number, so a default of 42 marks only the snapshots
    // numbered 42, and with no default none is marked.
    const std::optional<uint32_t> booted = defaultSnapshot(bus, config);
    for (SnapperSnapshot& s : reply.snapshots) {
        s.isDefault = booted && *booted == s.number;
        // Snapshot 0, the live file system, is not asked about and keeps the usedSpace value
        // SnapperSnapshot starts with.
        if (s.number > 0) s.usedSpace = usedSpace(bus, config, s.number);
    }
    return reply;
}

// Runs the same checks as list(), then refuses a number absent from the listing, so nothing is
// sent to DeleteSnapshots for a snapshot that is not there.
DeleteSnapshotReply remove(const std::string& config, uint32_t number) {
    auto opened = openBus();
    if (auto* f = std::get_if<SnapperFailure>(&opened)) return {*f};
    sd_bus* bus = std::get<Bus>(opened).get();
    if (auto missing = configExists(bus, config)) return {*missing};
    auto listed = snapshots(bus, config);
    if (auto* f = std::get_if<SnapperFailure>(&listed)) return {*f};
    const auto& list = std::get<std::vector<SnapperSnapshot>>(listed);
    // Snapshot 0 is the live file system, never a snapshot to delete.
    if (number == 0 ||
        std::none_of(list.begin(), list.end(), [&](const SnapperSnapshot& s) { return s.number == number; }))
        return {failure(SnapperWords::noSuchSnapshot)};
    // DeleteSnapshots takes the configuration and an array of numbers; "au" with count 1 sends an
    // array holding only this number.
    auto deleted = call(bus, "DeleteSnapshots", deleteTimeout, [&](sd_bus_message* m) {
        int r = sd_bus_message_append(m, "s", config.c_str());
        if (r >= 0) r = sd_bus_message_append(m, "au", 1, number);
        return r;
    });
    if (auto* f = std::get_if<SnapperFailure>(&deleted)) return {*f};
    // btrfs frees a deleted subvolume's space in the background; Sync waits until it has, so
    // the caller measures what came back. A failed wait does not undo the delete.
    call(bus, "Sync", deleteTimeout, [&](sd_bus_message* m) { return sd_bus_message_append(m, "s", config.c_str()); });
    return {};
}

} // namespace hollowmere::SnapperBus
