/*
 * Ejects the disk behind a mount point through UDisks2 in one coroutine. It finds the mount's
 * device in the mount table and resolves that device to a UDisks2 block object. It then unmounts
 * the filesystem and follows the block's Drive property to eject or power off the drive. Each step
 * either returns a sentence for the user or moves on; an empty optional means success. A block
 * with no drive, or a drive that can neither eject nor power off, stops after the unmount, and
 * that counts as success.
 */
#include "udisks_ejector.h"

#include "scankit/volume/mount_table.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QVariantMap>

#include <qcoro/qcorodbuspendingcall.h>

namespace hollowmere {

namespace {

const QString service = QStringLiteral("org.freedesktop.UDisks2");
const QString blockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString driveInterface = QStringLiteral("org.freedesktop.UDisks2.Drive");

// Translated in the UDisksEjector context, the same one the QT_TRANSLATE_NOOP markers below name,
// so the marked strings find their translations.
QString text(const char* english) {
    return QCoreApplication::translate("UDisksEjector", english);
}

QDBusMessage call(const QString& path, const QString& interface, const QString& method) {
    return QDBusMessage::createMethodCall(service, path, interface, method);
}

// Builds a Properties.Get call for one property. Its reply wraps the value in a variant, which
// valueOf unwraps.
QDBusMessage property(const QString& path, const QString& interface, const QString& name) {
    QDBusMessage get = call(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << interface << name;
    return get;
}

// The value of a property reply, or an invalid QVariant.
QVariant valueOf(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

// Why a call failed, in UDisks2's own words (they are meant for people).
std::optional<QString> failureOf(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ErrorMessage) return std::nullopt;
    // UDisks2's message is preferred, with the error name when the message is empty.
    return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
}

} // namespace

UDisksEjector::UDisksEjector(QDBusConnection bus, std::string mountInfo)
    : bus_(std::move(bus))
    , mountInfo_(std::move(mountInfo)) {}

QCoro::Task<std::optional<QString>> UDisksEjector::eject(QString mountPoint) {
    // Everything the task needs is copied first: the ejector may be gone when it resumes.
    QDBusConnection bus = bus_;
    // The table is read when eject is called, so a mount point that has gone away meanwhile yields
    // the first message.
    const std::optional<MountTable> mounts = MountTable::read(mountInfo_.c_str());
    const MountEntry* mount = mounts ? mounts->atMountPoint(mountPoint.toStdString()) : nullptr;
    if (!mount) co_return text(QT_TRANSLATE_NOOP("UDisksEjector", "It isn't mounted any more."));
    const QString device = QString::fromStdString(mount->source);
    // A source outside /dev, such as a network share, has no block device that UDisks2 could
    // eject.
    if (!device.startsWith(QLatin1String("/dev/")))
        co_return text(QT_TRANSLATE_NOOP("UDisksEjector", "It isn't a disk that can be ejected."));
    if (!bus.isConnected()) co_return text(QT_TRANSLATE_NOOP("UDisksEjector", "The disk service can't be reached."));

    QDBusMessage resolve = call(QStringLiteral("/org/freedesktop/UDisks2/Manager"),
                                QStringLiteral("org.freedesktop.UDisks2.Manager"), QStringLiteral("ResolveDevice"));
    resolve << QVariantMap{{QStringLiteral("path"), device}} << QVariantMap();
    const QDBusMessage resolved = co_await bus.asyncCall(resolve);
    if (const auto failure = failureOf(resolved)) co_return failure;
    // A reply of any signature but an array of object paths counts as no match.
    const QList<QDBusObjectPath> blocks = resolved.signature() == QLatin1String("ao")
                                              ? qdbus_cast<QList<QDBusObjectPath>>(resolved.arguments().constFirst())
                                              : QList<QDBusObjectPath>();
    if (blocks.isEmpty())
        co_return text(QT_TRANSLATE_NOOP("UDisksEjector", "The disk service doesn't know this disk."));
    // Only the first matching block object is unmounted and followed.
    const QString block = blocks.constFirst().path();

    QDBusMessage unmount = call(block, QStringLiteral("org.freedesktop.UDisks2.Filesystem"), QStringLiteral("Unmount"));
    unmount << QVariantMap();
    const QDBusMessage unmounted = co_await bus.asyncCall(unmount);
    if (const auto failure = failureOf(unmounted)) co_return failure;

    const QDBusMessage driveReply = co_await bus.asyncCall(property(block, blockInterface, QStringLiteral("Drive")));
    const QString drive = valueOf(driveReply).value<QDBusObjectPath>().path();
    // An empty path, from a reply that could not be read, or the root path leaves no drive, so the
    // unmount alone is the result.
    if (drive.isEmpty() || drive == QLatin1String("/")) co_return std::nullopt; // nothing to eject

    const QDBusMessage ejectable = co_await bus.asyncCall(property(drive, driveInterface, QStringLiteral("Ejectable")));
    QString method = QStringLiteral("Eject");
    // An unreadable property gives an invalid variant, whose toBool is false. So a drive whose
    // Ejectable cannot be read is tried for power-off next.
    if (!valueOf(ejectable).toBool()) {
        const QDBusMessage canPowerOff =
            co_await bus.asyncCall(property(drive, driveInterface, QStringLiteral("CanPowerOff")));
        if (!valueOf(canPowerOff).toBool()) co_return std::nullopt; // unmounted is all it takes
        method = QStringLiteral("PowerOff");
    }
    QDBusMessage last = call(drive, driveInterface, method);
    last << QVariantMap();
    const QDBusMessage done = co_await bus.asyncCall(last);
    // The result is the error text of the eject or power-off call, or success when it answered
    // normally.
    co_return failureOf(done);
}

} // namespace hollowmere
