#pragma once

#include "fake_authority.h"

#include "helperlink/helper_connection.h"
#include "helperlink/service_names.h"
#include "scankit/base/unique_fd.h"
#include "support/temp_dir.h"

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace hollowmere::test {

// How a test starts the helper.
struct HelperStart {
    // The name the socket is handed over under (LISTEN_FDNAMES); empty: none is given.
    std::string identity = ServiceNames::helperIdentifier();
    mode_t helperMode = 0755;
    bool handsOverSocket = true; // else no LISTEN_FDS at all
    bool listens = true;         // else the socket handed over is bound but not listening
    // Started again when it has ended and a client connects, as systemd does.
    bool restartsOnDemand = false;
    // The polkit authority the helper asks; absent: one of the helper's own that says yes.
    FakeAuthority* authority = nullptr;
    // How long the helper keeps a connection with nothing under way; absent: its own time.
    std::optional<std::chrono::milliseconds> idleConnection = std::nullopt;
    // An installed helper, run where it is and serving the app installed beside it (nothing is
    // copied); empty: the built helper in a test installation with the test client as its app.
    std::string installedHelper = {};
    // Where the socket is made; empty: in the test installation's folder.
    std::string socketPath = {};
    // A system bus of the test's own where a real polkit answers; empty: the fake authority's.
    std::string systemBus = {};
};

// A test installation in a temporary folder and the real helper running from it: the helper
// at libexec/hollowmere-helper, the test client installed as its app, and a socket handed to
// the helper exactly as systemd does (descriptor 3, LISTEN_FDS, LISTEN_PID, LISTEN_FDNAMES), and
// a fake polkit authority on a private system bus (DBUS_SYSTEM_BUS_ADDRESS).
// The helper's standard error goes to a file the test can read. A helper still running at
// the end is killed.
class HelperProcess {
public:
    explicit HelperProcess(const HelperStart& start = {});
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    const TempDir& dir() const { return dir_; }
    FakeAuthority& authority() const { return *authority_; }
    const std::string& helperPath() const { return helper_; }
    const std::string& appPath() const { return app_; }
    const std::string& socketPath() const { return socket_; }
    pid_t pid() const { return pid_; }

    // What a client program made of its connection.
    struct Outcome {
        char status = 0;                // 'A' answered, 'R' closed without an answer, 'E' no connection
        std::optional<UniqueFd> socket; // with 'A'
        std::vector<UniqueFd> crowd;    // with 'C'
        pid_t pid = 0;                  // of the process that connected (ended by now)
    };
    // How many times the helper was started.
    int launches() const { return launches_; }

    // Runs `program` (a copy of the test client) to connect, as `uid` when given (its group
    // the same number, no supplementary groups).
    Outcome connectThrough(const std::string& program, std::optional<uid_t> uid = std::nullopt);
    // The app, as `uid`, makes `count` connections one after another and begins a frame on
    // each the helper answers; those still open are handed over (the test client's --crowd).
    // With `subordinate`, the process first makes a user namespace of its own (as `uid`, its
    // owner) and runs in it as a uid that is `subordinate` outside, as a user may with the
    // subordinate uids it owns.
    Outcome crowdThrough(long count, uid_t uid, std::optional<uid_t> subordinate = std::nullopt);
    // A process connects as itself (this test program) and then becomes the app by executing
    // it, keeping the connection. The helper is stopped meanwhile, so that it looks at the peer
    // only once the app runs there.
    Outcome connectThenBecomeApp();
    // A process connects as `uid` and then executes `program` (`arguments` after its name, in
    // `environment`), leaving the connection to the test: the helper judges the program but
    // the test speaks. The helper is stopped until the program runs. The process runs on until
    // the test ends it (its pid is returned).
    struct Peer {
        HelperConnection connection;
        pid_t pid;
    };
    Peer connectThenExecute(const std::string& program, const std::vector<std::string>& arguments,
                            const std::vector<std::string>& environment, uid_t uid);
    // From now on, as systemd does, a helper that has ended is started again as soon as a client
    // waits on the socket, by a thread of the fixture's own, until the fixture goes. Nothing
    // else may use the fixture meanwhile.
    void restartInBackground();
    // Connects through the installed app; fails the test unless the helper answers.
    HelperConnection connectAsApp(std::optional<uid_t> uid = std::nullopt);

    // The exit status once the helper has ended within `timeout` (the negated signal number
    // when a signal ended it); absent while it still runs.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);

    // The helper's standard error so far.
    std::string log() const;
    // The names of the helper's threads.
    std::vector<std::string> threadNames() const;

private:
    void launch();
    Outcome run(const std::string& program, std::optional<uid_t> uid, std::vector<std::string> options,
                std::optional<uid_t> subordinate = std::nullopt);

    HelperStart start_;
    std::unique_ptr<FakeAuthority> ownAuthority_;
    FakeAuthority* authority_;
    TempDir dir_;
    std::string helper_;
    std::string app_;
    std::string socket_;
    std::string logPath_;
    UniqueFd listening_;
    pid_t pid_ = -1;
    UniqueFd process_; // pidfd of the helper
    int launches_ = 0;
    std::optional<int> exit_;
    std::atomic<bool> stopping_{false};
    std::thread restarter_;
};

// The built test client, for copies at other places.
std::string testClientPath();

// Copies a file and gives it `mode`.
void install(const std::string& from, const std::string& to, mode_t mode);

} // namespace hollowmere::test
