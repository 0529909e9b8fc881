#pragma once

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

namespace hollowmere {

// A report's serialiser: file work and tree edits run through it one unit after another, in
// the order run() was called, each only after the previous unit has completely ended (its
// waits included). The event loop stays free while a unit waits, but no two units interleave.
// It is a chain, not a queue: only the last unit is remembered. Main thread only.
class TreeChanges {
public:
    using Unit = std::function<QCoro::Task<>()>;

    TreeChanges() = default;
    TreeChanges(const TreeChanges&) = delete;
    TreeChanges& operator=(const TreeChanges&) = delete;

    // Runs `unit` after every unit run earlier and returns when it has ended. A unit that
    // throws is logged and ends there; the units after it still run. Dropping the returned
    // task does not cancel the unit.
    QCoro::Task<> run(Unit unit);

    // Whether a unit is running or waiting.
    bool isBusy() const { return state_->last != nullptr; }

private:
    // The end of one unit, which the next one waits for.
    struct Completion {
        bool finished = false;
        std::vector<std::coroutine_handle<>> waiters;
    };
    struct Awaiter {
        std::shared_ptr<Completion> completion;
        bool await_ready() const noexcept { return completion->finished; }
        void await_suspend(std::coroutine_handle<> waiter) { completion->waiters.push_back(waiter); }
        void await_resume() const noexcept {}
    };

    static QCoro::Task<> chain(std::shared_ptr<Completion> previous, std::shared_ptr<Completion> mine, Unit unit);
    static void finish(const std::shared_ptr<Completion>& completion);

    // Shared with the runs, which may end after the serialiser is gone.
    struct State {
        std::shared_ptr<Completion> last;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace hollowmere
