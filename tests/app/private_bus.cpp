/*
 * Runs a private dbus-daemon for tests and connects two named Qt D-Bus connections to it. It also
 * implements FakeService, a virtual object that records and answers every message sent under its
 * path. The PrivateBus constructor writes the bus configuration to a temporary file, starts the
 * daemon, and reads the address the daemon prints. The destructor disconnects both connections,
 * stops the daemon and deletes the file.
 */
#include "private_bus.h"

#include <QDir>
#include <QTemporaryFile>
#include <QTest>

#include <stdexcept>

namespace hollowmere::test {

namespace {

// No service directories: a name nobody owns stays unknown instead of starting a real service.
constexpr const char* config = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
    <allow user="*"/>
  </policy>
</busconfig>
)";

// Counts the buses made in this process so that each gets connection names of its own. Qt hands
// back the existing connection when a name is reused.
int buses = 0;

} // namespace

PrivateBus::PrivateBus() {
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/hollowmere-bus-XXXXXX.conf"));
    // The file must outlive this object so the daemon can read it; the destructor removes it.
    file.setAutoRemove(false);
    if (!file.open()) throw std::runtime_error("cannot write the bus configuration");
    file.write(config);
    config_ = file.fileName();
    file.close();

    daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config_,
                                                  QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    // With --print-address=1, the daemon writes its address on standard output, so the first line
    // read is that address.
    if (!daemon_.waitForStarted() || !daemon_.waitForReadyRead(10000))
        throw std::runtime_error("dbus-daemon did not start");
    const QString address = QString::fromUtf8(daemon_.readLine()).trimmed();
    ++buses;
    clientName_ = QStringLiteral("client-%1").arg(buses);
    servicesName_ = QStringLiteral("services-%1").arg(buses);
    if (!QDBusConnection::connectToBus(address, clientName_).isConnected() ||
        !QDBusConnection::connectToBus(address, servicesName_).isConnected())
        throw std::runtime_error("cannot connect to the private bus");
}

PrivateBus::~PrivateBus() {
    QDBusConnection::disconnectFromBus(clientName_);
    QDBusConnection::disconnectFromBus(servicesName_);
    daemon_.terminate();
    // Falls back to kill when the daemon has not ended five seconds after terminate.
    if (!daemon_.waitForFinished(5000)) {
        daemon_.kill();
        daemon_.waitForFinished();
    }
    QFile::remove(config_);
}

FakeService::FakeService(QDBusConnection bus, const QString& name, const QString& path, Answer answer)
    : bus_(std::move(bus))
    , name_(name)
    , path_(path)
    , answer_(std::move(answer)) {
    // Registering with SubPath routes calls for the path and every path below it to handleMessage.
    if (!bus_.registerVirtualObject(path_, this, QDBusConnection::SubPath) || !bus_.registerService(name_))
        throw std::runtime_error("cannot register the fake service " + name_.toStdString());
}

FakeService::~FakeService() {
    bus_.unregisterService(name_);
    bus_.unregisterObject(path_, QDBusConnection::UnregisterTree);
}

QStringList FakeService::members() const {
    QStringList members;
    for (const QDBusMessage& call : calls_) {
        // A Get call has two arguments, the interface and the property, so the property name is
        // appended to tell reads apart.
        if (call.member() == QLatin1String("Get") && call.arguments().size() == 2)
            members.append(QStringLiteral("Get ") + call.arguments().at(1).toString());
        else
            members.append(call.member());
    }
    return members;
}

bool FakeService::waitForCalls(size_t count) const {
    return QTest::qWaitFor([&] { return calls_.size() >= count; }, 5000);
}

bool FakeService::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    calls_.push_back(message);
    // Each message gets one reply, an empty method reply when no answer function was given.
    // Returning true marks the message as handled.
    connection.send(answer_ ? answer_(message) : message.createReply());
    return true;
}

QString FakeService::introspect(const QString&) const {
    return {};
}

} // namespace hollowmere::test
