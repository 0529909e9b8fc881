#pragma once

#include "peer_process.h"
#include "polkit_authority.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace hollowmere {

// What polkit says about the process behind one connection. One question is under way at a
// time for a connection, and a quiet answer (the one hello reports) is given again for a few
// seconds instead of asking polkit once more: a client that repeats hello cannot make the
// helper load polkit and the bus daemon at its own pace.
class CallerAuthority {
public:
    using Clock = std::chrono::steady_clock;
    using Check = std::function<PolkitAuthority::Answer(const PeerProcess& peer, bool interactive)>;

    static constexpr std::chrono::milliseconds defaultQuietLife{5000};

    explicit CallerAuthority(std::shared_ptr<const PeerProcess> peer, Check check = &PolkitAuthority::check,
                             std::chrono::milliseconds quietLife = defaultQuietLife);

    // Asks polkit (interactive: a password dialog is allowed), or for a quiet question gives the
    // last answer when it is recent. Blocks while another question of this caller is under way.
    PolkitAuthority::Answer ask(bool interactive);

    // Whether polkit has said yes to this caller at least once.
    bool everAuthorised() const { return everAuthorised_.load(std::memory_order_relaxed); }

private:
    const std::shared_ptr<const PeerProcess> peer_;
    const Check check_;
    const std::chrono::milliseconds quietLife_;

    std::mutex asking_; // one question at a time; guards the last answer
    std::optional<PolkitAuthority::Answer> lastAnswer_;
    Clock::time_point answeredAt_{};
    std::atomic<bool> everAuthorised_{false};
};

} // namespace hollowmere
