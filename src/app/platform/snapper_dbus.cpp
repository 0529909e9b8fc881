/*
 * Talks to snapper's daemon over D-Bus. Each task copies the connection, sends asynchronous calls
 * and checks every reply against the signature it expects before decoding it. failureOf tells a
 * daemon that did not answer, reported as the unreachable failure, from snapper's own refusals,
 * which keep their error name and message. Listing chains the snapshot list, the default snapshot
 * and the used space of each snapshot; only the first can fail the listing. Deleting waits for the
 * daemon, then for btrfs to free the space.
 */
#include "snapper_dbus.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QMap>

#include <qcoro/qcorodbuspendingcall.h>

#include <limits>

namespace hollowmere {

namespace {

const QString service = QStringLiteral("org.opensuse.Snapper");
const QString path = QStringLiteral("/org/opensuse/Snapper");
const QString interface = QStringLiteral("org.opensuse.Snapper");

QDBusMessage call(const QString& method, const QVariantList& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return message;
}

// One failure stands for every case where the daemon could not be asked or answered in an
// unexpected form; it carries no message.
SnapperFailure unreachable() {
    return SnapperFailure{std::string(SnapperWords::unreachable), {}};
}

// Snapper's refusal, or none for a reply of the expected signature.
std::optional<SnapperFailure> failureOf(const QDBusMessage& reply, const QString& signature) {
    if (reply.type() == QDBusMessage::ErrorMessage) {
        const QDBusError::ErrorType type = QDBusError(reply).type();
        // These error types mean no daemon answered; any other error name is snapper's own refusal
        // and is passed on with its text.
        if (type == QDBusError::ServiceUnknown || type == QDBusError::NoServer || type == QDBusError::Disconnected ||
            type == QDBusError::NoReply || type == QDBusError::TimedOut)
            return unreachable();
        return SnapperFailure{reply.errorName().toStdString(), reply.errorMessage().toStdString()};
    }
    // A reply of another type or signature, say "s" where "a(ssa{ss})" is expected, also counts as
    // unreachable. So the decoders below only ever see the shape they read.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != signature) return unreachable();
    return std::nullopt;
}

// Called only after failureOf accepted the signature, so the first argument exists and holds the
// whole reply value.
QDBusArgument argumentOf(const QDBusMessage& reply) {
    return reply.arguments().constFirst().value<QDBusArgument>();
}

const QString configsSignature = QStringLiteral("a(ssa{ss})");
const QString snapshotsSignature = QStringLiteral("a(uquxussa{ss})");
const QString defaultSignature = QStringLiteral("bu");
const QString usedSignature = QStringLiteral("t");
const QString noSignature;

std::vector<SnapperSnapshot> snapshotsOf(const QDBusMessage& reply) {
    std::vector<SnapperSnapshot> snapshots;
    const QDBusArgument array = argumentOf(reply);
    array.beginArray();
    while (!array.atEnd()) {
        uint number = 0;
        ushort type = 0;
        uint pre = 0;
        qlonglong date = 0;
        uint uid = 0;
        QString description;
        QString cleanup;
        QMap<QString, QString> userdata;
        array.beginStructure();
        // Fields are read in the order of the signature uquxussa{ss}. type, pre, uid and userdata
        // are read only to step past them and are not kept.
        array >> number >> type >> pre >> date >> uid >> description >> cleanup >> userdata;
        array.endStructure();
        SnapperSnapshot s;
        s.number = number;
        s.date = date;
        s.description = description.toStdString();
        s.cleanup = cleanup.toStdString();
        snapshots.push_back(std::move(s));
    }
    array.endArray();
    return snapshots;
}

std::vector<SnapperConfig> configsOf(const QDBusMessage& reply) {
    std::vector<SnapperConfig> configs;
    const QDBusArgument array = argumentOf(reply);
    array.beginArray();
    while (!array.atEnd()) {
        QString name;
        QString subvolume;
        QMap<QString, QString> values;
        array.beginStructure();
        array >> name >> subvolume >> values;
        array.endStructure();
        // The value map of each configuration is read to advance the stream and then dropped; only
        // name and subvolume are kept.
        configs.push_back({name.toStdString(), subvolume.toStdString()});
    }
    array.endArray();
    return configs;
}

// Deleting a large snapshot makes snapper wait for btrfs.
constexpr int deleteTimeout = 300'000;

} // namespace

SnapperDBus::SnapperDBus(QDBusConnection bus, QObject* parent)
    : SnapshotTool(parent)
    , bus_(std::move(bus)) {
    bus_.connect(service, path, interface, QStringLiteral("SnapshotCreated"), this,
                 SLOT(snapshotCreated(QString, uint)));
    bus_.connect(service, path, interface, QStringLiteral("SnapshotsDeleted"), this,
                 SLOT(snapshotsDeleted(QString, QList<uint>)));
}

void SnapperDBus::snapshotCreated(const QString& config, uint) {
    Q_EMIT snapshotsChanged(config);
}

void SnapperDBus::snapshotsDeleted(const QString& config, const QList<uint>&) {
    Q_EMIT snapshotsChanged(config);
}

QCoro::Task<SnapshotTool::Configs> SnapperDBus::listConfigs() {
    // The task reads this copy, not bus_, after it suspends.
    QDBusConnection bus = bus_;
    if (!bus.isConnected()) co_return Configs{{}, unreachable()};
    const QDBusMessage reply = co_await bus.asyncCall(call(QStringLiteral("ListConfigs")));
    if (auto failure = failureOf(reply, configsSignature)) co_return Configs{{}, failure};
    co_return Configs{configsOf(reply), std::nullopt};
}

QCoro::Task<ListSnapshotsReply> SnapperDBus::listSnapshots(std::string config) {
    QDBusConnection bus = bus_;
    if (!bus.isConnected()) co_return ListSnapshotsReply{{}, unreachable()};
    const QString name = QString::fromStdString(config);
    // Messages are made in statements of their own: a braced list inside a co_await expression
    // trips GCC's coroutine frame.
    const QDBusMessage listCall = call(QStringLiteral("ListSnapshots"), {name});
    const QDBusMessage reply = co_await bus.asyncCall(listCall);
    if (auto failure = failureOf(reply, snapshotsSignature)) co_return ListSnapshotsReply{{}, failure};
    ListSnapshotsReply listing{snapshotsOf(reply), std::nullopt};

    // The reply "bu" holds whether a default exists and its number. If this call fails, the
    // listing still succeeds: defaultNumber stays empty and no snapshot is marked default.
    const QDBusMessage defaultCall = call(QStringLiteral("GetDefaultSnapshot"), {name});
    const QDBusMessage booted = co_await bus.asyncCall(defaultCall);
    std::optional<uint> defaultNumber;
    if (!failureOf(booted, defaultSignature) && booted.arguments().at(0).toBool())
        defaultNumber = booted.arguments().at(1).toUInt();
    for (SnapperSnapshot& s : listing.snapshots) {
        s.isDefault = defaultNumber && *defaultNumber == s.number;
        // Snapshot number 0 gets no used-space query and keeps usedSpace unset.
        if (s.number == 0) continue;
        // Known only where the configuration's quota groups are set up.
        const QDBusMessage usedCall = call(QStringLiteral("GetUsedSpace"), {name, s.number});
        const QDBusMessage used = co_await bus.asyncCall(usedCall);
        // The queries run one after another, one per snapshot. A failed query leaves only that
        // snapshot's usedSpace unset.
        if (failureOf(used, usedSignature)) continue;
        const qulonglong bytes = used.arguments().constFirst().toULongLong();
        // A value above int64's maximum, such as 2^63, is left unset rather than turned negative
        // by the conversion.
        if (bytes <= qulonglong(std::numeric_limits<int64_t>::max())) s.usedSpace = int64_t(bytes);
    }
    co_return listing;
}

QCoro::Task<DeleteSnapshotReply> SnapperDBus::deleteSnapshot(std::string config, uint32_t number) {
    QDBusConnection bus = bus_;
    if (!bus.isConnected()) co_return DeleteSnapshotReply{unreachable()};
    const QDBusMessage request = call(QStringLiteral("DeleteSnapshots"),
                                      {QString::fromStdString(config), QVariant::fromValue(QList<uint>{number})});
    // deleteTimeout is 300 000 ms, five minutes, in place of the default reply timeout; Sync below
    // uses it too.
    const QDBusMessage reply = co_await bus.asyncCall(request, deleteTimeout);
    std::optional<SnapperFailure> failure = failureOf(reply, noSignature);
    if (failure) co_return DeleteSnapshotReply{std::move(failure)};
    // btrfs frees a deleted subvolume's space in the background; Sync waits until it has.
    const QDBusMessage sync = call(QStringLiteral("Sync"), {QString::fromStdString(config)});
    // Sync's reply is not examined: once DeleteSnapshots succeeded, the task reports success.
    co_await bus.asyncCall(sync, deleteTimeout);
    co_return DeleteSnapshotReply{};
}

} // namespace hollowmere
