#pragma once

#include "helperlink/helper_connection.h"

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <coroutine>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace hollowmere {

// One connection to the helper on the main thread's event loop. Each request is written at
// once and its caller suspended until the reply with its id arrives, so any number of calls
// can be outstanding. When the connection ends, or the channel is destroyed, every waiting
// caller is resumed with the reason, exactly once.
//
// Callers are always resumed from the event loop, never from inside the channel: a resumed
// caller may close the channel or destroy its owner, and the channel must not be on the stack
// when that happens.
class HelperChannel : public QObject {
    Q_OBJECT

public:
    explicit HelperChannel(HelperConnection connection, QObject* parent = nullptr);
    // Callers still waiting get "the connection was closed".
    ~HelperChannel() override;

    // What `co_await request(...)` yields: the reply, or why there is none.
    struct Outcome {
        std::optional<HelperReply> reply;
        std::string error;
    };

private:
    // One caller's wait, shared by the channel and the caller's awaiter: the channel may be
    // gone by the time the caller is resumed, and the caller by the time the answer comes.
    struct Waiter {
        std::coroutine_handle<> caller;
        std::optional<HelperReply> reply;
        std::optional<std::string> error;
    };

public:
    class Reply {
    public:
        // Copies share the wait (the compiler may copy an awaitable that is awaited by name).
        Reply(const Reply&) = default;
        Reply& operator=(const Reply&) = default;
        // A caller whose frame is destroyed while it waits is never resumed.
        ~Reply();

        bool await_ready() const noexcept { return waiter_->reply.has_value() || waiter_->error.has_value(); }
        bool await_suspend(std::coroutine_handle<> caller);
        Outcome await_resume();

    private:
        friend class HelperChannel;
        Reply(HelperChannel* channel, uint32_t id);
        explicit Reply(std::string error);

        QPointer<HelperChannel> channel_;
        uint32_t id_ = 0;
        std::shared_ptr<Waiter> waiter_;
    };

    bool isOpen() const { return open_; }

    // Sends a request that has a reply.
    Reply request(const HelperRequest& request);
    // Sends a request without a reply (cancelScan); a connection that fails is closed quietly.
    void post(const HelperRequest& request);

    // Ends the connection: waiting callers get `why`, and closed() is emitted.
    void close(const std::string& why);

Q_SIGNALS:
    // The connection ended, by close() or because the helper went away.
    void closed();

private:
    void readReplies();
    // Fails every waiting caller with `why`.
    void failWaiting(const std::string& why);
    // Resumes the caller from the event loop, once.
    static void resumeLater(std::shared_ptr<Waiter> waiter);

    HelperConnection connection_;
    QSocketNotifier notifier_;
    std::map<uint32_t, std::shared_ptr<Waiter>> waiting_;
    bool open_ = true;
};

} // namespace hollowmere
