/*
 * Serves one accepted connection: serve reads the socket in chunks, feeds a FrameReader capped at
 * the longest request, and hands each whole decoded frame to the handler on the reading thread.
 * send may be called from other threads; writeMutex_ keeps each reply frame whole on the wire. A
 * failed or unencodable reply marks the connection broken and shuts the socket down both ways.
 */
#include "service_connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace hollowmere {

namespace {

constexpr size_t readChunk = 16 * 1024;
// With SO_SNDTIMEO, a peer that stops reading makes sendmsg fail after a minute instead of
// blocking the replying thread for good.
constexpr time_t stalledWriteSeconds = 60;

} // namespace

ServiceConnection::ServiceConnection(UniqueFd socket, std::chrono::milliseconds frameTimeout)
    : socket_(std::move(socket))
    , frameTimeout_(frameTimeout) {
    const struct timeval stalled { stalledWriteSeconds, 0 };
    ::setsockopt(socket_.get(), SOL_SOCKET, SO_SNDTIMEO, &stalled, sizeof stalled);
}

std::optional<std::string> ServiceConnection::serve(const Handler& handle) {
    FrameReader reader(HelperFrame::maxRequestLength);
    std::vector<uint8_t> chunk(readChunk);
    // A frame must be whole by this time once it has begun, however slowly its bytes trickle in.
    std::optional<std::chrono::steady_clock::time_point> frameDeadline;
    for (;;) {
        // Between frames recv blocks with no deadline here; the clock starts only once a frame has
        // begun.
        if (!reader.midFrame()) {
            frameDeadline.reset();
        } else {
            if (!frameDeadline) frameDeadline = std::chrono::steady_clock::now() + frameTimeout_;
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*frameDeadline - std::chrono::steady_clock::now());
            struct pollfd watch {
                socket_.get(), POLLIN, 0
            };
            // An elapsed deadline skips poll and counts as a timeout. With a 5000 ms limit and
            // 4999.2 ms gone, ceil gives 1 ms, so poll still waits once.
            const int ready = left.count() > 0 ? ::poll(&watch, 1, static_cast<int>(left.count())) : 0;
            if (ready < 0 && errno == EINTR) continue;
            if (ready == 0) return "no whole frame within " + std::to_string(frameTimeout_.count()) + " ms";
        }
        const ssize_t n = ::recv(socket_.get(), chunk.data(), chunk.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // End of stream at a frame boundary, or any receive error, is an ordinary end with no
            // message.
            if (n == 0 && reader.midFrame()) return "the connection ended inside a frame";
            return std::nullopt;
        }
        reader.feed(std::span<const uint8_t>(chunk.data(), static_cast<size_t>(n)));
        try {
            // One chunk may hold several frames, so all of them are handled before the next recv.
            while (std::optional<HelperFrame> frame = reader.next()) {
                handle(frame->requestId, decodeRequest(*frame));
            }
        } catch (const FrameError& error) {
            return error.message();
        }
    }
}

void ServiceConnection::send(uint32_t requestId, const HelperReply& reply) {
    std::lock_guard lock(writeMutex_);
    if (broken_) return;
    bool written = false;
    try {
        const HelperFrame frame = encodeReply(requestId, reply);
        const auto header = frame.header();
        written = writeAll(header, frame.fields);
    } catch (const std::exception&) {
        // A reply that cannot be encoded (out of memory, over the frame limit) is not sent.
    }
    if (!written) {
        // Part of a frame may be out: nothing after it could be read in step.
        broken_ = true;
        ::shutdown(socket_.get(), SHUT_RDWR);
    }
}

bool ServiceConnection::writeAll(std::span<const uint8_t> head, std::span<const uint8_t> body) {
    struct iovec parts[2] = {
        {const_cast<uint8_t*>(head.data()), head.size()},
        {const_cast<uint8_t*>(body.data()), body.size()},
    };
    size_t first = 0; // the first part not yet fully written
    while (first < 2) {
        struct msghdr message {};
        message.msg_iov = parts + first;
        message.msg_iovlen = 2 - first;
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE that would end
        // the process.
        const ssize_t n = ::sendmsg(socket_.get(), &message, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false; // gone, or stalled past the send timeout
        size_t left = static_cast<size_t>(n);
        // Skips fully written parts and trims the partly written one. With a 12-byte head, a
        // 100-byte body and 50 bytes sent, the head is done and the body keeps 62 bytes, so first
        // becomes 1.
        for (; first < 2; ++first) {
            const size_t step = std::min(left, parts[first].iov_len);
            parts[first].iov_base = static_cast<uint8_t*>(parts[first].iov_base) + step;
            parts[first].iov_len -= step;
            left -= step;
            if (parts[first].iov_len > 0) break;
        }
    }
    return true;
}

// Only the reading side closes, so replies still under way can go out.
void ServiceConnection::stopReading() {
    ::shutdown(socket_.get(), SHUT_RD);
}

void ServiceConnection::shutDown() {
    ::shutdown(socket_.get(), SHUT_RDWR);
}

} // namespace hollowmere
