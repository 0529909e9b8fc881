/*
 * Decides at construction whether this copy of the app can have a helper, starts a registration
 * refresh, and holds every call until that first answer has come. Each message goes through ask:
 * it waits for the settled state, checks it, reuses or opens a HelperChannel, sends the request,
 * awaits the reply and unpacks the expected variant alternative. Problems surface as Failure
 * values that carry an English sentence for what() and a translated description. checkHelper
 * layers a build handshake on top, replacing a stale helper, and passes the helper's Full Disk
 * Access answer to fullDiskAccess_. A channel that closes on its own is forgotten through its
 * closed signal.
 */
#include "helper_client.h"

#include "app_trace.h"
#include "failure_sentence.h"
#include "helper_channel.h"
#include "pause.h"

#include "helperlink/administrator.h"
#include "helperlink/build_string.h"
#include "helperlink/failure_words.h"
#include "helperlink/install_layout.h"
#include "scankit/base/cancellation.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <utility>

namespace hollowmere {

namespace {

// A word without a sentence of its own follows refusedPrefix.
constexpr const char* refusedPrefix = QT_TRANSLATE_NOOP("HelperClient", "The helper couldn't do it: ");
constexpr const char* connectionPrefix = QT_TRANSLATE_NOOP("HelperClient", "Hollowmere couldn't reach its helper: ");
constexpr const char* unavailableSentence =
    QT_TRANSLATE_NOOP("HelperClient", "This copy of Hollowmere can't scan as an administrator.");
constexpr const char* notEnabledSentence =
    QT_TRANSLATE_NOOP("HelperClient", "Hollowmere isn't allowed to work as an administrator yet.");

QString translated(const char* text) {
    return QCoreApplication::translate("HelperClient", text);
}

bool isRegularFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Never yields unavailable: refreshState only runs for a copy that can have a helper. Any status
// not listed falls through to notRegistered.
HelperClient::State stateOf(HelperRegistration::Status status) {
    switch (status) {
    case HelperRegistration::Status::enabled:
        return HelperClient::State::enabled;
    case HelperRegistration::Status::requiresApproval:
        return HelperClient::State::requiresApproval;
    case HelperRegistration::Status::notRegistered:
        break;
    }
    return HelperClient::State::notRegistered;
}

// A scan's tree, decoded and checked on a worker: it may take a while for a large tree.
struct Decoded {
    std::optional<FileTree> tree;
    std::exception_ptr error;
};

// Runs on a QtConcurrent worker, so every exception is captured as an exception_ptr rather than
// thrown there. scan rethrows it once it is back on the main thread.
std::shared_ptr<Decoded> decode(std::vector<uint8_t> bytes) {
    auto decoded = std::make_shared<Decoded>();
    try {
        decoded->tree.emplace(std::span<const uint8_t>(bytes));
    } catch (...) {
        decoded->error = std::current_exception();
    }
    return decoded;
}

// Suspends a call until the client's first state refresh has answered.
class FirstAnswer {
public:
    // The flag is read once, when the awaiter is built. A suspended caller's handle goes into the
    // client's list, which releaseStateWaiters later drains.
    FirstAnswer(bool known, std::vector<std::coroutine_handle<>>& waiters)
        : known_(known)
        , waiters_(&waiters) {}
    bool await_ready() const noexcept { return known_; }
    void await_suspend(std::coroutine_handle<> caller) const { waiters_->push_back(caller); }
    void await_resume() const noexcept {}

private:
    bool known_;
    std::vector<std::coroutine_handle<>>* waiters_;
};

// What a call whose client went away while it waited throws.
HelperClient::Failure clientGone() {
    return HelperClient::Failure::connection("the app is closing its helper connection");
}

} // namespace

// Failure

HelperClient::Failure::Failure(Case kind, std::string payload)
    : case_(kind)
    , payload_(std::move(payload))
    , english_(sentence()) {}

// Runs once, in the constructor, so what() can return english_ without building a string. A
// refused word that FailureSentence knows gets its own sentence; any other word is appended to
// refusedPrefix.
std::string HelperClient::Failure::sentence() const {
    switch (case_) {
    case Case::connection:
        return std::string(connectionPrefix) + payload_;
    case Case::refused:
        if (auto known = FailureSentence::english(payload_)) return std::move(*known);
        return std::string(refusedPrefix) + payload_;
    case Case::unavailable:
        return std::string(unavailableSentence);
    case Case::notEnabled:
        return std::string(notEnabledSentence);
    }
    // A Case outside the enum yields an empty sentence.
    return {};
}

QString HelperClient::Failure::description() const {
    // The payload is the helper's or the system's own text: never a key.
    switch (case_) {
    case Case::connection:
        return translated(connectionPrefix) + QString::fromStdString(payload_);
    case Case::refused:
        if (auto known = FailureSentence::forWord(payload_)) return std::move(*known);
        return translated(refusedPrefix) + QString::fromStdString(payload_);
    case Case::unavailable:
        return translated(unavailableSentence);
    case Case::notEnabled:
        return translated(notEnabledSentence);
    }
    return {};
}

// HelperClient

HelperClient::HelperClient(std::unique_ptr<HelperRegistration> registration, Settings& settings, QObject* parent)
    : HelperClient(std::move(registration), settings, Options{}, parent) {}

HelperClient::HelperClient(std::unique_ptr<HelperRegistration> registration, Settings& settings, Options options,
                           QObject* parent)
    : QObject(parent)
    , registration_(std::move(registration))
    , settings_(settings)
    , options_(std::move(options))
    , fullDiskAccess_(settings) {
    // Decided once from the real uid of this process.
    isAdministrator_ = Administrator::test(::getuid());
    appIdentifier_ = std::string(ServiceNames::appIdentifier);
    const std::string app = options_.appExecutable.empty() ? InstallLayout::ownExecutable().value_or(std::string())
                                                           : options_.appExecutable;
    // A helper serves only an app that nobody but root can change: any other copy has none.
    if (!app.empty() && !InstallLayout::unsafeFile(app)) {
        // The prefix is two levels above the executable, for example /usr for /usr/bin/hollowmere.
        installPrefix_ = std::filesystem::path(app).parent_path().parent_path().string();
    }
    if (!app.empty()) {
        const std::string helper = InstallLayout::helperOf(app);
        if (isRegularFile(helper)) embeddedHelper_ = helper;
    }
    // A copy that cannot have a helper is unavailable for good: nothing to wait for.
    stateKnown_ = !installPrefix_ || !embeddedHelper_;
    // Not awaited: the answer lands in state when it comes.
    refreshState();
}

HelperClient::~HelperClient() {
    // Waiters are queued for resumption here. Each one finds its QPointer null and throws
    // clientGone instead of using a destroyed client.
    releaseStateWaiters();
}

void HelperClient::releaseStateWaiters() {
    // Set before the waiters are resumed, so any later stateSettled returns without suspending.
    stateKnown_ = true;
    // From the event loop: a resumed call may destroy this client.
    for (const std::coroutine_handle<> caller : std::exchange(stateWaiters_, {})) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [caller] { caller.resume(); }, Qt::QueuedConnection);
    }
}

