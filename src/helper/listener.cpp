/*
 * Accepts connections on the helper's socket, admits those whose peer is this installation's app,
 * and serves each on a detached thread with a HelperService. The shared counts, flags and the
 * admitted table live under queue_. Serving threads report through began, answered and closed, and
 * wake the accepting loop through the eventfd. run also closes idle connections and writes out
 * counts of rationed log lines. It exits the process when nothing is open and nothing waits, or
 * when no connection came for idleLimit. After a granted quit, a separate thread exits the process
 * after quitDelay.
 */
#include "listener.h"

#include "caller_authority.h"
#include "helper_service.h"
#include "peer_process.h"
#include "polkit_authority.h"
#include "service_connection.h"

#include "helperlink/administrator.h"
#include "helperlink/failure_words.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <memory>
#include <thread>

namespace hollowmere {

namespace {

// How long a granted quit leaves for its reply to go out before the process exits.
constexpr auto quitDelay = std::chrono::milliseconds(200);
// Pause after a failing poll or accept, so a lasting error does not spin the loop.
constexpr auto acceptBackoff = std::chrono::milliseconds(100);
// systemd starts the helper for a waiting connection. One it refused, or none at all, would
// otherwise keep it running as root for good.
constexpr auto idleLimit = std::chrono::seconds(10);
// How often the accepting loop looks whether a count of left-out log lines is due, when it
// knows of none yet (lines are left out on other threads too).
constexpr int summaryTick = 5000;

// Whether a connection waits in the backlog.
bool pending(const UniqueFd& listening) {
    // A zero timeout makes this a look, never a wait.
    struct pollfd watch {
        listening.get(), POLLIN, 0
    };
    return ::poll(&watch, 1, 0) > 0 && (watch.revents & POLLIN) != 0;
}

// A descriptor held in reserve, given up only when accept runs out of descriptors.
UniqueFd spareDescriptor() {
    return UniqueFd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
}

} // namespace

Listener::Listener(std::string build, Installation installation, HelperLog& log,
                   std::chrono::milliseconds idleConnection)
    : build_(std::move(build))
    , installation_(std::move(installation))
    , log_(log)
    , idleConnection_(idleConnection)
    , wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    , spare_(spareDescriptor()) {}

void Listener::run(const UniqueFd& listening) {
    for (;;) {
        // -1 waits for ever. Below, it is cut to the idle limit, the next idle connection and the
        // next due log count.
        int timeout = -1;
        bool accepting = true;
        {
            std::lock_guard lock(queue_);
            // Exit is considered only with no connection open. While one is open, its thread wakes
            // the loop when it closes.
            if (open_ == 0) {
                // Decided here, where connections are accepted: nothing can be accepted between
                // this look at the backlog and the exit.
                const bool waiting = !quitting_ && pending(listening);
                // drained_ means the last connection closed; quitting_ means a quit was granted. A
                // waiting connection keeps the helper unless quitting. summarise is given a time a
                // window ahead so every pending count is written before _exit.
                if ((drained_ || quitting_) && !waiting) {
                    log_.summarise(Clock::now() + HelperLog::window);
                    log_.notice({"no connections left: exiting"});
                    ::_exit(0);
                }
                // lastAdmitted_ is set at each admission and each close. For example, 4 s after
                // the last of them, left is 6 s and becomes the poll timeout.
                const auto left = lastAdmitted_ + idleLimit - Clock::now();
                if (left <= Clock::duration::zero() && !waiting) {
                    log_.summarise(Clock::now() + HelperLog::window);
                    log_.notice({"no connection for ", std::to_string(idleLimit.count()), " seconds: exiting"});
                    ::_exit(0);
                }
                // Rounded up so the poll does not wake a fraction of a millisecond early and go
                // round once more.
                timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
                if (timeout < 0) timeout = 0;
            }
            // Once quitting, the listening socket is not polled, so new connections stay in the
            // backlog.
            accepting = !quitting_;
        }
        const auto now = Clock::now();
        // Lowers the timeout to the milliseconds until due, clamped to 0..INT_MAX. A due time
        // already past gives 0.
        auto until = [&](Clock::time_point due) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - now).count();
            const int wait = static_cast<int>(std::clamp<long long>(left, 0, std::numeric_limits<int>::max()));
            if (timeout < 0 || wait < timeout) timeout = wait;
        };
        {
            std::lock_guard lock(queue_);
            if (const std::optional<Clock::time_point> due = closeIdle(now)) until(*due);
        }
        // Counts of rationed log lines come out when due, whatever else happens.
        if (const std::optional<Clock::time_point> due = log_.summarise(now)) {
            until(*due);
        } else {
            // With no count pending, look again every summaryTick ms, since serving threads may
            // leave lines out meanwhile.
            until(now + std::chrono::milliseconds(summaryTick));
        }
        struct pollfd watch[2] = {{wake_.get(), POLLIN, 0}, {listening.get(), POLLIN, 0}};
        // The eventfd is always watched, so closed and quitSoon can wake the loop; the listening
        // socket only while accepting.
        const int ready = ::poll(watch, accepting ? 2 : 1, timeout);
        if (ready < 0 && errno != EINTR) {
            log_.error({"poll: ", FailureWords::errorText(errno)});
            std::this_thread::sleep_for(acceptBackoff);
            continue;
        }
        // A timeout or an interrupted poll just goes round again, which reruns the exit and idle
        // checks.
        if (ready <= 0) continue;
        if (watch[0].revents & POLLIN) {
            uint64_t count = 0;
            // Reading resets the eventfd's counter so it does not stay ready.
            [[maybe_unused]] const ssize_t n = ::read(wake_.get(), &count, sizeof count);
        }
        if (accepting && (watch[1].revents & (POLLIN | POLLERR | POLLHUP))) acceptOne(listening);
    }
}

