/*
 * Runs a private dbus-daemon child and a thread that owns the polkit name on that bus, answering
 * CheckAuthorization with whatever the test set and recording each question. The constructor forks
 * the daemon, starts serve on a thread and blocks on a promise until serve has connected and
 * claimed the name or given up. On failure it kills the daemon and throws. check runs on the serve
 * thread and shares answer_, perUser_ and questions_ with the test-facing methods under mutex_.
 * The destructor sets stopping_, which the serve loop sees within 50 ms, joins the thread, then
 * terminates and reaps the daemon.
 */
#include "fake_authority.h"

#include "open_bus_config.h"

#include <systemd/sd-bus.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace hollowmere::test {

namespace {

// execve does not search PATH, so the daemon is named by its full path.
constexpr const char* daemonProgram = "/usr/bin/dbus-daemon";
constexpr auto startLimit = std::chrono::seconds(20);

// The pid a pidfd refers to, as the kernel shows it (-1 once the process has ended).
std::optional<pid_t> pidOfPidfd(int pidfd) {
    // rfind with position 0 is a prefix test, and stol skips the whitespace after "Pid:". A
    // missing file or a missing Pid line gives nullopt.
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(pidfd));
    std::string line;
    while (std::getline(info, line)) {
        if (line.rfind("Pid:", 0) == 0) return static_cast<pid_t>(std::stol(line.substr(4)));
    }
    return std::nullopt;
}

} // namespace

FakeAuthority::FakeAuthority(Answer answer)
    : answer_(answer) {
    const std::string socket = dir_ / "bus";
    const std::string config = dir_ / "bus.conf";
    writeOpenBusConfig(config, socket);
    address_ = "unix:path=" + socket;
    const std::string option = "--config-file=" + config;
    std::string program = daemonProgram;
    std::string noFork = "--nofork";
    std::string noPid = "--nopidfile";
    // option is const, and execve needs mutable char pointers, so every argument is copied into a
    // local string whose data() the child passes on.
    std::string optionCopy = option;
    char* const arguments[] = {program.data(), optionCopy.data(), noFork.data(), noPid.data(), nullptr};
    char* const environment[] = {nullptr};
    // Its complaints (it may not raise its descriptor limit here) go to a file of its own.
    const std::string logPath = dir_ / "bus.log";
    // O_CLOEXEC keeps this descriptor out of the daemon; dup2 makes a copy without that flag, so
    // only stderr carries the log across exec. If the open fails, the daemon keeps the inherited
    // stderr.
    const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    daemon_ = ::fork();
    if (daemon_ < 0) throw std::runtime_error("fork for dbus-daemon failed");
    // In the child, a failed execve ends with _exit(127), so the child never returns into the
    // test.
    if (daemon_ == 0) {
        if (log >= 0) ::dup2(log, STDERR_FILENO);
        ::execve(program.c_str(), arguments, environment);
        ::_exit(127);
    }
    if (log >= 0) ::close(log);
    std::promise<std::string> ready;
    std::future<std::string> started = ready.get_future();
    server_ = std::thread([this, &ready] { serve(&ready); });
    // This blocks until serve reports. An empty string means it connected and owns the name.
    const std::string problem = started.get();
    if (!problem.empty()) {
        // A throwing constructor gets no destructor, so the thread and the daemon are stopped
        // here.
        stopping_ = true;
        server_.join();
        ::kill(daemon_, SIGKILL);
        ::waitpid(daemon_, nullptr, 0);
        throw std::runtime_error("the fake polkit authority did not start: " + problem);
    }
}

FakeAuthority::~FakeAuthority() {
    // The thread is stopped first, so its bus connection closes before the daemon gets SIGTERM.
    stopping_ = true;
    if (server_.joinable()) server_.join();
    if (daemon_ > 0) {
        ::kill(daemon_, SIGTERM);
        ::waitpid(daemon_, nullptr, 0);
    }
}

void FakeAuthority::answer(Answer answer) {
    std::lock_guard lock(mutex_);
    answer_ = answer;
    // Setting the default answer drops every per-user override, so per-user answers must be set
    // after it.
    perUser_.clear();
}

void FakeAuthority::answer(uid_t uid, Answer answer) {
    std::lock_guard lock(mutex_);
    perUser_[uid] = answer;
}

std::vector<FakeAuthority::Question> FakeAuthority::questions() const {
    std::lock_guard lock(mutex_);
    // A copy is returned so the caller can read it while check keeps appending.
    return questions_;
}

void FakeAuthority::forget() {
    std::lock_guard lock(mutex_);
    questions_.clear();
}

