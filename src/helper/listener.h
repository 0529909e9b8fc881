#pragma once

#include "charged_user.h"
#include "helper_log.h"
#include "installation.h"

#include "scankit/base/unique_fd.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace hollowmere {

class CallerAuthority;
class ServiceConnection;

// Accepts connections on the listening socket, admits only the app of this installation (which
// keeps strangers out but is no security boundary: polkit authorises each privileged request),
// and serves each admitted one on a thread of its own with a HelperService. A connection is
// counted from the moment it is accepted; the process ends (status 0) on the accepting thread,
// when the last admitted connection has closed and nobody waits in the backlog, or when nothing
// was admitted for a while. Whatever waits in the backlog then goes to the next helper systemd
// starts.
//
// The helper must stay reachable for an administrator whatever unprivileged users do, and the
// caps below, not the descriptor limit, decide who is served:
// - a few connections per user, charged as the initial user namespace sees the caller
//   (ChargedUser), so that one user's subordinate uids count as that user;
// - a connection with no request under way is closed after a minute idle (the app connects
//   again when it needs to);
// - connections of callers polkit has not said yes to are capped across all users, and so is
//   the whole table; when either is full, the oldest idle connection of such a caller gives way
//   to the newcomer (who may be an administrator about to authenticate);
// - a spare descriptor for accepting (and dropping) should descriptors run out all the same;
// - the log lines any caller can cause rationed (HelperLog::caused), and the idle time counted
//   from the last admitted connection only, so refused strangers do not keep the helper running.
class Listener {
public:
    // Open connections one user other than root may hold at a time (see ChargedUser).
    static constexpr int connectionsPerUser = 4;
    // Open connections root may hold; a bound on the helper's threads all the same.
    static constexpr int connectionsForRoot = 32;
    // Open connections of callers polkit has not said yes to, all users together.
    static constexpr int unauthorisedConnections = 128;
    // Open connections in all: two descriptors and a thread each, well below the descriptor
    // limit (1024 by default, more in the unit) so that scans have descriptors to spare.
    static constexpr int connections = 256;
    // How long a connection with no request under way stays open.
    static constexpr std::chrono::milliseconds defaultIdleConnection{60'000};

    Listener(std::string build, Installation installation, HelperLog& log,
             std::chrono::milliseconds idleConnection = defaultIdleConnection);
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Accepts until the process ends; never returns.
    [[noreturn]] void run(const UniqueFd& listening);

private:
    using Clock = std::chrono::steady_clock;

    // An admitted connection, in the table by order of admission.
    struct Admitted {
        uid_t uid = 0; // as the socket reports it, for the log
        ChargedUser user;
        std::shared_ptr<ServiceConnection> channel;
        std::shared_ptr<CallerAuthority> authority;
        int underWay = 0; // requests without their reply yet
        Clock::time_point lastActive{};
        bool leaving = false; // closed by the helper; no longer counted, its thread still ends
    };

    void acceptOne(const UniqueFd& listening);
    void admit(UniqueFd connection);
    void refused();
    // Under queue_: makes room for a newcomer charged to `user`; false when there is none.
    bool makeRoom(const ChargedUser& user, uid_t uid);
    // Under queue_: closes the connection (its thread then ends) and stops counting it.
    void closeAdmitted(Admitted& admitted);
    // Under queue_: closes connections idle for too long; the time of the next such check.
    std::optional<Clock::time_point> closeIdle(Clock::time_point now);
    void began(uint64_t serial);
    void answered(uint64_t serial);
    void closed(uint64_t serial);
    // Ends the process 0.2 seconds from now, whatever is open then, and accepts nothing more.
    void quitSoon();
    // quit from a caller that may not act as an administrator: the helper ends only when the
    // caller's is the only connection; otherwise only the caller's connection closes.
    bool mayQuitFor();

    const std::string build_;
    const Installation installation_;
    HelperLog& log_;
    const std::chrono::milliseconds idleConnection_;
    UniqueFd wake_;  // eventfd: tells the accepting thread to look at the count again
    UniqueFd spare_; // given up to accept a connection when descriptors run out

    std::mutex queue_;                      // "connections": everything below
    long open_ = 0;                         // accepted and not yet closed (being checked, or served)
    std::map<uint64_t, Admitted> admitted_; // by admission order: the oldest first
    uint64_t nextSerial_ = 0;
    std::map<ChargedUser, int> perUser_;            // admitted connections per user, leaving ones not
    bool drained_ = false;                          // the last admitted connection has closed since the last accept
    bool quitting_ = false;                         // quit was asked: accept nothing more
    Clock::time_point lastAdmitted_ = Clock::now(); // the last admitted connection came or went
};

} // namespace hollowmere
