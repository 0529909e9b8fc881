/*
 * Serves the fake helper. connect makes a socket pair, keeps one end, starts a serving thread on
 * that end and hands the other end to the client. Each thread reassembles frames, records each
 * request's message and asks the test's answer function under the shared mutex, then writes the
 * replies it is given. The destructor shuts down every kept socket so blocked recv calls return,
 * joins the threads, and only then closes the descriptors.
 */
#include "fake_helper.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace hollowmere::test {

FakeHelper::FakeHelper(Answer answer)
    : answer_(std::move(answer)) {}

FakeHelper::~FakeHelper() {
    {
        // Shutdown rather than close wakes each thread's blocking recv with 0, and the descriptors
        // stay valid while the threads still use them.
        std::lock_guard lock(mutex_);
        for (int socket : sockets_)
            ::shutdown(socket, SHUT_RDWR);
    }
    for (std::thread& thread : threads_)
        thread.join();
    // Closing only after every join keeps a descriptor from being closed or reused while a thread
    // still reads it.
    for (int socket : sockets_)
        ::close(socket);
}

HelperConnection FakeHelper::connect() {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) throw std::runtime_error("socketpair");
    {
        std::lock_guard lock(mutex_);
        sockets_.push_back(pair[1]);
    }
    threads_.emplace_back(&FakeHelper::serve, this, pair[1]);
    return HelperConnection(UniqueFd(pair[0]));
}

std::vector<HelperMessage> FakeHelper::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

size_t FakeHelper::count(HelperMessage message) const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count(received_.begin(), received_.end(), message));
}

int FakeHelper::connections() const {
    std::lock_guard lock(mutex_);
    // sockets_ only grows, so this counts every connection ever made, not just the open ones.
    return static_cast<int>(sockets_.size());
}

void FakeHelper::serve(int socket) {
    FrameReader reader(HelperFrame::maxRequestLength);
    std::vector<uint8_t> chunk(64 * 1024);
    for (;;) {
        const ssize_t n = ::recv(socket, chunk.data(), chunk.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the client closed its end. Any error other than EINTR also ends this
        // connection's thread.
        if (n <= 0) return;
        reader.feed(std::span<const uint8_t>(chunk.data(), static_cast<size_t>(n)));
        // One recv may hold several frames or only part of one, and the reader keeps any partial
        // bytes for the next feed.
        while (std::optional<HelperFrame> frame = reader.next()) {
            const HelperRequest request = decodeRequest(*frame);
            Action action;
            {
                std::lock_guard lock(mutex_);
                received_.push_back(messageOf(request));
                // The answer function runs under the same lock as received_, so it sees requests
                // in the order they were recorded across all threads.
                action = answer_(frame->requestId, request);
            }
            if (action.hangUp) {
                ::shutdown(socket, SHUT_RDWR);
                return;
            }
            // One write for all of them: the app reads them together.
            std::vector<uint8_t> bytes;
            for (const Sent& sent : action.replies) {
                const std::vector<uint8_t> one = encodeReply(sent.requestId, sent.reply).encoded();
                bytes.insert(bytes.end(), one.begin(), one.end());
            }
            // An action with no replies sends nothing, which leaves that request unanswered. A
            // short or failed send ends the thread.
            if (!bytes.empty() &&
                ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size()))
                return;
        }
    }
}

} // namespace hollowmere::test