QCoro::Task<> HelperClient::stateSettled() {
    if (stateKnown_) co_return;
    // Taken before suspending: the destructor also resumes the waiters, and only the QPointer can
    // tell that apart from a real answer.
    const QPointer<HelperClient> self(this);
    FirstAnswer first(stateKnown_, stateWaiters_);
    co_await first;
    if (!self) throw clientGone();
}

bool HelperClient::isConnected() const {
    return connection_ && connection_->isOpen();
}

QCoro::Task<> HelperClient::refreshState() {
    // A copy of the app that cannot have a helper never asks the system.
    if (!installPrefix_ || !embeddedHelper_) co_return;
    // Numbers each refresh. For example, if refresh 1 from the constructor answers after
    // registerHelper has started refresh 2, then refresh != refreshes_ and the older status is
    // dropped.
    const uint64_t refresh = ++refreshes_;
    const QPointer<HelperClient> self(this);
    HelperRegistration::Status status = HelperRegistration::Status::notRegistered;
    try {
        QCoro::Task<HelperRegistration::Status> asked = registration_->status();
        status = co_await asked;
    } catch (const std::exception& error) {
        // A failed query leaves the status at notRegistered, so the state still settles and the
        // waiters are still released.
        qCInfo(appTrace).noquote() << "helper: status query failed:" << error.what();
    }
    if (!self || refresh != refreshes_) co_return;
    const State state = stateOf(status);
    if (state != state_) {
        state_ = state;
        Q_EMIT stateChanged(state_);
    }
    releaseStateWaiters();
}

