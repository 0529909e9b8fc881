#pragma once

#include <atomic>
#include <cstdint>

namespace hollowmere {

// What the scan's stall watch knows of one thread: whether it holds a folder, and a count that
// moves with every system call it returns from. A holder whose count has not moved for the
// stall timeout is waiting on a file system that does not answer; the watch then abandons it,
// and exactly one side wins: either the thread reports progress first, or it finds itself
// abandoned and ends without touching the scan again.
class CallWatch {
public:
    // Before the work on `item` (a folder's node); false once abandoned.
    bool begin(int32_t item = 0) {
        item_.store(item, std::memory_order_relaxed);
        return update([](uint64_t s) { return s | busyBit; });
    }
    // After each system call; false once abandoned.
    bool beat() {
        return update([](uint64_t s) { return s + step; });
    }
    // After the folder's work; false when the watch abandoned it meanwhile (the folder is then
    // the watch's to close).
    bool end() {
        return update([](uint64_t s) { return s & ~busyBit; });
    }

    // The watch's view: a snapshot, and abandoning when it has not changed since `seen`.
    uint64_t state() const { return state_.load(std::memory_order_acquire); }
    static bool busy(uint64_t state) { return (state & busyBit) && !(state & abandonedBit); }
    bool abandon(uint64_t seen) { return state_.compare_exchange_strong(seen, seen | abandonedBit); }
    // The item it held; read after a successful abandon().
    int32_t item() const { return item_.load(std::memory_order_relaxed); }

private:
    static constexpr uint64_t abandonedBit = 1, busyBit = 2, step = 4;

    template <typename Change> bool update(Change change) {
        uint64_t s = state_.load(std::memory_order_acquire);
        do {
            if (s & abandonedBit) return false;
        } while (!state_.compare_exchange_weak(s, change(s)));
        return true;
    }

    std::atomic<uint64_t> state_{0};
    std::atomic<int32_t> item_{0};
};

} // namespace hollowmere
