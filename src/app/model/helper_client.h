#pragma once

#include "helper_channel.h"

#include "helperlink/helper_connection.h"
#include "helperlink/helper_message.h"
#include "helperlink/service_names.h"
#include "model/full_disk_access.h"
#include "model/helper_registration.h"
#include "model/settings.h"
#include "scankit/scan/disk_scanner.h"
#include "scankit/trash/file_identity.h"
#include "scankit/tree/file_tree.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace hollowmere {

// The app's side of the privileged helper: whether it may be used, its registration, the one
// connection to it, and each of its messages as a call that yields the answer or throws a
// Failure with a sentence for the user. Main thread only.
class HelperClient : public QObject {
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)

public:
    enum class State {
        unavailable,      // this copy of the app cannot have a helper
        notRegistered,    // the system does not know the helper
        requiresApproval, // registered, waiting for an administrator
        enabled,          // registered and switched on
    };
    Q_ENUM(State)

    struct Hello {
        std::string build;
        bool callerIsAdministrator = false;
        bool hasFullDiskAccess = false; // always true from a Linux helper: FullDiskAccess
        friend bool operator==(const Hello&, const Hello&) = default;
    };

    struct TrashOwner {
        uint32_t uid = 0;
        std::optional<std::string> name;
        bool systemItem = false;
        friend bool operator==(const TrashOwner&, const TrashOwner&) = default;
    };

    // Where moveToTrash put an item.
    struct Moved {
        std::string path; // in the Trash
        uint32_t owner = 0;
        FileIdentity identity;
        friend bool operator==(const Moved&, const Moved&) = default;
    };

    class Failure : public std::exception {
    public:
        enum class Case { connection, refused, unavailable, notEnabled };

        static Failure connection(std::string message) { return Failure(Case::connection, std::move(message)); }
        static Failure refused(std::string word) { return Failure(Case::refused, std::move(word)); }
        static Failure unavailable() { return Failure(Case::unavailable, {}); }
        static Failure notEnabled() { return Failure(Case::notEnabled, {}); }

        Case kind() const { return case_; }
        // The connection's message or the helper's word.
        const std::string& payload() const { return payload_; }
        // The sentence for the user, translated.
        QString description() const;
        // The same sentence in English.
        const char* what() const noexcept override { return english_.c_str(); }

        friend bool operator==(const Failure& a, const Failure& b) {
            return a.case_ == b.case_ && a.payload_ == b.payload_;
        }

    private:
        Failure(Case kind, std::string payload);
        // The untranslated sentence.
        std::string sentence() const;

        Case case_;
        std::string payload_;
        std::string english_;
    };

    struct Options {
        // The app's own executable; empty: this process's.
        std::string appExecutable;
        std::string socketPath = ServiceNames::socketPath();
        // Makes each connection; empty: HelperConnection::connect(socketPath). Throws
        // HelperConnection::Error when the helper cannot be reached.
        std::function<HelperConnection()> connect;
        // The wait between handshakes while a stale helper is replaced, and how many there are.
        std::chrono::milliseconds restartPause{500};
        int restartAttempts = 30;
    };

    HelperClient(std::unique_ptr<HelperRegistration> registration, Settings& settings, Options options,
                 QObject* parent = nullptr);
    HelperClient(std::unique_ptr<HelperRegistration> registration, Settings& settings, QObject* parent = nullptr);
    ~HelperClient() override;

    State state() const { return state_; }
    // The app's and the helper's Full Disk Access (a macOS gate; granted on Linux).
    FullDiskAccess& fullDiskAccess() { return fullDiskAccess_; }
    const FullDiskAccess& fullDiskAccess() const { return fullDiskAccess_; }
    bool isAdministrator() const { return isAdministrator_; }
    const std::string& appIdentifier() const { return appIdentifier_; }
    // The installation the app belongs to (its prefix), present only when nobody but root can
    // change the app: a helper trusts no other.
    const std::optional<std::string>& installPrefix() const { return installPrefix_; }
    // The helper executable installed with the app.
    const std::optional<std::string>& embeddedHelper() const { return embeddedHelper_; }
    bool isConnected() const;

    // Re-reads the registration into state. The first refresh starts at construction: until
    // it has answered, state is unavailable, and calls wait for the answer before they check
    // the state. Never throws.
    QCoro::Task<> refreshState();
    // Registers the helper (an administrator's password is asked for), then refreshState.
    // Never throws; the outcome shows in state. ("register" is a C++ keyword.)
    QCoro::Task<> registerHelper();
    // Switches the helper off the same way, dropping the connection first. Never throws.
    QCoro::Task<> unregisterHelper();
    QString helperName() const;

    // The handshake, replacing a helper left over from another build; a stop request only cuts
    // the waits short. Tells fullDiskAccess the helper's answer.
    QCoro::Task<Hello> checkHelper(std::stop_token stop = {});
    QCoro::Task<Hello> hello();
    // Asks the helper to quit and drops the connection. Never throws.
    QCoro::Task<> quit();
    // A scan as root. A stop request is forwarded as cancelScan; a cancelled scan throws
    // CancellationError, bytes that do not decode FileTree::TransferError.
    QCoro::Task<FileTree> scan(std::string path, std::stop_token stop = {});
    QCoro::Task<DiskScanner::Progress> progress();
    // Sends cancelScan when connected; makes no connection for it.
    void cancelScan();
    QCoro::Task<TrashOwner> trashOwner(std::string path);
    QCoro::Task<Moved> moveToTrash(std::string path, Date scanDate);
    QCoro::Task<> putBack(std::string inTrash, std::string original, FileIdentity identity);
    // Snapper's snapshots, listed and deleted as root; snapper's refusals come in the reply.
    QCoro::Task<ListSnapshotsReply> listSnapshots(std::string config);
    QCoro::Task<DeleteSnapshotReply> deleteSnapshot(std::string config, uint32_t number);

