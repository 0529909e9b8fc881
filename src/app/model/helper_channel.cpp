/*
 * Implements the channel by writing each request through the connection at once and keeping a
 * shared Waiter per request id in waiting_. The socket notifier drives readReplies, which matches
 * incoming responses to waiters by id and hands each waiter to resumeLater. Any send or read error
 * goes through close, which stops the notifier, fails every waiter with the message and emits
 * closed(). The destructor fails the remaining waiters the same way, so no suspended caller is
 * left without an outcome.
 */
#include "helper_channel.h"

#include <QCoreApplication>

#include <utility>
#include <vector>

namespace hollowmere {

namespace {

constexpr const char* closedMessage = "the connection was closed";

} // namespace

HelperChannel::HelperChannel(HelperConnection connection, QObject* parent)
    : QObject(parent)
    , connection_(std::move(connection))
    , notifier_(connection_.descriptor(), QSocketNotifier::Read) {
    connect(&notifier_, &QSocketNotifier::activated, this, &HelperChannel::readReplies);
}

HelperChannel::~HelperChannel() {
    failWaiting(closedMessage);
}

HelperChannel::Reply::Reply(HelperChannel* channel, uint32_t id)
    : channel_(channel)
    , id_(id)
    , waiter_(std::make_shared<Waiter>()) {}

HelperChannel::Reply::Reply(std::string error)
    : waiter_(std::make_shared<Waiter>()) {
    waiter_->error = std::move(error);
}

HelperChannel::Reply::~Reply() {
    if (waiter_) waiter_->caller = nullptr;
}

// Returning false resumes the caller at once with the error already set. So a channel that is
// closed, or already destroyed (the QPointer is then null), never registers a waiter.
bool HelperChannel::Reply::await_suspend(std::coroutine_handle<> caller) {
    if (!channel_ || !channel_->open_) {
        waiter_->error = closedMessage;
        return false;
    }
    waiter_->caller = caller;
    channel_->waiting_.emplace(id_, waiter_);
    return true;
}

HelperChannel::Outcome HelperChannel::Reply::await_resume() {
    // A reply takes precedence over an error. A caller resumed with neither falls back to
    // closedMessage.
    if (waiter_->reply) return {std::move(waiter_->reply), {}};
    return {std::nullopt, std::move(waiter_->error).value_or(closedMessage)};
}

HelperChannel::Reply HelperChannel::request(const HelperRequest& request) {
    if (!open_) return Reply(std::string(closedMessage));
    try {
        return Reply(this, connection_.send(request));
    } catch (const HelperConnection::Error& error) {
        close(error.message());
        return Reply(error.message());
    }
}

void HelperChannel::post(const HelperRequest& request) {
    if (!open_) return;
    try {
        connection_.send(request);
    } catch (const HelperConnection::Error& error) {
        close(error.message());
    }
}

void HelperChannel::close(const std::string& why) {
    // Makes a second close a no-op, so closed() is emitted at most once per channel.
    if (!open_) return;
    open_ = false;
    notifier_.setEnabled(false);
    failWaiting(why);
    Q_EMIT closed();
}

void HelperChannel::failWaiting(const std::string& why) {
    // Exchanging empties waiting_ before any waiter is touched, so a later close or the destructor
    // finds nothing to fail a second time.
    for (auto& [id, waiter] : std::exchange(waiting_, {})) {
        waiter->error = why;
        resumeLater(std::move(waiter));
    }
}

void HelperChannel::resumeLater(std::shared_ptr<Waiter> waiter) {
    const auto resume = [waiter] {
        // Clearing caller makes the resume happen at most once. A Reply destroyed in the meantime
        // has already nulled it, so a dead frame is never resumed.
        if (const std::coroutine_handle<> caller = std::exchange(waiter->caller, nullptr)) caller.resume();
    };
    // Without an application there is no loop to come back from: resume now, as the last
    // thing the channel does for this caller.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(application, resume, Qt::QueuedConnection);
    } else {
        resume();
    }
}

void HelperChannel::readReplies() {
    std::vector<HelperConnection::Response> responses;
    try {
        responses = connection_.readAvailable();
    } catch (const HelperConnection::Error& error) {
        close(error.message());
        return;
    }
    for (HelperConnection::Response& response : responses) {
        const auto found = waiting_.find(response.requestId);
        // A response whose id is no longer waiting, for example one whose caller was already
        // failed, is dropped.
        if (found == waiting_.end()) continue;
        std::shared_ptr<Waiter> waiter = std::move(found->second);
        waiting_.erase(found);
        waiter->reply = std::move(response.reply);
        resumeLater(std::move(waiter));
    }
}

} // namespace hollowmere
