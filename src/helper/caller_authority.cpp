#include "caller_authority.h"

namespace hollowmere {

using Answer = PolkitAuthority::Answer;

CallerAuthority::CallerAuthority(std::shared_ptr<const PeerProcess> peer, Check check,
                                 std::chrono::milliseconds quietLife)
    : peer_(std::move(peer))
    , check_(std::move(check))
    , quietLife_(quietLife) {}

Answer CallerAuthority::ask(bool interactive) {
    std::lock_guard lock(asking_);
    if (!interactive && lastAnswer_ && Clock::now() - answeredAt_ < quietLife_) return *lastAnswer_;
    const Answer answer = check_(*peer_, interactive);
    // A yes is what a quiet question would hear too (polkit keeps a password a while); another
    // answer after a dialog says nothing about the quiet one.
    if (!interactive || answer == Answer::authorised) {
        lastAnswer_ = answer;
        answeredAt_ = Clock::now();
    } else {
        lastAnswer_.reset();
    }
    if (answer == Answer::authorised) everAuthorised_.store(true, std::memory_order_relaxed);
    return answer;
}

} // namespace hollowmere
