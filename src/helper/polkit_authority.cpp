#include "polkit_authority.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace hollowmere::PolkitAuthority {

namespace {

constexpr uint32_t allowUserInteraction = 1;
// A caller waits a little longer than the bus does, so that the bus's own timeout answers.
constexpr auto waitMargin = std::chrono::seconds(5);

struct MessageUnref {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;

// One question, copied from the caller so that the bus thread needs nothing of it, and its
// answer once it has one.
struct Question {
    UniqueFd pidfd; // a duplicate; invalid without one
    uint32_t pid = 0;
    uint64_t startTime = 0;
    int32_t uid = 0;
    bool interactive = false;

    std::mutex mutex;
    std::condition_variable answered;
    std::optional<Answer> answer;

    void settle(Answer given) {
        std::lock_guard lock(mutex);
        if (!answer) answer = given;
        answered.notify_all();
    }
};

// The subject, kind unix-process; the pidfd only where the bus carries descriptors.
int appendSubject(sd_bus_message* call, const Question& question, bool withPidfd) {
    int r = sd_bus_message_open_container(call, 'r', "sa{sv}");
    if (r >= 0) r = sd_bus_message_append(call, "s", "unix-process");
    if (r >= 0) r = sd_bus_message_open_container(call, 'a', "{sv}");
    if (r >= 0 && withPidfd) r = sd_bus_message_append(call, "{sv}", "pidfd", "h", question.pidfd.get());
    if (r >= 0) r = sd_bus_message_append(call, "{sv}", "pid", "u", question.pid);
    if (r >= 0) r = sd_bus_message_append(call, "{sv}", "start-time", "t", question.startTime);
    if (r >= 0) r = sd_bus_message_append(call, "{sv}", "uid", "i", question.uid);
    if (r >= 0) r = sd_bus_message_close_container(call);
    if (r >= 0) r = sd_bus_message_close_container(call);
    return r;
}

Answer answerOf(sd_bus_message* reply) {
    if (sd_bus_message_is_method_error(reply, nullptr)) return Answer::refused;
    int authorised = 0;
    int challenge = 0;
    if (sd_bus_message_enter_container(reply, 'r', "bba{ss}") < 0 ||
        sd_bus_message_read(reply, "bb", &authorised, &challenge) < 0) {
        return Answer::refused;
    }
    if (authorised) return Answer::authorised;
    return challenge ? Answer::challenge : Answer::refused;
}

// The helper's one connection to the system bus, on a thread of its own: every check goes out
// on it as an asynchronous call, so that a password dialog on one connection holds up nobody
// else's check, and polkit and the bus daemon see one client however many connections ask. A
// bus that fails is dropped, and the next question opens a new one.
class Bus {
public:
    Bus()
        : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~Bus() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        poke();
        if (thread_.joinable()) thread_.join();
    }
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    Answer ask(const std::shared_ptr<Question>& question) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_ || !wake_) return Answer::refused;
            if (!thread_.joinable()) {
                try {
                    thread_ = std::thread([this] { run(); });
                } catch (const std::system_error&) {
                    return Answer::refused;
                }
            }
            queue_.push_back(question);
        }
        poke();
        const auto limit = (question->interactive ? interactiveTimeout : quietTimeout) + waitMargin;
        std::unique_lock lock(question->mutex);
        question->answered.wait_for(lock, limit, [&] { return question->answer.has_value(); });
        // A question left unanswered is settled as refused; its call, if any, goes on harmlessly.
        if (!question->answer) question->answer = Answer::refused;
        return *question->answer;
    }