void FakeAuthority::serve(std::promise<std::string>* ready) {
    // The signature takes a subject (kind and a details dict), an action id, details, flags and a
    // cancellation id, and replies with authorised, challenge and a details dict.
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("CheckAuthorization", "(sa{sv})sa{ss}us", "(bba{ss})", &FakeAuthority::check,
                      SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };
    sd_bus* bus = nullptr;
    sd_bus_slot* slot = nullptr;
    std::string problem;
    const auto deadline = std::chrono::steady_clock::now() + startLimit;
    // The daemon needs a moment to make its socket.
    for (;;) {
        int r = sd_bus_new(&bus);
        if (r >= 0) r = sd_bus_set_address(bus, address_.c_str());
        if (r >= 0) r = sd_bus_set_bus_client(bus, 1);
        if (r >= 0) r = sd_bus_negotiate_fds(bus, 1);
        if (r >= 0) r = sd_bus_start(bus);
        if (r >= 0) break;
        bus = sd_bus_flush_close_unref(bus);
        if (std::chrono::steady_clock::now() > deadline) {
            // sd-bus returns negative errno values, hence -r.
            problem = std::string("cannot connect to the private bus: ") + std::strerror(-r);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (problem.empty()) {
        // this becomes the data pointer that check receives.
        int r = sd_bus_add_object_vtable(bus, &slot, "/org/freedesktop/PolicyKit1/Authority",
                                         "org.freedesktop.PolicyKit1.Authority", vtable, this);
        if (r >= 0) r = sd_bus_request_name(bus, "org.freedesktop.PolicyKit1", 0);
        if (r < 0) problem = std::string("cannot own org.freedesktop.PolicyKit1: ") + std::strerror(-r);
    }
    // The promise is set before the loop and never touched again, so the constructor's local may
    // go away once it returns.
    ready->set_value(problem);
    while (problem.empty() && !stopping_) {
        const int r = sd_bus_process(bus, nullptr);
        if (r < 0) break;
        // A positive result means a message was handled, so the loop processes again at once. When
        // idle it waits at most 50'000 µs, which bounds how long stopping_ goes unseen.
        if (r > 0) continue;
        sd_bus_wait(bus, 50'000);
    }
    sd_bus_slot_unref(slot);
    sd_bus_flush_close_unref(bus);
}

int FakeAuthority::check(sd_bus_message* message, void* data, sd_bus_error*) {
    auto* self = static_cast<FakeAuthority*>(data);
    Question question;
    if (const char* sender = sd_bus_message_get_sender(message)) question.sender = sender;
    const char* text = nullptr;
    int r = sd_bus_message_enter_container(message, 'r', "sa{sv}");
    if (r >= 0) r = sd_bus_message_read(message, "s", &text);
    if (r >= 0) question.kind = text;
    if (r >= 0) r = sd_bus_message_enter_container(message, 'a', "{sv}");
    // Entering returns 0 past the last dict entry, which ends the loop with r at 0.
    while (r >= 0 && (r = sd_bus_message_enter_container(message, 'e', "sv")) > 0) {
        const char* key = nullptr;
        r = sd_bus_message_read(message, "s", &key);
        if (r < 0) break;
        const std::string name = key;
        if (name == "pid") {
            uint32_t value = 0;
            r = sd_bus_message_read(message, "v", "u", &value);
            question.pid = value;
        } else if (name == "start-time") {
            uint64_t value = 0;
            r = sd_bus_message_read(message, "v", "t", &value);
            question.startTime = value;
        } else if (name == "uid") {
            int32_t value = 0;
            r = sd_bus_message_read(message, "v", "i", &value);
            question.uid = value;
        } else if (name == "pidfd") {
            int fd = -1;
            r = sd_bus_message_read(message, "v", "h", &fd);
            // The pidfd is turned into the pid the kernel reports, so a test can compare it with
            // the caller.
            if (r >= 0) question.pidfdPid = pidOfPidfd(fd);
        } else {
            r = sd_bus_message_skip(message, "v");
        }
        if (r >= 0) r = sd_bus_message_exit_container(message);
    }
    // The first exit leaves the details dict and the second leaves the subject struct.
    if (r >= 0) r = sd_bus_message_exit_container(message);
    if (r >= 0) r = sd_bus_message_exit_container(message);
    if (r >= 0) r = sd_bus_message_read(message, "s", &text);
    if (r >= 0) question.action = text;
    if (r >= 0) r = sd_bus_message_skip(message, "a{ss}");
    if (r >= 0) r = sd_bus_message_read(message, "u", &question.flags);
    // A malformed request records nothing and returns the sd-bus error to the caller.
    if (r < 0) return r;

    Answer answer;
    {
        std::lock_guard lock(self->mutex_);
        answer = self->answer_;
        // A per-user answer overrides the default only when the subject carried a uid.
        if (question.uid) {
            const auto found = self->perUser_.find(static_cast<uid_t>(*question.uid));
            if (found != self->perUser_.end()) answer = found->second;
        }
        self->questions_.push_back(question);
    }
    // Only yes sets authorised and only challenge sets challenge; any other answer sends both
    // false. The trailing 0 is an empty details dict.
    return sd_bus_reply_method_return(message, "(bba{ss})", answer == Answer::yes, answer == Answer::challenge, 0);
}

} // namespace hollowmere::test
