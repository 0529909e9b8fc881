/*
 * Starts the built helper from a temporary installation, with the listening socket handed over the
 * way systemd hands one over, and runs client programs that connect to it and report what happened
 * back over a socketpair. Each client can run as a given uid, inside a user namespace of its own,
 * or while the helper is paused. The fixture tracks the helper through `pid_`, a pidfd in
 * `process_` and the cached `exit_`. `launch` clears `exit_` and counts each start, and
 * `waitForExit` reaps the helper once and remembers the status. That shared state lets `run` and
 * the background restarter start a helper that has ended when a client is waiting.
 */
#include "helper_process.h"

#include "helper/installation.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace hollowmere::test {

namespace {

// The descriptor number systemd passes the first socket at; the helper child gets the listening
// socket here.
constexpr int listenDescriptor = 3;
// How long a client program, or the wait for a program to be executed, may take; `run` kills a
// client that has not answered by then.
constexpr auto clientTimeout = std::chrono::seconds(60);

// Turns a failed system call into an exception with errno's text, so it must be called straight
// after the call, before errno can change.
void check(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Places `fd` at `at` for a program about to be executed: dup2 clears close-on-exec, and when
// it is already there the flag is cleared by hand. Async-signal-safe, for forked children.
bool placeAt(int fd, int at) {
    // dup2 onto the same number is a no-op that leaves FD_CLOEXEC set, so the flags are cleared
    // directly.
    if (fd == at) return ::fcntl(at, F_SETFD, 0) == 0;
    return ::dup2(fd, at) == at;
}

// Decimal digits of a non-negative number into `out`, for a forked child that may not
// allocate.
void writeNumber(char* out, long value) {
    char digits[24];
    int n = 0;
    // A do-while so that zero still gives "0". Digits come out lowest first and are copied back
    // reversed: 1234 is stored as "4321" and written as "1234". Twenty-four places hold any 64-bit
    // value.
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (n > 0)
        *out++ = digits[--n];
    *out = '\0';
}

// The status byte and, with it, the connected socket a client program hands over.
HelperProcess::Outcome receiveOutcome(const UniqueFd& control) {
    HelperProcess::Outcome outcome;
    char status = 0;
    struct iovec byte {
        &status, 1
    };
    // Room for up to sixteen descriptors in one message; the kernel truncates control data beyond
    // that.
    alignas(struct cmsghdr) char space[CMSG_SPACE(sizeof(int) * 16)] = {};
    struct msghdr message {};
    message.msg_iov = &byte;
    message.msg_iovlen = 1;
    message.msg_control = space;
    message.msg_controllen = sizeof space;
    // MSG_CMSG_CLOEXEC keeps received descriptors out of helpers launched later by fork and exec.
    // Only a one-byte read counts: end of stream or an error leaves status 0 and no descriptors.
    if (::recvmsg(control.get(), &message, MSG_CMSG_CLOEXEC) == 1) {
        outcome.status = status;
        for (struct cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS) {
                // Payload bytes divided by the size of an int; a message carrying three
                // descriptors has 12 payload bytes, so the count is 3.
                const size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
                for (size_t i = 0; i < count; ++i) {
                    int fd = -1;
                    std::memcpy(&fd, CMSG_DATA(header) + i * sizeof fd, sizeof fd);
                    // With 'C' every descriptor is kept. Otherwise each one is stored into
                    // `socket` in turn, so the last one ends up there.
                    if (status == 'C') {
                        outcome.crowd.emplace_back(fd);
                    } else {
                        outcome.socket = UniqueFd(fd);
                    }
                }
            }
        }
    }
    return outcome;
}

} // namespace

std::string testClientPath() {
    // A path fixed by the build definition.
    return HOLLOWMERE_TEST_CLIENT;
}

void install(const std::string& from, const std::string& to, mode_t mode) {
    // Parents are created so nested targets work, and overwriting lets a fixture install over a
    // copy already there.
    std::filesystem::create_directories(std::filesystem::path(to).parent_path());
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    check(::chmod(to.c_str(), mode) == 0, "chmod " + to);
}