void Listener::acceptOne(const UniqueFd& listening) {
    UniqueFd connection;
    {
        // Under the lock that quit takes before its reply: a client that connects once it has
        // that reply is never accepted here.
        std::lock_guard lock(queue_);
        // Looked at again under the lock: a quit may have come since the poll, and the backlog may
        // be empty.
        if (quitting_ || !pending(listening)) return;
        connection.reset(::accept4(listening.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (connection) {
            // Counted under the same lock as run's exit decision, so run cannot exit while a
            // connection is accepted but not yet admitted.
            ++open_;
            drained_ = false;
        }
    }
    if (!connection) {
        const int error = errno;
        // These errors mean the connection went away or there was nothing to take, so they are
        // dropped without a log line.
        if (error == EINTR || error == ECONNABORTED || error == EAGAIN) return;
        if ((error == EMFILE || error == ENFILE) && spare_) {
            // Out of descriptors: take the connection with the spare one and drop it at once,
            // rather than leave it in the backlog to wake this loop again and again.
            spare_.reset();
            UniqueFd dropped(::accept4(listening.get(), nullptr, nullptr, SOCK_CLOEXEC));
            dropped.reset();
            spare_ = spareDescriptor();
        } else {
            std::this_thread::sleep_for(acceptBackoff);
        }
        log_.caused(HelperLog::Caused::acceptFailure, {"accept: ", FailureWords::errorText(error)});
        return;
    }
    admit(std::move(connection));
}

void Listener::refused() {
    std::lock_guard lock(queue_);
    --open_; // on the accepting thread: the exit decision comes next
}

void Listener::admit(UniqueFd connection) {
    std::optional<PeerProcess> found = PeerProcess::of(connection.get());
    if (!found) {
        log_.caused(HelperLog::Caused::refused, {"refused a connection: its credentials cannot be read"});
        return refused();
    }
    auto peer = std::make_shared<PeerProcess>(std::move(*found));
    const uid_t uid = peer->credentials.uid;
    const ChargedUser user = ChargedUser::of(*peer);
    // Each refusal logs and undoes the open_ count taken in acceptOne. The socket closes when
    // connection goes out of scope.
    auto crowded = [&] {
        log_.caused(HelperLog::Caused::crowded,
                    {"refused a connection from uid ", std::to_string(uid), ": too many connections"});
        refused();
    };
    bool full;
    {
        std::lock_guard lock(queue_);
        const auto held = perUser_.find(user);
        // A first check before the slower installation check. makeRoom repeats it under the lock
        // before the connection is admitted.
        full = held != perUser_.end() && held->second >= (user.isRoot() ? connectionsForRoot : connectionsPerUser);
    }
    if (full) return crowded();
    if (const std::optional<std::string> refusal = installation_.refusal(*peer)) {
        // Closed without a word: a stranger learns nothing from the helper.
        log_.caused(HelperLog::Caused::refused,
                    {"refused a connection from uid ", std::to_string(uid), ": ", *refusal});
        return refused();
    }

    // For the log only: membership of an administrator group decides nothing here (polkit does).
    const bool groupMember = Administrator::test(uid);
    auto channel = std::make_shared<ServiceConnection>(std::move(connection));
    auto authority = std::make_shared<CallerAuthority>(peer);
    uint64_t serial = 0;
    bool roomy;
    {
        std::lock_guard lock(queue_);
        roomy = makeRoom(user, uid);
        if (roomy) {
            serial = nextSerial_++;
            const Clock::time_point now = Clock::now();
            // Admitted with nothing under way, active now, and not leaving.
            admitted_.emplace(serial, Admitted{uid, user, channel, authority, 0, now, false});
            ++perUser_[user];
            lastAdmitted_ = now;
        }
    }
    if (!roomy) return crowded();
    auto authorise = [authority](bool interactive) { return authority->ask(interactive); };
    auto quit = [this, channel](bool authorised) {
        // An authorised quit, or one from the only open connection, stops the helper; otherwise
        // only this connection ends.
        if (authorised || mayQuitFor()) return quitSoon();
        // The reply still goes out; then the connection ends.
        channel->stopReading();
    };
    // Every reply goes through answered. A connection counts as idle again only once none of its
    // requests is still waiting for a reply.
    auto send = [this, channel, serial](uint32_t id, const HelperReply& reply) {
        channel->send(id, reply);
        answered(serial);
    };
    log_.caused(HelperLog::Caused::connection,
                {"connection from uid ", std::to_string(uid), ", administrator ", groupMember ? "true" : "false"});
    try {
        auto service =
            std::make_shared<HelperService>(uid, std::move(authorise), build_, std::move(send), log_, std::move(quit));
        // The thread owns the service; its copies of channel and service keep both alive until
        // serve returns.
        std::thread([this, channel, service = std::move(service), uid, serial]() mutable {
            ::pthread_setname_np(::pthread_self(), "connection");
            const std::optional<std::string> dropped = channel->serve([&](uint32_t id, const HelperRequest& request) {
                // cancelScan has no reply: it leaves nothing under way.
                if (!std::holds_alternative<CancelScanRequest>(request)) began(serial);
                service->handle(id, request);
            });
            if (dropped) {
                log_.caused(HelperLog::Caused::dropped,
                            {"closed the connection from uid ", std::to_string(uid), ": ", *dropped});
            }
            channel->shutDown();
            service.reset(); // stops a scan still running for nobody
            // Called last, after the service and its scan thread are gone, so the count that lets
            // the helper exit falls only once nothing of this connection runs.
            closed(serial);
        }).detach();
    } catch (const std::system_error& error) {
        // If the thread cannot start, the admitted entry is undone through closed, as for any
        // connection that ended.
        log_.caused(HelperLog::Caused::crowded, {"cannot serve a connection: ", error.what()});
        channel->shutDown();
        closed(serial);
    }
}

// Runs under queue_. The newcomer gets in while both the unauthorised count and the total are
// below their limits. Otherwise the first idle stranger found is closed to make room.
bool Listener::makeRoom(const ChargedUser& user, uid_t uid) {
    const auto held = perUser_.find(user);
    if (held != perUser_.end() && held->second >= (user.isRoot() ? connectionsForRoot : connectionsPerUser)) {
        return false;
    }
    int open = 0;
    int strangers = 0; // connections of callers polkit has not said yes to
    Admitted* oldestIdle = nullptr;
    for (auto& [serial, admitted] : admitted_) {
        if (admitted.leaving) continue;
        ++open;
        // Connections polkit has ever authorised are never closed to make room.
        if (admitted.authority->everAuthorised()) continue;
        ++strangers;
        if (!oldestIdle && admitted.underWay == 0) oldestIdle = &admitted;
    }
    // The newcomer is a stranger until polkit says otherwise.
    if (strangers < unauthorisedConnections && open < connections) return true;
    // With no idle stranger to close, the newcomer is refused. A stranger with a request under way
    // is never closed for room.
    if (!oldestIdle) return false;
    log_.caused(HelperLog::Caused::dropped, {"closed an idle connection from uid ", std::to_string(oldestIdle->uid),
                                             " to make room for uid ", std::to_string(uid)});
    closeAdmitted(*oldestIdle);
    return true;
}

// Marks leaving so closeIdle, makeRoom and closed skip it. Its entry is erased only by closed,
// from its serving thread.
void Listener::closeAdmitted(Admitted& admitted) {
    admitted.leaving = true;
    const auto held = perUser_.find(admitted.user);
    // Users whose count reaches zero are erased, so perUser_ holds only users with connections.
    if (held != perUser_.end() && --held->second <= 0) perUser_.erase(held);
    admitted.channel->shutDown();
}

std::optional<Listener::Clock::time_point> Listener::closeIdle(Clock::time_point now) {
    std::optional<Clock::time_point> next;
    for (auto& [serial, admitted] : admitted_) {
        // A connection with a request under way, such as a running scan, is never closed as idle.
        if (admitted.leaving || admitted.underWay > 0) continue;
        // For example, with lastActive at t and idleConnection_ at 30000 ms, the connection closes
        // at the first look at or after t + 30 s. Before then, its due time can lower the loop's
        // timeout.
        const Clock::time_point due = admitted.lastActive + idleConnection_;
        if (due <= now) {
            log_.caused(HelperLog::Caused::dropped, {"closed the connection from uid ", std::to_string(admitted.uid),
                                                     ": idle for ", std::to_string(idleConnection_.count()), " ms"});
            closeAdmitted(admitted);
        } else if (!next || due < *next) {
            next = due;
        }
    }
    return next;
}

void Listener::began(uint64_t serial) {
    std::lock_guard lock(queue_);
    const auto found = admitted_.find(serial);
    // A connection that closed has already been erased, so a late report about it is ignored.
    if (found == admitted_.end()) return;
    ++found->second.underWay;
    found->second.lastActive = Clock::now();
}

void Listener::answered(uint64_t serial) {
    std::lock_guard lock(queue_);
    const auto found = admitted_.find(serial);
    if (found == admitted_.end()) return;
    // Guarded so the count never goes below zero.
    if (found->second.underWay > 0) --found->second.underWay;
    found->second.lastActive = Clock::now();
}

void Listener::closed(uint64_t serial) {
    std::lock_guard lock(queue_);
    const auto found = admitted_.find(serial);
    if (found != admitted_.end()) {
        // A leaving connection already gave back its per-user count in closeAdmitted; this avoids
        // counting it down twice.
        if (!found->second.leaving) {
            const auto held = perUser_.find(found->second.user);
            if (held != perUser_.end() && --held->second <= 0) perUser_.erase(held);
        }
        admitted_.erase(found);
    }
    lastAdmitted_ = Clock::now();
    // The last close marks the helper drained and wakes run, so the exit check runs at once
    // instead of after the timeout.
    if (--open_ == 0) {
        drained_ = true;
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake_.get(), &one, sizeof one);
    }
}

bool Listener::mayQuitFor() {
    std::lock_guard lock(queue_);
    // The calling connection is at most the only one open, so a quit strands no other caller.
    return open_ <= 1;
}

void Listener::quitSoon() {
    {
        std::lock_guard lock(queue_);
        // Set under queue_, which acceptOne also takes, so no connection is accepted after this
        // point.
        quitting_ = true;
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_.get(), &one, sizeof one);
    const auto at = Clock::now() + quitDelay;
    // The exit waits quitDelay so the quit reply, sent right after this returns, has time to go
    // out. _exit runs no destructors, so serving threads still running are not waited for.
    std::thread([at] {
        std::this_thread::sleep_until(at);
        ::_exit(0);
    }).detach();
}

} // namespace hollowmere
