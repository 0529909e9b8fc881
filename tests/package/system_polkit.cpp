/*
 * Starts a private dbus-daemon and the system polkitd attached to it as child processes, installs
 * a one-rule polkit rules file, and removes all three again. The constructor writes the bus config
 * and the rules, spawns the bus, waits for its socket, spawns polkitd with that bus as its system
 * bus, then polls the bus until polkitd owns its name; both waits share one 30-second deadline.
 * Both daemons append to one log file in the temporary folder, which log() reads back.
 */
#include "system_polkit.h"

#include "open_bus_config.h"

#include <systemd/sd-bus.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace hollowmere::test {

namespace {

constexpr const char* polkitd = "/usr/lib/polkit-1/polkitd";
constexpr auto startLimit = std::chrono::seconds(30);

// Forks and execs `arguments[0]` by its full path, with no PATH search, with exactly `environment`
// as the environment and stdout and stderr appended to `log`. The pointer vectors point into the
// by-value copies, which stay alive until execve.
pid_t spawn(std::vector<std::string> arguments, std::vector<std::string> environment, const std::string& log) {
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    // O_CLOEXEC closes this descriptor in the child at exec; the dup2 copies on 1 and 2 do not
    // carry the flag, so the daemon keeps them.
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    // In the child, _exit(127) ends it if execve returns, without running the parent's atexit
    // handlers.
    if (pid == 0) {
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out);
    return pid;
}

void stop(pid_t pid) {
    // The -1 default of a process never spawned must not reach kill: kill(-1) signals every
    // process the caller may signal, and kill(0) its whole process group.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

// Whether polkit's name has an owner on the bus at `address`.
bool polkitAnswers(const std::string& address) {
    sd_bus* bus = nullptr;
    int r = sd_bus_new(&bus);
    if (r >= 0) r = sd_bus_set_address(bus, address.c_str());
    // Client mode makes sd_bus_start send the Hello the bus driver expects before any method call.
    if (r >= 0) r = sd_bus_set_bus_client(bus, 1);
    if (r >= 0) r = sd_bus_start(bus);
    // Stays 0 on any failure along the way, so a bus not yet up or a failed call reads as "not
    // answering" and the caller polls again.
    int owned = 0;
    if (r >= 0) {
        sd_bus_message* reply = nullptr;
        r = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               "NameHasOwner", nullptr, &reply, "s", "org.freedesktop.PolicyKit1");
        if (r >= 0) sd_bus_message_read(reply, "b", &owned);
        sd_bus_message_unref(reply);
    }
    sd_bus_flush_close_unref(bus);
    return owned != 0;
}

} // namespace

SystemPolkit::SystemPolkit(const std::string& action, const std::string& administrator) {
    // polkitd gives up root for its own user before it connects: the bus must be reachable.
    ::chmod(dir_.path().c_str(), 0755);
    const std::string socket = dir_ / "bus";
    const std::string config = dir_ / "bus.conf";
    writeOpenBusConfig(config, socket);
    address_ = "unix:path=" + socket;
    // The process id keeps concurrent test processes from sharing a rules file. The rule quotes
    // `action` and `administrator` verbatim into the script.
    rules_ = "/etc/polkit-1/rules.d/00-hollowmere-test-" + std::to_string(::getpid()) + ".rules";
    std::ofstream(rules_) << "polkit.addRule(function(action, subject) {\n"
                          << "    if (action.id == \"" << action << "\" && subject.user == \"" << administrator
                          << "\") return polkit.Result.YES;\n"
                          << "});\n";
    const std::string log = dir_ / "daemons.log";
    // The empty list gives dbus-daemon an empty environment.
    bus_ = spawn({"/usr/bin/dbus-daemon", "--config-file=" + config, "--nofork", "--nopidfile"}, {}, log);
    // One deadline covers both waits. If the socket never appears, the first loop uses up the 30
    // seconds and the second loop throws on its first check, with the daemons' log.
    const auto deadline = std::chrono::steady_clock::now() + startLimit;
    while (::access(socket.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    polkitd_ = spawn({polkitd, "--no-debug"}, {"DBUS_SYSTEM_BUS_ADDRESS=" + address_}, log);
    while (!polkitAnswers(address_)) {
        if (std::chrono::steady_clock::now() > deadline) {
            // The log is read before the daemons are stopped. Cleanup is done by hand here because
            // a constructor that throws never reaches the destructor.
            const std::string said = this->log();
            stop(polkitd_);
            stop(bus_);
            ::unlink(rules_.c_str());
            throw std::runtime_error("polkitd did not start: " + said);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

SystemPolkit::~SystemPolkit() {
    // polkitd, the client, is stopped before the bus it uses; each stop waits for its process to
    // exit.
    stop(polkitd_);
    stop(bus_);
    ::unlink(rules_.c_str());
}

// Returns the log of both daemons as it stands at the call; they may still be writing to it.
std::string SystemPolkit::log() const {
    std::ifstream in(dir_ / "daemons.log");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace hollowmere::test
