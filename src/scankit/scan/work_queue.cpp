#include "scankit/scan/work_queue.h"

#include <algorithm>

namespace hollowmere {

void WorkQueue::push(WorkItem item) {
    {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(item));
    }
    condition_.notify_all();
}

std::optional<WorkItem> WorkQueue::next() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stopped_) break;
        if (!items_.empty()) {
            WorkItem item = std::move(items_.back());
            items_.pop_back();
            ++busy_;
            return item;
        }
        if (busy_ == 0) break; // drained: the walk is complete
        ++waiting_;
        condition_.wait(lock);
        --waiting_;
    }
    lock.unlock();
    condition_.notify_all(); // so every idle worker sees the end
    return std::nullopt;
}

void WorkQueue::finish(std::span<WorkItem> newItems) {
    // With many more workers than cores, waking every idle worker after each folder would
    // have them all race for the lock and sleep again: wake one per new folder, and everyone
    // once the walk is over.
    size_t wake = 0;
    bool drained = false;
    {
        std::lock_guard lock(mutex_);
        for (WorkItem& item : newItems)
            items_.push_back(std::move(item));
        --busy_;
        drained = busy_ == 0 && items_.empty();
        wake = std::min(newItems.size(), waiting_);
    }
    if (drained) {
        condition_.notify_all();
        return;
    }
    for (size_t i = 0; i < wake; ++i)
        condition_.notify_one();
}

void WorkQueue::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        items_.clear();
    }
    condition_.notify_all();
}

} // namespace hollowmere
