// The helper under load, bounded in count and time: floods of strangers, of hellos and of
// connections from many users, against the real helper with a fake polkit. During each, an
// administrator's hello must come back within a second, and the helper's descriptors, threads
// and log must stay bounded. The figures are printed.
#include "helper_process.h"

#include "fake_authority.h"
#include "helper/caller_authority.h"
#include "helper/listener.h"
#include "helperlink/helper_connection.h"
#include "support/privileges.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

using namespace hollowmere;
using namespace std::chrono_literals;
using test::HelperProcess;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uid_t nobody = 65534;
constexpr auto floodTime = 5s;

size_t countOf(const std::filesystem::path& folder) {
    std::error_code error;
    size_t n = 0;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        ++n;
    return n;
}

// What an administrator saw of the helper while a flood ran, and what the helper used.
struct Figures {
    long hellos = 0;
    Clock::duration slowest{};
    size_t mostDescriptors = 0;
    size_t mostThreads = 0;
    size_t logBytes = 0;

    void print(const char* flood) const {
        std::printf("%s: %ld administrator hellos, slowest %.1f ms; helper at most %zu descriptors, %zu threads; "
                    "log %zu bytes\n",
                    flood, hellos, std::chrono::duration<double, std::milli>(slowest).count(), mostDescriptors,
                    mostThreads, logBytes);
    }
};

// Runs `flood` while the administrator says hello every few milliseconds and the helper's
// descriptors and threads are sampled.
Figures during(HelperProcess& helper, HelperConnection& administrator, const std::function<void()>& flood) {
    Figures figures;
    std::atomic<bool> done{false};
    std::thread running([&] {
        flood();
        done = true;
    });
    const std::string proc = "/proc/" + std::to_string(helper.pid());
    while (!done) {
        const auto asked = Clock::now();
        const uint32_t id = administrator.send(HelloRequest{});
        const std::optional<HelperReply> reply = administrator.waitFor(id, 10s);
        const auto took = Clock::now() - asked;
        EXPECT_TRUE(reply && std::get<HelloReply>(*reply).callerIsAdministrator);
        figures.slowest = std::max(figures.slowest, took);
        ++figures.hellos;
        figures.mostDescriptors = std::max(figures.mostDescriptors, countOf(proc + "/fd"));
        figures.mostThreads = std::max(figures.mostThreads, countOf(proc + "/task"));
        std::this_thread::sleep_for(10ms);
    }
    running.join();
    figures.logBytes = helper.log().size();
    return figures;
}

void expectBounded(const Figures& figures) {
    EXPECT_GT(figures.hellos, 0);
    EXPECT_LT(figures.slowest, 1s);
    EXPECT_LE(figures.mostDescriptors, 2u * (Listener::unauthorisedConnections + Listener::connectionsForRoot) + 16u);
    EXPECT_LE(figures.mostThreads,
              static_cast<size_t>(Listener::unauthorisedConnections) + Listener::connectionsForRoot + 8u);
    // The rationed lines: a few kinds, a dozen lines each per ten seconds.
    EXPECT_LT(figures.logBytes, 64u * 1024u);
}

} // namespace

