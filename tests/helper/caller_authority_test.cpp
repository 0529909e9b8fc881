// CallerAuthority: how often polkit is asked about one connection's caller.
#include "helper/caller_authority.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace hollowmere;
using namespace std::chrono_literals;
using Answer = PolkitAuthority::Answer;

namespace {

// A polkit that answers what the test says and counts the questions, and how many were under
// way at once.
struct Polkit {
    std::atomic<Answer> answer{Answer::challenge};
    std::atomic<int> asked{0};
    std::atomic<int> underWay{0};
    std::atomic<int> mostAtOnce{0};
    std::chrono::milliseconds delay{0};

    CallerAuthority::Check check() {
        return [this](const PeerProcess&, bool) {
            ++asked;
            const int now = ++underWay;
            for (int most = mostAtOnce; now > most && !mostAtOnce.compare_exchange_weak(most, now);) {
            }
            std::this_thread::sleep_for(delay);
            --underWay;
            return answer.load();
        };
    }
};

} // namespace

TEST(CallerAuthority, AnswersRepeatedQuietQuestionsFromTheLastAnswerForAWhile) {
    Polkit polkit;
    CallerAuthority caller(std::make_shared<PeerProcess>(), polkit.check(), 300ms);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(caller.ask(false), Answer::challenge);
    EXPECT_EQ(polkit.asked, 1);
    EXPECT_FALSE(caller.everAuthorised());

    // A privileged request always asks; its yes is what hello reports next.
    polkit.answer = Answer::authorised;
    EXPECT_EQ(caller.ask(true), Answer::authorised);
    EXPECT_EQ(polkit.asked, 2);
    EXPECT_TRUE(caller.everAuthorised());
    polkit.answer = Answer::refused;
    EXPECT_EQ(caller.ask(false), Answer::authorised);
    EXPECT_EQ(polkit.asked, 2);

    // A dismissed dialog says nothing about the quiet answer: the next hello asks.
    EXPECT_EQ(caller.ask(true), Answer::refused);
    EXPECT_EQ(caller.ask(false), Answer::refused);
    EXPECT_EQ(polkit.asked, 4);

    // Once the answer is old, polkit is asked again.
    std::this_thread::sleep_for(400ms);
    polkit.answer = Answer::challenge;
    EXPECT_EQ(caller.ask(false), Answer::challenge);
    EXPECT_EQ(polkit.asked, 5);
    EXPECT_TRUE(caller.everAuthorised()) << "once said yes, the caller is not a stranger";
}

TEST(CallerAuthority, AsksOneQuestionAtATimeForACaller) {
    Polkit polkit;
    polkit.delay = 20ms;
    CallerAuthority caller(std::make_shared<PeerProcess>(), polkit.check());
    std::vector<std::thread> askers;
    for (int i = 0; i < 4; ++i)
        askers.emplace_back([&] { caller.ask(true); });
    for (std::thread& asker : askers)
        asker.join();
    EXPECT_EQ(polkit.asked, 4);
    EXPECT_EQ(polkit.mostAtOnce, 1);
}
