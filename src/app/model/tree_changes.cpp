#include "tree_changes.h"

#include "model/app_trace.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <exception>

namespace hollowmere {

QCoro::Task<> TreeChanges::run(Unit unit) {
    const std::shared_ptr<State> state = state_;
    auto mine = std::make_shared<Completion>();
    std::shared_ptr<Completion> previous = std::exchange(state->last, mine);
    // The unit runs in a task of its own, so that a caller that goes away does not end it.
    QCoro::Task<> task = chain(std::move(previous), mine, std::move(unit));
    if (!mine->finished) {
        Awaiter ended{mine};
        co_await ended;
    }
    if (state->last == mine) state->last.reset();
}

QCoro::Task<> TreeChanges::chain(std::shared_ptr<Completion> previous, std::shared_ptr<Completion> mine, Unit unit) {
    if (previous && !previous->finished) {
        Awaiter ended{previous};
        co_await ended;
    }
    try {
        QCoro::Task<> work = unit();
        co_await work;
    } catch (const std::exception& error) {
        qCWarning(appTrace) << "a tree change failed:" << error.what();
    } catch (...) {
        qCWarning(appTrace) << "a tree change failed";
    }
    finish(mine);
}

void TreeChanges::finish(const std::shared_ptr<Completion>& completion) {
    completion->finished = true;
    // Waiters resume from the event loop, not inside the unit that just ended.
    for (const std::coroutine_handle<> waiter : std::exchange(completion->waiters, {}))
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

} // namespace hollowmere
