// ServiceConnection over a socket pair: how long a begun frame may keep it waiting.
#include "helper/service_connection.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <future>
#include <thread>

using namespace hollowmere;
using namespace std::chrono_literals;

namespace {

constexpr auto frameTimeout = 200ms;

struct Served {
    UniqueFd client;
    std::future<std::optional<std::string>> dropped;
    std::shared_ptr<std::vector<uint32_t>> handled = std::make_shared<std::vector<uint32_t>>();
};

Served serve() {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) throw std::runtime_error("socketpair");
    Served served;
    served.client = UniqueFd(pair[0]);
    auto connection = std::make_shared<ServiceConnection>(UniqueFd(pair[1]), frameTimeout);
    served.dropped = std::async(std::launch::async, [connection, handled = served.handled] {
        return connection->serve([&](uint32_t id, const HelperRequest&) { handled->push_back(id); });
    });
    return served;
}

void write(const UniqueFd& socket, std::span<const uint8_t> bytes) {
    ASSERT_EQ(::send(socket.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

} // namespace

TEST(ServiceConnection, DropsAFrameNotWholeInTimeAndKeepsAnIdleConnection) {
    const std::vector<uint8_t> hello = encodeRequest(7, HelloRequest{}).encoded();
    const std::string late = "no whole frame within 200 ms";

    // Idle between frames: the connection stays until the app closes it.
    {
        Served idle = serve();
        write(idle.client, hello);
        EXPECT_EQ(idle.dropped.wait_for(3 * frameTimeout), std::future_status::timeout);
        idle.client.reset();
        EXPECT_EQ(idle.dropped.get(), std::nullopt);
        EXPECT_EQ(*idle.handled, std::vector<uint32_t>{7});
    }
    // A frame begun and left unfinished.
    {
        Served stalled = serve();
        write(stalled.client, std::span(hello).first(3));
        EXPECT_EQ(stalled.dropped.get(), late);
    }
    // A frame whose bytes trickle in, each well within the limit, but never all of it in time.
    {
        Served trickle = serve();
        const std::vector<uint8_t> slow = encodeRequest(8, ScanRequest{std::string(40, 'a')}).encoded();
        // Until it is dropped (a send may then fail).
        for (size_t i = 0; i < slow.size() && trickle.dropped.wait_for(0s) == std::future_status::timeout; ++i) {
            ::send(trickle.client.get(), &slow[i], 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(frameTimeout / 5);
        }
        EXPECT_EQ(trickle.dropped.get(), late);
        EXPECT_TRUE(trickle.handled->empty());
    }
}
