/*
 * Starts a FUSE server program as a child process with two pipes, passes it the mount folder and
 * waits for it to report "ready" on its standard output. The child's standard input stays open in
 * `control_` until release closes it. When root, /dev/fuse, a pipe, the fork or the handshake is
 * missing, the constructor stores the reason in `unavailable_` and releases anything it already
 * started. release() and the destructor close the control pipe, give the server three seconds to
 * exit, kill it if it is still running, and detach the mount; a second call finds both fields at
 * -1 and does nothing.
 */
#include "support/faulty_mount.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace hollowmere::test {

namespace {

using namespace std::chrono_literals;

// Reads the server's first line, waiting at most `limit`.
std::string firstLine(int fd, std::chrono::milliseconds limit) {
    // Each pass polls for only the time that is left, so the whole wait stays within `limit`. On a
    // timeout, end of file or read error it returns what it has so far, and that may be empty.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (line.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[64];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, static_cast<size_t>(n));
    }
    return line;
}

// Checks without blocking every 10 ms and returns true once the child is collected. The do-while
// checks at least once, even with a zero limit.
bool reaped(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    do {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

} // namespace

FaultyMount::FaultyMount(std::string at)
    : at_(std::move(at)) {
    // The first failing check sets the message, and nothing is started after it.
    if (::geteuid() != 0) {
        unavailable_ = "needs root to mount it";
        return;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        unavailable_ = "no /dev/fuse";
        return;
    }
#ifndef HOLLOWMERE_FAULTY_FS_PATH
    unavailable_ = "built without libfuse3";
#else
    const char* server = HOLLOWMERE_FAULTY_FS_PATH;
    int input[2], output[2];
    if (::pipe2(input, O_CLOEXEC) != 0) {
        unavailable_ = std::strerror(errno);
        return;
    }
    if (::pipe2(output, O_CLOEXEC) != 0) {
        unavailable_ = std::strerror(errno);
        ::close(input[0]);
        ::close(input[1]);
        return;
    }
    // dup2 clears close-on-exec on descriptors 0 and 1, so the server keeps only those pipe ends
    // across exec. A failed exec exits with 127 and closes its stdout, and firstLine then sees end
    // of file.
    server_ = ::fork();
    if (server_ == 0) {
        ::dup2(input[0], STDIN_FILENO);
        ::dup2(output[1], STDOUT_FILENO);
        ::execl(server, server, at_.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    control_ = input[1];
    // A failed fork leaves server_ at -1, so the empty line fails the check below.
    const std::string line = server_ > 0 ? firstLine(output[0], 5000ms) : std::string();
    ::close(output[0]);
    // An exact match is needed, so extra output in the same read also counts as a failure.
    if (line != "ready\n") {
        unavailable_ = "the server " + std::string(server) + " did not mount it";
        release();
    }
#endif
}

FaultyMount::~FaultyMount() {
    release();
}

void FaultyMount::release() {
    // The control pipe is closed first, so the server sees end of input and can exit within the
    // wait.
    if (control_ >= 0) {
        ::close(control_);
        control_ = -1;
    }
    if (server_ > 0) {
        // Killing the server aborts the connection, which fails whatever it still holds.
        if (!reaped(server_, 3000ms)) {
            ::kill(server_, SIGKILL);
            ::waitpid(server_, nullptr, 0);
        }
        // MNT_DETACH detaches the mount even while something still uses it.
        server_ = -1;
        ::umount2(at_.c_str(), MNT_DETACH);
    }
}

} // namespace hollowmere::test
