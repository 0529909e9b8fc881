#pragma once

#include "helper_log.h"
#include "installation.h"

#include "scankit/base/unique_fd.h"

#include <sys/types.h>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace hollowmere {

// Accepts connections on the listening socket, admits only the app of this installation (which
// keeps strangers out but is no security boundary: polkit authorises each privileged request),
// and serves each admitted one on a thread of its own with a HelperService. A connection is
// counted from the moment it is accepted; the process ends (status 0) on the accepting thread,
// when the last admitted connection has closed and nobody waits in the backlog, or when nothing
// was admitted for a while. Whatever waits in the backlog then goes to the next helper systemd
// starts.
//
// Against a local user who opens connections without end: a few connections per uid, a spare
// descriptor for accepting (and dropping) when descriptors run out, the lines any caller can
// cause rationed (HelperLog::caused), and the idle time counted from the last admitted connection only, so refused
// strangers do not keep the helper running.
class Listener {
public:
    // Open connections one uid other than root may hold at a time.
    static constexpr int connectionsPerUser = 4;
    // Open connections root may hold; a bound on the helper's threads all the same.
    static constexpr int connectionsForRoot = 32;

    Listener(std::string build, Installation installation, HelperLog& log);
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Accepts until the process ends; never returns.
    [[noreturn]] void run(const UniqueFd& listening);

private:
    using Clock = std::chrono::steady_clock;

    void acceptOne(const UniqueFd& listening);
    void admit(UniqueFd connection);
    void refused();
    void closed(uid_t uid);
    // Ends the process 0.2 seconds from now, whatever is open then, and accepts nothing more.
    void quitSoon();
    // quit from a caller that may not act as an administrator: the helper ends only when the
    // caller's is the only connection; otherwise only the caller's connection closes.
    bool mayQuitFor();

    const std::string build_;
    const Installation installation_;
    HelperLog& log_;
    UniqueFd wake_;  // eventfd: tells the accepting thread to look at the count again
    UniqueFd spare_; // given up to accept a connection when descriptors run out

    std::mutex queue_;                              // "connections": everything below
    long open_ = 0;                                 // accepted and not yet closed (being checked, or served)
    std::map<uid_t, int> perUser_;                  // admitted connections per uid
    bool drained_ = false;                          // the last admitted connection has closed since the last accept
    bool quitting_ = false;                         // quit was asked: accept nothing more
    Clock::time_point lastAdmitted_ = Clock::now(); // the last admitted connection came or went
};

} // namespace hollowmere