TEST(HelperLoad, AnAdministratorIsServedThroughEveryFlood) {
    REQUIRE_ROOT("the helper admits only a root-owned app, and the floods come from many users");
    using Answer = test::FakeAuthority::Answer;
    test::FakeAuthority authority(Answer::challenge);
    authority.answer(0, Answer::yes);
    struct rlimit limit {
        8192, 8192
    };
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);

    // Strangers: programs that are not the app, connecting as fast as they can.
    {
        HelperProcess helper({.authority = &authority});
        HelperConnection administrator = helper.connectAsApp();
        std::atomic<long> strangers{0};
        const Figures figures = during(helper, administrator, [&] {
            std::vector<std::thread> flooders;
            const auto until = Clock::now() + floodTime;
            for (int i = 0; i < 4; ++i) {
                flooders.emplace_back([&] {
                    while (Clock::now() < until && strangers < 20000) {
                        try {
                            HelperConnection stranger = HelperConnection::connect(helper.socketPath());
                            stranger.send(HelloRequest{});
                            stranger.receive(10s);
                        } catch (const HelperConnection::Error&) {
                            // refused, as it should be
                        }
                        ++strangers;
                    }
                });
            }
            for (std::thread& flooder : flooders)
                flooder.join();
        });
        figures.print(("connection flood (" + std::to_string(strangers) + " strangers)").c_str());
        expectBounded(figures);
        EXPECT_GT(strangers, 100);
    }

    // hellos: a user's app connections, each with 32 hellos in flight at all times.
    {
        HelperProcess helper({.authority = &authority});
        HelperConnection administrator = helper.connectAsApp();
        constexpr int connections = 4;
        std::vector<HelperConnection> users;
        for (int i = 0; i < connections; ++i)
            users.push_back(helper.connectAsApp(nobody));
        authority.forget();
        std::atomic<long> hellos{0};
        const auto started = Clock::now();
        const Figures figures = during(helper, administrator, [&] {
            std::vector<std::thread> flooders;
            const auto until = Clock::now() + floodTime;
            for (HelperConnection& user : users) {
                flooders.emplace_back([&] {
                    while (Clock::now() < until) {
                        std::vector<uint32_t> ids;
                        for (int i = 0; i < 32; ++i)
                            ids.push_back(user.send(HelloRequest{}));
                        for (uint32_t id : ids) {
                            if (user.waitFor(id, 10s)) ++hellos;
                        }
                    }
                });
            }
            for (std::thread& flooder : flooders)
                flooder.join();
        });
        const auto lasted = Clock::now() - started;
        size_t asked = 0;
        for (const test::FakeAuthority::Question& question : authority.questions())
            asked += question.uid == static_cast<int32_t>(nobody) ? 1 : 0;
        figures.print(("hello flood (" + std::to_string(hellos) + " hellos, " + std::to_string(asked) +
                       " polkit questions for them)")
                          .c_str());
        expectBounded(figures);
        EXPECT_GT(hellos, 1000);
        // At most one question per connection each time the last answer grows old.
        const auto rounds = lasted / CallerAuthority::defaultQuietLife + 1;
        EXPECT_LE(asked, static_cast<size_t>(connections * rounds));
    }

    // Many users, each opening more connections than its allowance and keeping them.
    {
        HelperProcess helper({.authority = &authority});
        HelperConnection administrator = helper.connectAsApp();
        std::vector<UniqueFd> kept;
        uid_t users = 0;
        const Figures figures = during(helper, administrator, [&] {
            const auto until = Clock::now() + 3 * floodTime;
            for (uid_t uid = 200000; uid < 200300 && Clock::now() < until; ++uid, ++users) {
                HelperProcess::Outcome crowd = helper.crowdThrough(Listener::connectionsPerUser + 1, uid);
                for (UniqueFd& socket : crowd.crowd)
                    kept.push_back(std::move(socket));
            }
        });
        figures.print(("many-user flood (" + std::to_string(users) + " users, " + std::to_string(kept.size()) +
                       " connections kept)")
                          .c_str());
        expectBounded(figures);
        EXPECT_GT(kept.size(), static_cast<size_t>(Listener::unauthorisedConnections));
        // A new administrator connection is served too, not only the one already open.
        const auto asked = Clock::now();
        HelperConnection fresh = helper.connectAsApp();
        const uint32_t id = fresh.send(HelloRequest{});
        const std::optional<HelperReply> reply = fresh.waitFor(id, 10s);
        ASSERT_TRUE(reply);
        EXPECT_TRUE(std::get<HelloReply>(*reply).callerIsAdministrator);
        EXPECT_LT(Clock::now() - asked, 1s);
    }
}