// `ownAuthority_` is made only when the caller gives neither an authority nor a system bus, and
// `authority_` then points at it. When only a system bus is given, `authority_` stays null. The
// members are declared in the order these initialisers use them.
HelperProcess::HelperProcess(const HelperStart& start)
    : start_(start)
    , ownAuthority_(start.authority || !start.systemBus.empty() ? nullptr : std::make_unique<FakeAuthority>())
    , authority_(start.authority ? start.authority : ownAuthority_.get()) {
    // Other users must reach the socket and the app (the non-administrator tests).
    check(::chmod(dir_.path().c_str(), 0755) == 0, "chmod");
    // The built helper is copied with `helperMode`. The app path is derived from where the helper
    // sits, and the test client is copied there.
    if (start.installedHelper.empty()) {
        helper_ = dir_ / "libexec/hollowmere-helper";
        install(HOLLOWMERE_HELPER, helper_, start.helperMode);
        app_ = Installation(helper_).app();
        install(testClientPath(), app_, 0755);
    } else {
        helper_ = start.installedHelper;
        app_ = Installation(helper_).app();
    }
    // The folder for the default socket path.
    dir_.mkdir("run");
    socket_ = start.socketPath.empty() ? dir_ / "run/helper.socket" : start.socketPath;
    ::unlink(start.socketPath.c_str()); // a socket left behind by an earlier run
    logPath_ = dir_ / "helper.log";
    // The log is truncated once per fixture; `launch` reopens it for appending, so the output of
    // restarted helpers follows the earlier output.
    check(::close(::open(logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) == 0, "create log");

    // Close-on-exec keeps the socket away from client programs; only the helper child gets it,
    // through `placeAt`.
    listening_ = UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    check(listening_.valid(), "socket");
    struct sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating NUL, so the path must be strictly shorter than the
    // field.
    if (socket_.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long: " + socket_);
    std::memcpy(address.sun_path, socket_.c_str(), socket_.size() + 1);
    check(::bind(listening_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0, "bind");
    // World-writable so that clients running as other uids can connect.
    check(::chmod(socket_.c_str(), 0666) == 0, "chmod socket");
    // Without `listens`, the helper is handed a socket that is bound but not listening.
    if (start.listens) check(::listen(listening_.get(), 64) == 0, "listen");
    launch();
}

void HelperProcess::launch() {
    // Opened again at each launch in append mode and placed on the child's standard error.
    UniqueFd log(::open(logPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    check(log.valid(), "open log");

    // Everything the child needs is prepared here: after fork it may only make system calls.
    const std::string fdsVariable = "LISTEN_FDS=1";
    const std::string namesVariable = "LISTEN_FDNAMES=" + start_.identity;
    const std::string busVariable =
        "DBUS_SYSTEM_BUS_ADDRESS=" + (start_.systemBus.empty() ? authority_->address() : start_.systemBus);
    const std::string idleVariable =
        start_.idleConnection ? "HOLLOWMERE_HELPER_IDLE_MS=" + std::to_string(start_.idleConnection->count()) : "";
    // A fixed buffer because the pid is known only in the child, which fills in the digits after
    // fork without allocating.
    char pidVariable[48] = "LISTEN_PID=";
    std::vector<char*> environment;
    // Without `handsOverSocket`, no LISTEN_* variable is set at all, so the helper sees no socket
    // handed over.
    if (start_.handsOverSocket) {
        environment.push_back(const_cast<char*>(fdsVariable.c_str()));
        environment.push_back(pidVariable);
        if (!start_.identity.empty()) environment.push_back(const_cast<char*>(namesVariable.c_str()));
    }
    environment.push_back(const_cast<char*>(busVariable.c_str()));
    if (!idleVariable.empty()) environment.push_back(const_cast<char*>(idleVariable.c_str()));
    // Sanitizer settings of the test build reach the helper built with them.
    std::vector<std::string> kept;
    // PATH is passed on as well; everything else from the test's environment is dropped.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS", "PATH"}) {
        if (const char* value = std::getenv(name)) kept.push_back(std::string(name) + "=" + value);
    }
    for (std::string& variable : kept)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    // The helper's path doubles as argv[0].
    char* const arguments[] = {helper_.data(), nullptr};

    pid_ = ::fork();
    check(pid_ >= 0, "fork");
    if (pid_ == 0) {
        // LISTEN_PID must name the helper itself; execve keeps the child's pid, so the child's own
        // pid is correct.
        writeNumber(pidVariable + std::strlen("LISTEN_PID="), ::getpid());
        // 126 marks a failed setup and 127 a failed exec; `waitForExit` reports these as ordinary
        // exit statuses.
        if ((start_.handsOverSocket && !placeAt(listening_.get(), listenDescriptor)) ||
            ::dup2(log.get(), STDERR_FILENO) != STDERR_FILENO) {
            ::_exit(126);
        }
        ::execve(helper_.c_str(), arguments, environment.data());
        ::_exit(127);
    }
    // A pidfd becomes readable when the process ends, which lets `poll` wait for the exit with a
    // timeout.
    process_ = UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
    check(process_.valid(), "pidfd_open");
    // Clearing `exit_` makes `waitForExit` and the watchers attend to the new process.
    exit_.reset();
    ++launches_;
}

HelperProcess::~HelperProcess() {
    // Stops the restarter first, so it cannot launch a helper during teardown.
    stopping_ = true;
    if (restarter_.joinable()) restarter_.join();
    // A helper whose status is already cached has been reaped, so it is not signalled or waited on
    // again.
    if (!exit_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    // Only a caller-chosen socket path is removed here; the default one lies inside the temporary
    // folder.
    if (!start_.socketPath.empty()) ::unlink(start_.socketPath.c_str());
}

std::optional<int> HelperProcess::waitForExit(std::chrono::milliseconds timeout) {
    // A pid can be reaped only once, so a known status is returned as it is.
    if (exit_) return exit_;
    struct pollfd watch {
        process_.get(), POLLIN, 0
    };
    int ready;
    do {
        // After an interruption, the wait starts again with the full timeout.
        ready = ::poll(&watch, 1, static_cast<int>(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    // A timeout (0) means the helper is still running.
    if (ready <= 0) return std::nullopt;
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) return std::nullopt;
    // For example, SIGKILL gives -9 and a failed exec gives 127.
    exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return exit_;
}

HelperProcess::Outcome HelperProcess::connectThrough(const std::string& program, std::optional<uid_t> uid) {
    return run(program, uid, {});
}

HelperProcess::Outcome HelperProcess::crowdThrough(long count, uid_t uid, std::optional<uid_t> subordinate) {
    // The test client's --crowd mode, with the number of connections it should make.
    return run(app_, uid, {"--crowd", std::to_string(count)}, subordinate);
}

HelperProcess::Outcome HelperProcess::run(const std::string& program, std::optional<uid_t> uid,
                                          std::vector<std::string> options, std::optional<uid_t> subordinate) {
    int pair[2];
    check(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0, "socketpair");
    UniqueFd ours(pair[0]);
    UniqueFd theirs(pair[1]);
    // Copies are made because execve takes non-const char pointers.
    std::string programCopy = program;
    std::string socketCopy = socket_;
    std::vector<char*> arguments = {programCopy.data(), socketCopy.data()};
    for (std::string& option : options)
        arguments.push_back(option.data());
    arguments.push_back(nullptr);
    // Clients run with an empty environment.
    char* const environment[] = {nullptr};

    // The namespace's maps are written by this process once the child has made it.
    int made[2] = {-1, -1};
    // `made` tells the parent the namespace exists; `mapped` tells the child its maps are written.
    int mapped[2] = {-1, -1};
    // The pipes exist only for the namespace case.
    if (subordinate) {
        check(::pipe2(made, O_CLOEXEC) == 0 && ::pipe2(mapped, O_CLOEXEC) == 0, "pipe");
    }
    const pid_t child = ::fork();
    check(child >= 0, "fork");
    if (child == 0) {
        // Groups are set before the uid, because after setuid to an ordinary user the process may
        // no longer change them.
        if (uid && (::setgroups(0, nullptr) != 0 || ::setgid(*uid) != 0 || ::setuid(*uid) != 0)) ::_exit(126);
        if (subordinate) {
            char byte = 0;
            // Unshare, report, wait for the maps, and only then switch to uid 1, which exists
            // inside only once it is mapped.
            if (::unshare(CLONE_NEWUSER) != 0 || ::write(made[1], &byte, 1) != 1 || ::read(mapped[0], &byte, 1) != 1 ||
                ::setresgid(1, 1, 1) != 0 || ::setresuid(1, 1, 1) != 0) {
                ::_exit(125);
            }
        }
        // The test client expects its report channel at descriptor 3.
        if (!placeAt(theirs.get(), 3)) ::_exit(126);
        ::execve(programCopy.c_str(), arguments.data(), environment);
        ::_exit(127);
    }
    // Dropping the parent's copy makes the child's exit appear as a hangup on `ours`.
    theirs.reset();
    if (subordinate) {
        // Only the child's ends stay open there, so a child that fails is seen as the end.
        ::close(made[1]);
        ::close(mapped[0]);
        char byte = 0;
        // Root outside stays root inside, so that the client sees a helper running as root; the
        // client runs as uid 1 there, which is `subordinate` outside.
        const std::string map = "0 0 1\n1 " + std::to_string(*subordinate) + " 1\n";
        // The maps can be written only after the child has made its namespace, so its byte is
        // awaited first.
        bool ready = ::read(made[0], &byte, 1) == 1;
        for (const char* file : {"uid_map", "gid_map"}) {
            std::ofstream out("/proc/" + std::to_string(child) + "/" + file);
            ready = ready && (out << map).flush().good();
        }
        if (ready) ready = ::write(mapped[1], &byte, 1) == 1;
        ::close(made[0]);
        ::close(mapped[1]);
        // On any failure the child is killed and reaped before throwing, so none is left behind.
        if (!ready) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            throw std::runtime_error("cannot map a user namespace for the client");
        }
    }

    Outcome outcome;
    outcome.pid = child;
    const auto deadline = std::chrono::steady_clock::now() + clientTimeout;
    bool answered = false;
    // A helper that ended before this client started is relaunched at once.
    if (start_.restartsOnDemand && waitForExit(std::chrono::milliseconds(0))) launch();
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        // As systemd does: a helper that has ended is started again for a waiting connection.
        const bool watchHelper = start_.restartsOnDemand && !exit_;
        struct pollfd watch[2] = {{ours.get(), POLLIN, 0}, {process_.get(), POLLIN, 0}};
        // With one entry, only the report channel is polled.
        const int ready = ::poll(watch, watchHelper ? 2 : 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        // A timeout or a poll error ends the wait, and the client is killed.
        if (ready <= 0) break;
        // Data or a hangup both count as an answer; after a hangup `receiveOutcome` yields status
        // 0.
        if (watch[0].revents != 0) {
            answered = true;
            break;
        }
        if (watchHelper && watch[1].revents != 0) {
            waitForExit(std::chrono::milliseconds(0));
            launch();
        }
    }
    if (answered) {
        outcome = receiveOutcome(ours);
        // `receiveOutcome` builds a fresh Outcome, so the pid is set again.
        outcome.pid = child;
    } else {
        ::kill(child, SIGKILL);
    }
    int childStatus = 0;
    ::waitpid(child, &childStatus, 0);
    return outcome;
}

HelperProcess::Outcome HelperProcess::connectThenBecomeApp() {
    int pair[2];
    check(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0, "socketpair");
    UniqueFd ours(pair[0]);
    UniqueFd theirs(pair[1]);
    UniqueFd connection(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    check(connection.valid(), "socket");
    struct sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socket_.c_str(), socket_.size() + 1);
    std::string appCopy = app_;
    std::string socketCopy = socket_;
    std::string connected = "--connected";
    char* const arguments[] = {appCopy.data(), socketCopy.data(), connected.data(), nullptr};
    char* const environment[] = {nullptr};

    // The helper is paused before the fork, so it cannot examine the peer until the app has been
    // executed.
    check(::kill(pid_, SIGSTOP) == 0, "stop the helper");
    const pid_t child = ::fork();
    // If the fork fails, the helper is resumed before the exception.
    if (child < 0) ::kill(pid_, SIGCONT);
    check(child >= 0, "fork");
    if (child == 0) {
        // The connection is made while the child is still this test program.
        if (::connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) ::_exit(126);
        // The report channel goes to descriptor 3 and the connection already made goes to 4, for
        // the app's --connected mode.
        if (!placeAt(theirs.get(), 3) || !placeAt(connection.get(), 4)) ::_exit(126);
        ::execve(appCopy.c_str(), arguments, environment);
        ::_exit(127);
    }
    theirs.reset();
    // The parent's copies are closed so that only the child holds the connection.
    connection.reset();
    // The helper goes on once the child runs the app.
    struct stat app {};
    check(::stat(app_.c_str(), &app) == 0, "stat app");
    const std::string image = "/proc/" + std::to_string(child) + "/exe";
    const auto deadline = std::chrono::steady_clock::now() + clientTimeout;
    // The exec is done once /proc/<pid>/exe has the app's inode and device. At the deadline the
    // helper is resumed anyway.
    for (struct stat running{}; std::chrono::steady_clock::now() < deadline;) {
        if (::stat(image.c_str(), &running) == 0 && running.st_ino == app.st_ino && running.st_dev == app.st_dev) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(pid_, SIGCONT);

    // Blocks with no timeout until the child reports or exits.
    Outcome outcome = receiveOutcome(ours);
    outcome.pid = child;
    int childStatus = 0;
    ::waitpid(child, &childStatus, 0);
    return outcome;
}

void HelperProcess::restartInBackground() {
    // Runs until the destructor sets `stopping_` and joins the thread.
    restarter_ = std::thread([this] {
        while (!stopping_) {
            struct pollfd watch[2] = {{listening_.get(), POLLIN, 0}, {process_.get(), POLLIN, 0}};
            // The 100 ms timeout makes `stopping_` seen regularly; once the helper is reaped, only
            // the listening socket is watched.
            if (::poll(watch, exit_ ? 1 : 2, 100) <= 0) continue;
            if (watch[1].revents != 0) waitForExit(std::chrono::milliseconds(0));
            // A new helper starts only when the old one has ended and a client is waiting.
            if (exit_ && watch[0].revents != 0) launch();
            // A waiting client is the running helper's to accept: look again in a moment.
            if (!exit_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
}

HelperProcess::Peer HelperProcess::connectThenExecute(const std::string& program,
                                                      const std::vector<std::string>& arguments,
                                                      const std::vector<std::string>& environment, uid_t uid) {
    // Made before the fork, so the test keeps its end once the child has executed the program.
    UniqueFd connection(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    check(connection.valid(), "socket");
    struct sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socket_.c_str(), socket_.size() + 1);
    std::vector<std::string> strings = {program};
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : strings)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = environment;
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    check(::kill(pid_, SIGSTOP) == 0, "stop the helper");
    const pid_t child = ::fork();
    if (child < 0) ::kill(pid_, SIGCONT);
    check(child >= 0, "fork");
    if (child == 0) {
        // The connection is made as the user, so its credentials are the user's; it closes in
        // the program (close-on-exec) and stays open in the test.
        if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(126);
        if (::connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    // The program's identity, compared with /proc/<pid>/exe to tell when the exec is done.
    struct stat image {};
    check(::stat(program.c_str(), &image) == 0, "stat " + program);
    const std::string running = "/proc/" + std::to_string(child) + "/exe";
    const auto deadline = std::chrono::steady_clock::now() + clientTimeout;
    for (struct stat now{}; std::chrono::steady_clock::now() < deadline;) {
        if (::stat(running.c_str(), &now) == 0 && now.st_ino == image.st_ino && now.st_dev == image.st_dev) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(pid_, SIGCONT);
    // The child is not reaped here; the test ends it through the returned pid.
    return Peer{HelperConnection(std::move(connection)), child};
}

HelperConnection HelperProcess::connectAsApp(std::optional<uid_t> uid) {
    Outcome outcome = connectThrough(app_, uid);
    // Both status 'A' and a handed-over socket are required; otherwise the helper's log is
    // attached to the failure.
    if (outcome.status != 'A' || !outcome.socket) {
        ADD_FAILURE() << "the helper did not answer its app (status '" << outcome.status << "'); its log:\n" << log();
        throw std::runtime_error("no connection");
    }
    return HelperConnection(std::move(*outcome.socket));
}

std::string HelperProcess::log() const {
    // Reads the whole file at each call, including the output of any restarted helpers.
    std::ifstream in(logPath_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> HelperProcess::threadNames() const {
    std::vector<std::string> names;
    // The threads of the current `pid_`; the list is empty if that process no longer exists.
    const std::string tasks = "/proc/" + std::to_string(pid_) + "/task";
    if (DIR* dir = ::opendir(tasks.c_str())) {
        while (const struct dirent* entry = ::readdir(dir)) {
            // Skips "." and "..".
            if (entry->d_name[0] == '.') continue;
            std::ifstream comm(tasks + "/" + entry->d_name + "/comm");
            std::string name;
            // A thread that ended between readdir and the open yields no line and is skipped.
            if (std::getline(comm, name)) names.push_back(name);
        }
        ::closedir(dir);
    }
    return names;
}

} // namespace hollowmere::test
