#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>

#include <functional>
#include <memory>
#include <vector>

namespace hollowmere::test {

// A D-Bus daemon of the test's own, with no services that could be started on demand, and two
// connections to it: one for the code under test, one for the fake services.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    QDBusConnection client() const { return QDBusConnection(clientName_); }
    QDBusConnection services() const { return QDBusConnection(servicesName_); }

private:
    QProcess daemon_;
    QString config_;
    QString clientName_;
    QString servicesName_;
};

// A service on the bus that notes every call it gets under its path and answers each with what
// `answer` makes of it (by default an empty reply).
class FakeService : public QDBusVirtualObject {
public:
    using Answer = std::function<QDBusMessage(const QDBusMessage& call)>;

    FakeService(QDBusConnection bus, const QString& name, const QString& path, Answer answer = {});
    ~FakeService() override;

    const std::vector<QDBusMessage>& calls() const { return calls_; }
    // The members called, in order ("Unmount", "Get Drive", ...; Get names its property).
    QStringList members() const;
    // Runs the event loop until `count` calls have come (at most a few seconds).
    bool waitForCalls(size_t count) const;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString& path) const override;

private:
    QDBusConnection bus_;
    QString name_;
    QString path_;
    Answer answer_;
    std::vector<QDBusMessage> calls_;
};

} // namespace hollowmere::test