QCoro::Task<bool> HelperClient::switchable() {
    try {
        QCoro::Task<> settled = stateSettled();
        co_await settled;
    } catch (const Failure&) {
        co_return false; // the client is gone
    }
    co_return state_ != State::unavailable;
}

QCoro::Task<> HelperClient::registerHelper() {
    const QPointer<HelperClient> self(this);
    QCoro::Task<bool> ready = switchable();
    // An unavailable copy never calls enable or disable.
    if (!co_await ready) co_return;
    QCoro::Task<std::optional<QString>> enabling = registration_->enable();
    if (const std::optional<QString> error = co_await enabling) {
        qCInfo(appTrace).noquote() << "helper: register said" << *error;
    }
    // The client may be destroyed while enable waits for the administrator's password.
    if (!self) co_return;
    co_await refreshState();
}

QCoro::Task<> HelperClient::unregisterHelper() {
    const QPointer<HelperClient> self(this);
    QCoro::Task<bool> ready = switchable();
    if (!co_await ready) co_return;
    // Any open channel is closed before the helper is switched off, failing its waiting calls with
    // the closing message.
    dropConnection();
    QCoro::Task<std::optional<QString>> disabling = registration_->disable();
    if (const std::optional<QString> error = co_await disabling) {
        qCInfo(appTrace).noquote() << "helper: unregister said" << *error;
    }
    if (!self) co_return;
    co_await refreshState();
}

QString HelperClient::helperName() const {
    return tr("Hollowmere Helper");
}

HelperChannel& HelperClient::connection() {
    if (connection_ && connection_->isOpen()) return *connection_;
    // The channel is parented to the client. HelperConnection::connect, or a connect option, may
    // throw HelperConnection::Error, which send turns into a connection Failure.
    auto* channel =
        new HelperChannel(options_.connect ? options_.connect() : HelperConnection::connect(options_.socketPath), this);
    // A connection that ends is dropped, unless another has taken its place already.
    connect(channel, &HelperChannel::closed, this, [this, channel] {
        // dropConnection, or a newer channel, may already have replaced connection_. In that case
        // only the old channel is disposed of.
        if (connection_ == channel) connection_ = nullptr;
        channel->deleteLater();
    });
    connection_ = channel;
    return *channel;
}

void HelperClient::dropConnection() {
    if (!connection_) return;
    HelperChannel* channel = connection_;
    // Clearing connection_ before closing makes the closed handler leave connection_ alone.
    connection_ = nullptr;
    channel->close("the connection was closed");
    channel->deleteLater();
}

HelperChannel::Reply HelperClient::send(const HelperRequest& request) {
    // Both notRegistered and requiresApproval lead to notEnabled.
    if (state_ == State::unavailable) throw Failure::unavailable();
    if (state_ != State::enabled) throw Failure::notEnabled();
    try {
        return connection().request(request);
    } catch (const HelperConnection::Error& error) {
        throw Failure::connection(error.message());
    }
}

