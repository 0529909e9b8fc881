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

constexpr auto quitDelay = std::chrono::milliseconds(200);
constexpr auto acceptBackoff = std::chrono::milliseconds(100);
// systemd starts the helper for a waiting connection. One it refused, or none at all, would
// otherwise keep it running as root for good.
constexpr auto idleLimit = std::chrono::seconds(10);
// How often the accepting loop looks whether a count of left-out log lines is due, when it
// knows of none yet (lines are left out on other threads too).
constexpr int summaryTick = 5000;

// Whether a connection waits in the backlog.
bool pending(const UniqueFd& listening) {
    struct pollfd watch {
        listening.get(), POLLIN, 0
    };
    return ::poll(&watch, 1, 0) > 0 && (watch.revents & POLLIN) != 0;
}

UniqueFd spareDescriptor() {
    return UniqueFd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
}

} // namespace

Listener::Listener(std::string build, Installation installation, HelperLog& log)
    : build_(std::move(build))
    , installation_(std::move(installation))
    , log_(log)
    , wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    , spare_(spareDescriptor()) {}

void Listener::run(const UniqueFd& listening) {
    for (;;) {
        int timeout = -1;
        bool accepting = true;
        {
            std::lock_guard lock(queue_);
            if (open_ == 0) {
                // Decided here, where connections are accepted: nothing can be accepted between
                // this look at the backlog and the exit.
                const bool waiting = !quitting_ && pending(listening);
                if ((drained_ || quitting_) && !waiting) {
                    log_.summarise(Clock::now() + HelperLog::window);
                    log_.notice({"no connections left: exiting"});
                    ::_exit(0);
                }
                const auto left = lastAdmitted_ + idleLimit - Clock::now();
                if (left <= Clock::duration::zero() && !waiting) {
                    log_.summarise(Clock::now() + HelperLog::window);
                    log_.notice({"no connection for ", std::to_string(idleLimit.count()), " seconds: exiting"});
                    ::_exit(0);
                }
                timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
                if (timeout < 0) timeout = 0;
            }
            accepting = !quitting_;
        }
        // Counts of rationed log lines come out when due, whatever else happens.
        const auto now = Clock::now();
        if (const std::optional<Clock::time_point> due = log_.summarise(now)) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - now).count();
            const int wait = static_cast<int>(std::clamp<long long>(left, 0, std::numeric_limits<int>::max()));
            if (timeout < 0 || wait < timeout) timeout = wait;
        } else if (timeout < 0 || timeout > summaryTick) {
            timeout = summaryTick;
        }
        struct pollfd watch[2] = {{wake_.get(), POLLIN, 0}, {listening.get(), POLLIN, 0}};
        const int ready = ::poll(watch, accepting ? 2 : 1, timeout);
        if (ready < 0 && errno != EINTR) {
            log_.error({"poll: ", FailureWords::errorText(errno)});
            std::this_thread::sleep_for(acceptBackoff);
            continue;
        }
        if (ready <= 0) continue;
        if (watch[0].revents & POLLIN) {
            uint64_t count = 0;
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
        if (quitting_ || !pending(listening)) return;
        connection.reset(::accept4(listening.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (connection) {
            ++open_;
            drained_ = false;
        }
    }
    if (!connection) {
        const int error = errno;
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
    bool crowded;
    {
        std::lock_guard lock(queue_);
        crowded = perUser_[uid] >= (uid == 0 ? connectionsForRoot : connectionsPerUser);
        if (perUser_[uid] == 0) perUser_.erase(uid);
    }
    if (crowded) {
        log_.caused(HelperLog::Caused::crowded,
                    {"refused a connection from uid ", std::to_string(uid), ": too many connections"});
        return refused();
    }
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
    auto authorise = [authority](bool interactive) { return authority->ask(interactive); };
    auto quit = [this, channel](bool authorised) {
        if (authorised || mayQuitFor()) return quitSoon();
        // The reply still goes out; then the connection ends.
        channel->stopReading();
    };
    auto service = std::make_shared<HelperService>(
        uid, std::move(authorise), build_,
        [channel](uint32_t id, const HelperReply& reply) { channel->send(id, reply); }, log_, std::move(quit));
    log_.caused(HelperLog::Caused::connection,
                {"connection from uid ", std::to_string(uid), ", administrator ", groupMember ? "true" : "false"});
    {
        std::lock_guard lock(queue_);
        ++perUser_[uid];
        lastAdmitted_ = Clock::now();
    }
    try {
        std::thread([this, channel, service = std::move(service), uid]() mutable {
            ::pthread_setname_np(::pthread_self(), "connection");
            const std::optional<std::string> dropped =
                channel->serve([&](uint32_t id, const HelperRequest& request) { service->handle(id, request); });
            if (dropped) {
                log_.caused(HelperLog::Caused::dropped,
                            {"closed the connection from uid ", std::to_string(uid), ": ", *dropped});
            }
            channel->shutDown();
            service.reset(); // stops a scan still running for nobody
            closed(uid);
        }).detach();
    } catch (const std::system_error& error) {
        log_.caused(HelperLog::Caused::crowded, {"cannot serve a connection: ", error.what()});
        channel->shutDown();
        closed(uid);
    }
}

void Listener::closed(uid_t uid) {
    std::lock_guard lock(queue_);
    if (--perUser_[uid] <= 0) perUser_.erase(uid);
    lastAdmitted_ = Clock::now();
    if (--open_ == 0) {
        drained_ = true;
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake_.get(), &one, sizeof one);
    }
}

bool Listener::mayQuitFor() {
    std::lock_guard lock(queue_);
    return open_ <= 1;
}

void Listener::quitSoon() {
    {
        std::lock_guard lock(queue_);
        quitting_ = true;
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_.get(), &one, sizeof one);
    const auto at = Clock::now() + quitDelay;
    std::thread([at] {
        std::this_thread::sleep_until(at);
        ::_exit(0);
    }).detach();
}

} // namespace hollowmere
