// The "app" of a test installation. The helper admits only the program installed as the app,
// so the tests run this one there: it connects to the socket named by its argument, makes
// sure the helper answers, and hands the connected socket over descriptor 3 (SCM_RIGHTS) to
// the test, which carries on with it. The status byte before it says what happened:
// 'A' answered (the socket follows), 'R' closed without an answer, 'E' could not connect.
// With --connected it takes a connection already made on descriptor 4 instead; with --crowd N
// it makes N connections and hands over those the helper kept ('C').
#include "helperlink/helper_connection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace hollowmere;

namespace {

constexpr int controlDescriptor = 3;
constexpr int connectedDescriptor = 4;

constexpr size_t maxPassed = 16;

// Sends the status byte with up to `maxPassed` descriptors.
int report(char status, const std::vector<int>& passed) {
    struct iovec byte {
        &status, 1
    };
    struct msghdr message {};
    message.msg_iov = &byte;
    message.msg_iovlen = 1;
    const size_t count = std::min(passed.size(), maxPassed);
    alignas(struct cmsghdr) char space[CMSG_SPACE(sizeof(int) * maxPassed)] = {};
    if (count > 0) {
        message.msg_control = space;
        message.msg_controllen = CMSG_SPACE(sizeof(int) * count);
        struct cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int) * count);
        std::memcpy(CMSG_DATA(header), passed.data(), sizeof(int) * count);
    }
    return ::sendmsg(controlDescriptor, &message, MSG_NOSIGNAL) == 1 ? 0 : 1;
}

int report(char status, int passed) {
    return report(status, passed >= 0 ? std::vector<int>{passed} : std::vector<int>{});
}

// A crowd: `count` connections one after another, each asked hello; those the helper answers
// get a frame begun and never finished, and are kept. Hands the kept ones over with 'C'.
int crowd(const char* socket, long count) {
    std::vector<HelperConnection> kept;
    const uint8_t begun[] = {40, 0, 0, 0, 1};
    for (long i = 0; i < count; ++i) {
        try {
            HelperConnection connection = HelperConnection::connect(socket);
            const uint32_t hello = connection.send(HelloRequest{});
            if (!connection.waitFor(hello, std::chrono::seconds(60))) continue;
            if (::send(connection.descriptor(), begun, sizeof begun, MSG_NOSIGNAL) != sizeof begun) continue;
            kept.push_back(std::move(connection));
        } catch (const HelperConnection::Error&) {
            // refused
        }
    }
    std::vector<int> passed;
    for (const HelperConnection& connection : kept)
        passed.push_back(connection.descriptor());
    return report('C', passed);
}

} // namespace

int main(int argc, char** argv) {
    // --connected: a process that connected before it became this program left the connection
    // on descriptor 4.
    const bool connected = argc == 3 && std::strcmp(argv[2], "--connected") == 0;
    if (argc == 4 && std::strcmp(argv[2], "--crowd") == 0) return crowd(argv[1], std::atol(argv[3]));
    if (argc != 2 && !connected) {
        std::fprintf(stderr, "usage: %s SOCKET [--connected] (with the control socket on descriptor 3)\n", argv[0]);
        return 2;
    }
    std::optional<HelperConnection> connection;
    try {
        if (connected) {
            connection.emplace(UniqueFd(connectedDescriptor));
        } else {
            connection.emplace(HelperConnection::connect(argv[1]));
        }
    } catch (const HelperConnection::Error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return report('E', -1);
    }
    try {
        const uint32_t hello = connection->send(HelloRequest{});
        if (!connection->waitFor(hello, std::chrono::seconds(60))) return report('R', -1);
    } catch (const HelperConnection::Error&) {
        return report('R', -1);
    }
    return report('A', connection->descriptor());
}