template <typename Reply> QCoro::Task<Reply> HelperClient::ask(HelperRequest request) {
    QCoro::Task<> settled = stateSettled();
    co_await settled;
    // The state is checked only after it has settled, so a call made before the first refresh
    // answers never fails as unavailable just because the state was still unanswered.
    HelperChannel::Reply pending = send(request);
    HelperChannel::Outcome outcome = co_await pending;
    // The channel's reason, such as a closed connection, becomes a connection Failure. std::get
    // throws std::bad_variant_access if the reply holds another alternative.
    if (!outcome.reply) throw Failure::connection(std::move(outcome.error));
    co_return std::get<Reply>(std::move(*outcome.reply));
}

QCoro::Task<HelperClient::Hello> HelperClient::hello() {
    const HelloRequest request;
    const HelloReply reply = co_await ask<HelloReply>(request);
    co_return Hello{reply.build, reply.callerIsAdministrator, reply.hasFullDiskAccess};
}

QCoro::Task<> HelperClient::quit() {
    const QPointer<HelperClient> self(this);
    try {
        const QuitRequest request;
        co_await ask<QuitReply>(request);
    } catch (const Failure&) {
        // The helper is gone or was never there: either way it is not running now.
    }
    // The next call starts a fresh helper.
    if (self) dropConnection();
}

QCoro::Task<HelperClient::Hello> HelperClient::checkHelper(std::stop_token stop) {
    const QPointer<HelperClient> self(this);
    QCoro::Task<Hello> first = hello();
    Hello answer = co_await first;
    if (!self) throw clientGone();
    // Without a helper executable beside the app there is no build to compare against, and any
    // answer is accepted.
    if (embeddedHelper_) {
        std::string expected = BuildString::of(*embeddedHelper_);
        if (answer.build != expected) {
            qCInfo(appTrace).noquote() << "helper: build" << QString::fromStdString(answer.build)
                                       << "is stale, asking it to quit";
            co_await quit();
            if (!self) throw clientGone();
            expected = BuildString::of(*embeddedHelper_);
            QCoro::Task<Hello> afterQuit = hello();
            answer = co_await afterQuit;
            if (!self) throw clientGone();
            // The old helper may still be answering while it winds down: ask again on fresh
            // connections until the new one does.
            for (int attempt = 0; attempt < options_.restartAttempts && answer.build != expected; ++attempt) {
                co_await pause(options_.restartPause, stop);
                if (!self) throw clientGone();
                // Each attempt opens a fresh connection, so the next handshake does not go back
                // over the old helper's channel.
                dropConnection();
                try {
                    QCoro::Task<Hello> again = hello();
                    answer = co_await again;
                } catch (const Failure&) {
                    // Keep the last answer.
                }
                if (!self) throw clientGone();
            }
            // A helper still stale after every attempt is only logged, and its answer is returned
            // like any other.
            if (answer.build != expected) {
                qCInfo(appTrace).noquote()
                    << "helper: still build" << QString::fromStdString(answer.build) << "after the restart";
            }
        }
    }
    // Reported from the last answer, even when that answer came from a stale build.
    fullDiskAccess_.helperAnswered(answer.hasFullDiskAccess);
    co_return answer;
}