Q_SIGNALS:
    void stateChanged(HelperClient::State state);

private:
    // Every message but cancelScan: waits until the first refresh has answered, sends the
    // request, awaits its reply and unpacks it. Throws a Failure when the helper may not be
    // asked, cannot be reached, or the connection ends before the reply.
    //
    // gcc 12 destroys an aggregate initialised inside a co_await expression twice, the
    // awaitable (`co_await Awaiter{...}`) as much as an argument of the call that makes it
    // (`co_await ask<ScanReply>(ScanRequest{path})`): tests/app/coroutine_compiler_test.cpp
    // shows both. So no request is made inside a co_await: a caller names it first, or hands
    // on ask's task as it is; scripts/check-format.sh fails on a brace inside a co_await
    // expression anywhere in src/.
    template <typename Reply> QCoro::Task<Reply> ask(HelperRequest request);
    // The state check and the connection, then the request on its way.
    HelperChannel::Reply send(const HelperRequest& request);
    // Waits, at the start of every call, until the first refresh has answered; throws a
    // connection failure when the client goes meanwhile.
    QCoro::Task<> stateSettled();
    // After the first state answer: whether there is a helper to turn on or off (false when the
    // client went away meanwhile).
    QCoro::Task<bool> switchable();
    void releaseStateWaiters();
    HelperChannel& connection();
    void dropConnection();

    std::unique_ptr<HelperRegistration> registration_;
    Settings& settings_;
    Options options_;

    State state_ = State::unavailable;
    // Which refresh is the latest: an older answer that arrives late is dropped.
    uint64_t refreshes_ = 0;
    // Whether a refresh has answered (or none is needed), and the calls waiting until one has.
    bool stateKnown_ = false;
    std::vector<std::coroutine_handle<>> stateWaiters_;
    FullDiskAccess fullDiskAccess_;
    bool isAdministrator_ = false;
    std::string appIdentifier_;
    std::optional<std::string> installPrefix_;
    std::optional<std::string> embeddedHelper_;
    QPointer<HelperChannel> connection_;
};

} // namespace hollowmere