private:
    void poke() {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake_.get(), &one, sizeof one);
    }

    void run() {
        ::pthread_setname_np(::pthread_self(), "polkit");
        sd_bus* bus = nullptr;
        for (;;) {
            std::deque<std::shared_ptr<Question>> fresh;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) break;
                fresh.swap(queue_);
            }
            for (std::shared_ptr<Question>& question : fresh) {
                if (!bus && sd_bus_open_system(&bus) < 0) bus = nullptr;
                if (!bus || !send(bus, question)) question->settle(Answer::refused);
            }
            if (bus) {
                int r;
                while ((r = sd_bus_process(bus, nullptr)) > 0) {
                }
                if (r < 0) bus = drop(bus);
            }
            struct pollfd watch[2] = {{wake_.get(), POLLIN, 0}, {-1, 0, 0}};
            int timeout = -1;
            if (bus) {
                watch[1].fd = sd_bus_get_fd(bus);
                const int events = sd_bus_get_events(bus);
                watch[1].events = static_cast<short>(events > 0 ? events : POLLIN);
                uint64_t until = 0;
                if (sd_bus_get_timeout(bus, &until) >= 0 && until != UINT64_MAX) {
                    struct timespec now {};
                    ::clock_gettime(CLOCK_MONOTONIC, &now);
                    const uint64_t nowUs =
                        static_cast<uint64_t>(now.tv_sec) * 1'000'000 + static_cast<uint64_t>(now.tv_nsec) / 1000;
                    timeout = until <= nowUs ? 0 : static_cast<int>((until - nowUs + 999) / 1000);
                }
            }
            if (::poll(watch, bus ? 2 : 1, timeout) < 0 && errno != EINTR) break;
            if (watch[0].revents & POLLIN) {
                uint64_t count = 0;
                [[maybe_unused]] const ssize_t n = ::read(wake_.get(), &count, sizeof count);
            }
        }
        if (bus) drop(bus);
        std::lock_guard lock(mutex_);
        for (std::shared_ptr<Question>& question : queue_)
            question->settle(Answer::refused);
        queue_.clear();
    }

    // Sends the question; its answer comes through replied().
    bool send(sd_bus* bus, const std::shared_ptr<Question>& question) {
        sd_bus_message* made = nullptr;
        if (sd_bus_message_new_method_call(bus, &made, "org.freedesktop.PolicyKit1",
                                           "/org/freedesktop/PolicyKit1/Authority",
                                           "org.freedesktop.PolicyKit1.Authority", "CheckAuthorization") < 0) {
            return false;
        }
        const Message call(made);
        const bool withPidfd = question->pidfd.valid() && sd_bus_can_send(bus, SD_BUS_TYPE_UNIX_FD) > 0;
        int r = appendSubject(call.get(), *question, withPidfd);
        if (r >= 0) r = sd_bus_message_append(call.get(), "s", std::string(action).c_str());
        if (r >= 0) r = sd_bus_message_append(call.get(), "a{ss}", 0);
        if (r >= 0) r = sd_bus_message_append(call.get(), "u", question->interactive ? allowUserInteraction : 0u);
        if (r >= 0) r = sd_bus_message_append(call.get(), "s", "");
        if (r < 0) return false;
        const auto timeout = question->interactive ? interactiveTimeout : quietTimeout;
        // The bus owns the slot; the question stays alive in inFlight_ until it is answered.
        if (sd_bus_call_async(bus, nullptr, call.get(), &Bus::replied, this,
                              std::chrono::microseconds(timeout).count()) < 0) {
            return false;
        }
        uint64_t cookie = 0;
        if (sd_bus_message_get_cookie(call.get(), &cookie) < 0) return false;
        inFlight_[cookie] = question;
        return true;
    }

    static int replied(sd_bus_message* reply, void* self, sd_bus_error*) {
        auto* bus = static_cast<Bus*>(self);
        uint64_t cookie = 0;
        if (sd_bus_message_get_reply_cookie(reply, &cookie) < 0) return 0;
        const auto found = bus->inFlight_.find(cookie);
        if (found == bus->inFlight_.end()) return 0;
        found->second->settle(answerOf(reply));
        bus->inFlight_.erase(found);
        return 0;
    }

    // Refuses everything still waiting on `bus` and closes it.
    sd_bus* drop(sd_bus* bus) {
        for (auto& [cookie, question] : inFlight_)
            question->settle(Answer::refused);
        inFlight_.clear();
        return sd_bus_flush_close_unref(bus);
    }

    UniqueFd wake_;
    std::mutex mutex_; // queue_, stopping_, thread_
    std::deque<std::shared_ptr<Question>> queue_;
    bool stopping_ = false;
    std::thread thread_;
    std::map<uint64_t, std::shared_ptr<Question>> inFlight_; // by call cookie; bus thread only
};

Bus& theBus() {
    static Bus bus;
    return bus;
}

} // namespace

Answer check(const PeerProcess& peer, bool interactive) {
    auto question = std::make_shared<Question>();
    if (peer.pidfd) question->pidfd = UniqueFd(::fcntl(peer.pidfd.get(), F_DUPFD_CLOEXEC, 0));
    question->pid = static_cast<uint32_t>(peer.credentials.pid);
    question->startTime = peer.startTime;
    question->uid = static_cast<int32_t>(peer.credentials.uid);
    question->interactive = interactive;
    return theBus().ask(question);
}

} // namespace hollowmere::PolkitAuthority
