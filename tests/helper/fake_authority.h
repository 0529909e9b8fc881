#pragma once

#include "support/temp_dir.h"

#include <sys/types.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace hollowmere::test {

// A polkit authority of the tests' own: a private dbus-daemon (with a configuration that lets
// anyone own any name) and, on a thread of this process, an object that owns
// org.freedesktop.PolicyKit1 there and answers CheckAuthorization as the test says, recording
// each question. The helper reaches it through DBUS_SYSTEM_BUS_ADDRESS.
class FakeAuthority {
public:
    enum class Answer { yes, no, challenge };

    // One CheckAuthorization call as it arrived.
    struct Question {
        std::string kind;   // subject kind
        std::string action; // action id
        uint32_t flags = 0;
        std::optional<uint32_t> pid;
        std::optional<uint64_t> startTime;
        std::optional<int32_t> uid;
        // The process the subject's pidfd referred to when the question came (its pid, -1 once
        // it has ended); absent without a pidfd.
        std::optional<pid_t> pidfdPid;
        std::string sender; // the asking bus connection's unique name
    };

    explicit FakeAuthority(Answer answer = Answer::yes);
    ~FakeAuthority();
    FakeAuthority(const FakeAuthority&) = delete;
    FakeAuthority& operator=(const FakeAuthority&) = delete;

    // The bus address, for DBUS_SYSTEM_BUS_ADDRESS.
    const std::string& address() const { return address_; }

    // The answer for every subject, or for subjects of one uid.
    void answer(Answer answer);
    void answer(uid_t uid, Answer answer);

    std::vector<Question> questions() const;
    void forget();

private:
    void serve(std::promise<std::string>* ready);
    static int check(sd_bus_message* message, void* self, sd_bus_error* error);

    TempDir dir_;
    std::string address_;
    pid_t daemon_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread server_;

    mutable std::mutex mutex_;
    Answer answer_;
    std::map<uid_t, Answer> perUser_;
    std::vector<Question> questions_;
};

} // namespace hollowmere::test