QCoro::Task<FileTree> HelperClient::scan(std::string path, std::stop_token stop) {
    // Settled before the stop is forwarded, so that a cancelScan can only follow the scan.
    QCoro::Task<> settled = stateSettled();
    co_await settled;
    // Taken before the request is sent and stamped on the tree as its scan time.
    const Date requested = Clock::now();
    // A stop request may come from any thread; cancelScan runs here, after the scan was sent,
    // and only while this scan is still waiting: a late one must not stop the next scan.
    // The client is looked for on the main thread: it may be gone by then.
    const auto waiting = std::make_shared<bool>(true);
    const auto done = qScopeGuard([waiting] { *waiting = false; });
    // std::stop_callback runs at once on the constructing thread if a stop was already requested.
    // Even then, cancelScan is only queued, so it runs after ask has sent the scan and suspended.
    std::stop_callback forward(stop, [self = QPointer<HelperClient>(this), waiting] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, waiting] {
                if (self && *waiting) self->cancelScan();
            },
            Qt::QueuedConnection);
    });
    const ScanRequest request{std::move(path)};
    ScanReply reply = co_await ask<ScanReply>(request);
    if (!reply.tree) {
        // The helper's cancelled word becomes CancellationError. Any other missing tree is a
        // refusal carrying the helper's word, or an empty word when none came.
        if (reply.error == FailureWords::cancelled) throw CancellationError();
        throw Failure::refused(reply.error.value_or(std::string()));
    }
    // The reply's bytes are moved to a worker for decoding, keeping a large tree off the main
    // thread.
    QFuture<std::shared_ptr<Decoded>> decoding = QtConcurrent::run(decode, std::move(*reply.tree));
    const std::shared_ptr<Decoded> decoded = co_await decoding;
    if (decoded->error) std::rethrow_exception(decoded->error);
    decoded->tree->setScannedAt(requested);
    co_return std::move(*decoded->tree);
}

QCoro::Task<DiskScanner::Progress> HelperClient::progress() {
    const ScanProgressRequest request;
    ScanProgressReply reply = co_await ask<ScanProgressReply>(request);
    co_return DiskScanner::Progress{reply.items, reply.bytes, std::move(reply.currentFolder)};
}

void HelperClient::cancelScan() {
    if (connection_ && connection_->isOpen()) connection_->post(CancelScanRequest{});
}

QCoro::Task<HelperClient::TrashOwner> HelperClient::trashOwner(std::string path) {
    const TrashOwnerRequest request{std::move(path)};
    TrashOwnerReply reply = co_await ask<TrashOwnerReply>(request);
    if (reply.error) throw Failure::refused(std::move(*reply.error));
    // The reply's uid is narrowed to uint32_t, as is the owner in moveToTrash.
    co_return TrashOwner{static_cast<uint32_t>(reply.uid), std::move(reply.name), reply.systemItem};
}

QCoro::Task<HelperClient::Moved> HelperClient::moveToTrash(std::string path, Date scanDate) {
    // Whole seconds and the fraction apart: a count of nanoseconds since 1970 has more digits
    // than a double keeps.
    const auto whole = std::chrono::floor<std::chrono::seconds>(scanDate.time_since_epoch());
    // For example, 12.75 seconds after the epoch splits into 12 and 0.75, which sum to 12.75.
    const double since =
        static_cast<double>(whole.count()) + std::chrono::duration<double>(scanDate.time_since_epoch() - whole).count();
    const MoveToTrashRequest request{std::move(path), since};
    MoveToTrashReply reply = co_await ask<MoveToTrashReply>(request);
    // A reply without a path is a refusal; the identity is rebuilt from the reply's device and
    // inode.
    if (!reply.path) throw Failure::refused(reply.error.value_or(std::string()));
    co_return Moved{std::move(*reply.path), static_cast<uint32_t>(reply.owner),
                    FileIdentity(reply.device, reply.inode)};
}

QCoro::Task<> HelperClient::putBack(std::string inTrash, std::string original, FileIdentity identity) {
    const PutBackRequest request{std::move(inTrash), std::move(original), identity.device, identity.inode};
    PutBackReply reply = co_await ask<PutBackReply>(request);
    if (reply.error) throw Failure::refused(std::move(*reply.error));
}

QCoro::Task<ListSnapshotsReply> HelperClient::listSnapshots(std::string config) {
    // Snapper's refusals arrive inside the reply, so unlike trashOwner nothing here throws a
    // refused Failure; only ask's own failures propagate.
    return ask<ListSnapshotsReply>(ListSnapshotsRequest{std::move(config)});
}

QCoro::Task<DeleteSnapshotReply> HelperClient::deleteSnapshot(std::string config, uint32_t number) {
    return ask<DeleteSnapshotReply>(DeleteSnapshotRequest{std::move(config), number});
}

} // namespace hollowmere
