#include "polkit_authority.h"

#include <systemd/sd-bus.h>

#include <memory>
#include <string>

namespace hollowmere::PolkitAuthority {

namespace {

constexpr uint32_t allowUserInteraction = 1;

struct BusClose {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
struct MessageUnref {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using Bus = std::unique_ptr<sd_bus, BusClose>;
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;

// The subject, kind unix-process; the pidfd only where the bus carries descriptors.
int appendSubject(sd_bus_message* call, const PeerProcess& peer, bool withPidfd) {
    int r = sd_bus_message_open_container(call, 'r', "sa{sv}");
    if (r >= 0) r = sd_bus_message_append(call, "s", "unix-process");
    if (r >= 0) r = sd_bus_message_open_container(call, 'a', "{sv}");
    if (r >= 0 && withPidfd) r = sd_bus_message_append(call, "{sv}", "pidfd", "h", peer.pidfd.get());
    if (r >= 0) r = sd_bus_message_append(call, "{sv}", "pid", "u", static_cast<uint32_t>(peer.credentials.pid));
    if (r >= 0) r = sd_bus_message_append(call, "{sv}", "start-time", "t", peer.startTime);
    if (r >= 0) r = sd_bus_message_append(call, "{sv}", "uid", "i", static_cast<int32_t>(peer.credentials.uid));
    if (r >= 0) r = sd_bus_message_close_container(call);
    if (r >= 0) r = sd_bus_message_close_container(call);
    return r;
}

} // namespace

Answer check(const PeerProcess& peer, bool interactive) {
    sd_bus* opened = nullptr;
    if (sd_bus_open_system(&opened) < 0) return Answer::refused;
    const Bus bus(opened);

    sd_bus_message* made = nullptr;
    if (sd_bus_message_new_method_call(bus.get(), &made, "org.freedesktop.PolicyKit1",
                                       "/org/freedesktop/PolicyKit1/Authority", "org.freedesktop.PolicyKit1.Authority",
                                       "CheckAuthorization") < 0) {
        return Answer::refused;
    }
    const Message call(made);
    const bool withPidfd = peer.pidfd.valid() && sd_bus_can_send(bus.get(), SD_BUS_TYPE_UNIX_FD) > 0;
    int r = appendSubject(call.get(), peer, withPidfd);
    if (r >= 0) r = sd_bus_message_append(call.get(), "s", std::string(action).c_str());
    if (r >= 0) r = sd_bus_message_append(call.get(), "a{ss}", 0);
    if (r >= 0) r = sd_bus_message_append(call.get(), "u", interactive ? allowUserInteraction : 0u);
    if (r >= 0) r = sd_bus_message_append(call.get(), "s", "");
    if (r < 0) return Answer::refused;

    const auto timeout = interactive ? interactiveTimeout : quietTimeout;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* answered = nullptr;
    r = sd_bus_call(bus.get(), call.get(), std::chrono::microseconds(timeout).count(), &error, &answered);
    sd_bus_error_free(&error);
    if (r < 0) return Answer::refused;
    const Message reply(answered);

    int authorised = 0;
    int challenge = 0;
    if (sd_bus_message_enter_container(reply.get(), 'r', "bba{ss}") < 0 ||
        sd_bus_message_read(reply.get(), "bb", &authorised, &challenge) < 0) {
        return Answer::refused;
    }
    if (authorised) return Answer::authorised;
    return challenge ? Answer::challenge : Answer::refused;
}

} // namespace hollowmere::PolkitAuthority
