/*
 * Tests the desktop integration classes against a private D-Bus with fake services, temporary
 * directories and Qt's own handlers. The D-Bus tests drive a class, wait on FakeService for its
 * calls, then check the interface, member, signature and arguments of each call. roundTrip is used
 * where what must be shown is that no call or callback happened. The ejector and terminal tests
 * each run a table of cases, with a fresh bus or directory per case. The mount watcher test is
 * guarded by REQUIRE_ROOT.
 */
#include "private_bus.h"
#include "run_task.h"

#include "platform/dbus_notifications.h"
#include "platform/desktop_clipboard.h"
#include "platform/desktop_file_manager.h"
#include "platform/desktop_previewer.h"
#include "platform/desktop_terminal.h"
#include "platform/desktop_url_opener.h"
#include "platform/proc_mount_watcher.h"
#include "platform/udisks_ejector.h"
#include "support/privileges.h"
#include "support/temp_dir.h"

#include <QClipboard>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <qcoro/qcorodbuspendingcall.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <fstream>

namespace hollowmere {
namespace {

using test::FakeService;
using test::PrivateBus;

// Returns once the bus has routed, and the client has handled the replies to, every call the
// client made before: one connection's messages keep their order.
void roundTrip(const QDBusConnection& client, const QString& service) {
    // The connection and name are parameters taken by value, so the coroutine frame holds its own
    // copies. The reply to Ping on the same connection can only come after every earlier message
    // from it. When nothing owns the name, the bus answers with an error reply, which ends the
    // wait just as well.
    test::runTask([](QDBusConnection bus, QString name) -> QCoro::Task<> {
        co_await bus.asyncCall(QDBusMessage::createMethodCall(
            name, QStringLiteral("/"), QStringLiteral("org.example.Test"), QStringLiteral("Ping")));
    }(client, service));
}

TEST(DBusNotifications, PostsThroughTheNotificationServer) {
    PrivateBus bus;
    // No server on the bus: nothing happens, and nothing is said.
    DBusNotifications(bus.client()).post(QStringLiteral("Scan finished"), QStringLiteral("Home"));
    // Lets post's call fail and its reply be handled before the server takes the name, so the
    // server's call count cannot include that first call.
    roundTrip(bus.client(), QStringLiteral("org.freedesktop.Notifications"));

    FakeService server(bus.services(), QStringLiteral("org.freedesktop.Notifications"),
                       QStringLiteral("/org/freedesktop/Notifications"),
                       [](const QDBusMessage& call) { return call.createReply(uint32_t(7)); });
    DBusNotifications(bus.client()).post(QStringLiteral("Scan finished"), QStringLiteral("Home: 1.2 GB"));
    ASSERT_TRUE(server.waitForCalls(1));
    const QDBusMessage& notify = server.calls().front();
    EXPECT_EQ(notify.interface(), QStringLiteral("org.freedesktop.Notifications"));
    EXPECT_EQ(notify.member(), QStringLiteral("Notify"));
    // The Notify arguments, in order, are app name, replaced id, icon, summary, body, actions,
    // hints and timeout. A replaced id of 0 asks for a new notification, and a timeout of -1
    // leaves the duration to the server.
    EXPECT_EQ(notify.signature(), QStringLiteral("susssasa{sv}i"));
    const QList<QVariant> args = notify.arguments();
    EXPECT_EQ(args[0].toString(), QStringLiteral("Hollowmere"));
    EXPECT_EQ(args[1].toUInt(), 0u);
    EXPECT_EQ(args[3].toString(), QStringLiteral("Scan finished"));
    EXPECT_EQ(args[4].toString(), QStringLiteral("Home: 1.2 GB"));
    EXPECT_EQ(qdbus_cast<QVariantMap>(args[6]).value(QStringLiteral("desktop-entry")).toString(),
              QStringLiteral("org.hollowmere.Hollowmere"));
    EXPECT_EQ(args[7].toInt(), -1);
}

// A previewer of our own that notes what it was asked.
class RecordingPreviewer : public Previewer {
public:
    // Records each request in order, so a test sees both that our window was used and with which
    // items.
    void show(const QList<QUrl>& items, const QUrl& current) override { shown.emplace_back(items, current); }
    void close() override { ++closes; }
    std::vector<std::pair<QList<QUrl>, QUrl>> shown;
    int closes = 0;
};

TEST(DesktopPreviewer, UsesTheDesktopsPreviewerWhenOneAnswersElseOurOwn) {
    PrivateBus bus;
    const QList<QUrl> items = {QUrl::fromLocalFile(QStringLiteral("/data/a b.png")),
                               QUrl::fromLocalFile(QStringLiteral("/data/c.txt"))};
    const QString name = QString::fromLatin1(DesktopPreviewer::service);
    const QString path = QString::fromLatin1(DesktopPreviewer::path);

    // Nobody on the bus: our own window, with every item and the current one.
    {
        // The reference stays valid after the move, because DesktopPreviewer now owns that same
        // object.
        auto own = std::make_unique<RecordingPreviewer>();
        RecordingPreviewer& fallback = *own;
        DesktopPreviewer previewer(std::move(own), bus.client());
        previewer.show(items, items[1]);
        // The fallback is used only once no answer comes from the bus, so the test must wait for
        // it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fallback.shown.empty(); }, 5000));
        EXPECT_EQ(fallback.shown.front(), std::make_pair(items, items[1]));
        EXPECT_EQ(previewer.shown(), DesktopPreviewer::Shown::fallback);
        // Closing the window of our own is the user's close.
        QSignalSpy closed(&previewer, &Previewer::closed);
        // Emits the fallback's own closed signal, as its window does when the user shuts it.
        // DesktopPreviewer must pass this on and go back to showing nothing.
        Q_EMIT fallback.closed();
        EXPECT_EQ(closed.count(), 1);
        EXPECT_EQ(previewer.shown(), DesktopPreviewer::Shown::nothing);
    }

    // A previewer on the bus shows the current item; ours stays shut.
    FakeService service(bus.services(), name, path);
    auto own = std::make_unique<RecordingPreviewer>();
    RecordingPreviewer& fallback = *own;
    DesktopPreviewer previewer(std::move(own), bus.client());
    previewer.show(items, items[0]);
    ASSERT_TRUE(service.waitForCalls(1));
    // The state turns to desktop when the reply arrives, which is later than the call, so it is
    // waited for on its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return previewer.shown() == DesktopPreviewer::Shown::desktop; }, 5000));
    const QDBusMessage& show = service.calls().front();
    EXPECT_EQ(show.interface(), name);
    EXPECT_EQ(show.member(), QStringLiteral("ShowFile"));
    // sib is the item's URI, an int and a bool. Only the URI is checked, in its percent-encoded
    // form.
    EXPECT_EQ(show.signature(), QStringLiteral("sib"));
    EXPECT_EQ(show.arguments().at(0).toString(), QStringLiteral("file:///data/a%20b.png"));
    previewer.close();
    ASSERT_TRUE(service.waitForCalls(2));
    // Close goes to the desktop previewer that is showing and not to ours, which is why closes
    // stays 0.
    EXPECT_EQ(service.members(), (QStringList{"ShowFile", "Close"}));
    EXPECT_TRUE(fallback.shown.empty());
    EXPECT_EQ(fallback.closes, 0);
}

TEST(DesktopFileManager, ShowsItemsOrOpensTheirFolders) {
    PrivateBus bus;
    QList<QUrl> opened;
    // Records each folder the fallback opens and reports success.
    const auto open = [&opened](const QUrl& url) {
        opened.append(url);
        return true;
    };
    // Paths are bytes: the one that is not UTF-8 must reach the file manager unchanged.
    const std::vector<std::string> items = {"/data/a b\xff.iso", "/data/c", "/other/d"};
    // The first two items share /data, so that folder opens once. Both folder URLs end in a slash.
    const QList<QUrl> folders = {QUrl(QStringLiteral("file:///data/")), QUrl(QStringLiteral("file:///other/"))};
    int failures = 0;
    const auto failed = [&failures] { ++failures; };
    const QString name = QStringLiteral("org.freedesktop.FileManager1");
    const QString path = QStringLiteral("/org/freedesktop/FileManager1");

    // No file manager on the bus, or one that fails: each enclosing folder opens once.
    DesktopFileManager(bus.client(), open).reveal(items, failed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000));
    EXPECT_EQ(opened, folders);
    opened.clear();
    {
        // Scoped so that this failing manager leaves the bus before the answering one claims the
        // same name.
        FakeService failing(bus.services(), name, path, [](const QDBusMessage& call) {
            return call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"), QStringLiteral("no"));
        });
        DesktopFileManager(bus.client(), open).reveal(items, failed);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000));
        EXPECT_EQ(opened, folders);
        opened.clear();
    }

    // One that answers shows them selected, and no folder opens.
    FakeService fileManager(bus.services(), name, path);
    DesktopFileManager(bus.client(), open).reveal(items, failed);
    ASSERT_TRUE(fileManager.waitForCalls(1));
    const QDBusMessage& show = fileManager.calls().front();
    EXPECT_EQ(show.interface(), name);
    EXPECT_EQ(show.member(), QStringLiteral("ShowItems"));
    EXPECT_EQ(show.signature(), QStringLiteral("ass"));
    // The byte that is not UTF-8 arrives percent-encoded, so the manager can recover the exact
    // path.
    EXPECT_EQ(show.arguments()[0].toStringList(),
              (QStringList{QStringLiteral("file:///data/a%20b%FF.iso"), QStringLiteral("file:///data/c"),
                           QStringLiteral("file:///other/d")}));
    // Gives a fallback that might still run the chance to do so, so the empty and zero checks
    // below mean something.
    roundTrip(bus.client(), name);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(failures, 0);

    // Nothing that can show them: the caller hears of it.
    DesktopFileManager(QDBusConnection(QStringLiteral("none")), [](const QUrl&) {
        return false;
    }).reveal(items, failed);
    EXPECT_EQ(failures, 1);
}

// UDisks2 as the ejector sees it: one USB stick (/dev/sdb1 on a drive) and one loop device
// without a drive. `unmountError`: what Unmount says instead of succeeding.
struct FakeDisk {
    bool ejectable = true;
    bool canPowerOff = true;
    QString unmountError;
    bool loop = false;
};

// Answers as UDisks2 does for the calls the ejector makes. ResolveDevice finds only /dev/sdb1,
// Unmount fails with unmountError when it is set, and Get returns Drive, Ejectable or CanPowerOff.
// Every other call, Eject and PowerOff among them, succeeds with an empty reply.
FakeService::Answer udisks(FakeDisk disk) {
    return [disk](const QDBusMessage& call) {
        const QString member = call.member();
        if (member == QLatin1String("ResolveDevice")) {
            const QString device =
                qdbus_cast<QVariantMap>(call.arguments()[0]).value(QStringLiteral("path")).toString();
            QList<QDBusObjectPath> found;
            if (device == QLatin1String("/dev/sdb1"))
                found.append(QDBusObjectPath(QStringLiteral("/org/freedesktop/UDisks2/block_devices/sdb1")));
            return call.createReply(QVariant::fromValue(found));
        }
        if (member == QLatin1String("Unmount") && !disk.unmountError.isEmpty())
            return call.createErrorReply(QStringLiteral("org.freedesktop.UDisks2.Error.DeviceBusy"), disk.unmountError);
        if (member == QLatin1String("Get")) {
            const QString property = call.arguments()[1].toString();
            QVariant value;
            if (property == QLatin1String("Drive"))
                value = QVariant::fromValue(QDBusObjectPath(
                    disk.loop ? QStringLiteral("/") : QStringLiteral("/org/freedesktop/UDisks2/drives/Stick")));
            if (property == QLatin1String("Ejectable")) value = disk.ejectable;
            if (property == QLatin1String("CanPowerOff")) value = disk.canPowerOff;
            // A property Get replies with a variant, hence the QDBusVariant around the value.
            return call.createReply(QVariant::fromValue(QDBusVariant(value)));
        }
        return call.createReply();
    };
}

TEST(UDisksEjector, UnmountsThenEjectsOrPowersOff) {
    test::TempDir dir;
    const std::string mountInfo = dir / "mountinfo";
    // Three mounts: the root, the stick at the mount point the cases eject, and a network share
    // whose source is not a device.
    std::ofstream(mountInfo) << "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
                                "36 22 8:17 / /media/ann/STICK rw,nosuid,nodev shared:2 - vfat /dev/sdb1 rw\n"
                                "37 22 0:40 / /mnt/net rw shared:3 - nfs4 server:/export rw\n";
    const QString stick = QStringLiteral("/media/ann/STICK");
    const QString drive = QStringLiteral("/org/freedesktop/UDisks2/drives/Stick");
    const struct {
        const char* what;
        FakeDisk disk;
        QStringList calls;
        const char* reason; // empty: ejected
    } cases[] = {
        {"ejectable", {}, {"ResolveDevice", "Unmount", "Get Drive", "Get Ejectable", "Eject"}, ""},
        {"a disk that powers off",
         {false, true, {}, false},
         {"ResolveDevice", "Unmount", "Get Drive", "Get Ejectable", "Get CanPowerOff", "PowerOff"},
         ""},
        {"neither",
         {false, false, {}, false},
         {"ResolveDevice", "Unmount", "Get Drive", "Get Ejectable", "Get CanPowerOff"},
         ""},
        {"no drive", {true, true, {}, true}, {"ResolveDevice", "Unmount", "Get Drive"}, ""},
        {"busy",
         {true, true, QStringLiteral("Error unmounting /dev/sdb1: target is busy"), false},
         {"ResolveDevice", "Unmount"},
         "Error unmounting /dev/sdb1: target is busy"},
    };
    for (const auto& c : cases) {
        PrivateBus bus;
        FakeService service(bus.services(), QStringLiteral("org.freedesktop.UDisks2"),
                            QStringLiteral("/org/freedesktop/UDisks2"), udisks(c.disk));
        UDisksEjector ejector(bus.client(), mountInfo);
        const std::optional<QString> reason = test::runTask(ejector.eject(stick));
        // A nullopt reason and an empty one compare alike here, and both mean the disk was
        // ejected.
        EXPECT_EQ(reason.value_or(QString()).toStdString(), c.reason) << c.what;
        EXPECT_EQ(service.members(), c.calls) << c.what;
        if (service.calls().empty()) continue;
        EXPECT_EQ(qdbus_cast<QVariantMap>(service.calls()[0].arguments()[0]).value(QStringLiteral("path")),
                  QStringLiteral("/dev/sdb1"));
        if (service.calls().size() > 1) {
            // Unmount must go to the block device object that ResolveDevice returned.
            EXPECT_EQ(service.calls()[1].path(), QStringLiteral("/org/freedesktop/UDisks2/block_devices/sdb1"));
        }
        if (c.calls.last() == QLatin1String("Eject") || c.calls.last() == QLatin1String("PowerOff")) {
            // Eject and PowerOff go to the drive named by the Drive property, not to the block
            // device.
            EXPECT_EQ(service.calls().back().path(), drive) << c.what;
            EXPECT_EQ(service.calls().back().interface(), QStringLiteral("org.freedesktop.UDisks2.Drive"));
        }
    }

    // Nothing to ask UDisks2 about, or no UDisks2: a reason, and no call.
    PrivateBus bus;
    UDisksEjector ejector(bus.client(), mountInfo);
    // The first mount point is not in mountinfo, and /mnt/net has no device. The stick's device is
    // known, but no UDisks2 runs on this bus. Each of the three gives a reason.
    for (const char* mountPoint : {"/media/ann/GONE", "/mnt/net", "/media/ann/STICK"})
        EXPECT_TRUE(test::runTask(ejector.eject(QString::fromLatin1(mountPoint)))) << mountPoint;
}

TEST(DesktopTerminal, OpensTheFirstTerminalThereIsInTheFolder) {
    const struct {
        const char* what;
        const char* terminal; // $TERMINAL
        std::vector<const char*> installed;
        const char* ran; // what the terminal was run as, "" when none
    } cases[] = {
        {"the user's choice", "myterm --hold", {"myterm", "x-terminal-emulator", "xterm"}, "myterm --hold"},
        {"a choice that is not installed", "nosuchterm", {"x-terminal-emulator", "xterm"}, "x-terminal-emulator"},
        {"the system's default", "", {"x-terminal-emulator", "gnome-terminal"}, "x-terminal-emulator"},
        {"GNOME's", "", {"gnome-terminal", "xterm"}, "gnome-terminal --working-directory=FOLDER"},
        {"KDE's", "", {"konsole", "xterm"}, "konsole --workdir FOLDER"},
        {"the last resort", "", {"xterm"}, "xterm"},
        {"none", "", {}, ""},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        dir.mkdir("bin");
        // A name that is not UTF-8 must reach the terminal byte for byte.
        dir.mkdir("work folder \xff");
        const std::string folder = dir / "work folder \xff";
        const std::string ran = dir / "ran";
        for (const char* name : c.installed) {
            const std::string path = dir / (std::string("bin/") + name);
            // Each fake terminal writes its name, its arguments and its working directory to ran,
            // so the test sees which one ran, how, and where.
            std::ofstream(path) << "#!/bin/sh\necho \"$(basename \"$0\")${*:+ $*} @ $(pwd)\" > '" << ran << "'\n";
            ::chmod(path.c_str(), 0755);
        }
        // The search path holds only dir/bin, so only the scripts of this case can be found.
        DesktopTerminal terminal({QString::fromUtf8(c.terminal), {QString::fromStdString(dir / "bin")}});
        const bool opened = terminal.open(folder);
        EXPECT_EQ(opened, *c.ran != '\0') << c.what;
        if (!opened) continue;
        // The terminal runs on its own, so the test waits until the script has written something.
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::ifstream(ran).peek() != EOF; }, 5000)) << c.what;
        std::string line;
        std::getline(std::ifstream(ran) >> std::ws, line);
        std::string expected = std::string(c.ran) + " @ " + folder;
        // FOLDER marks where the terminal got the folder as an option, and 6 is its length. The
        // trailing " @ folder" is the working directory the script saw.
        if (const size_t at = expected.find("FOLDER"); at != std::string::npos) expected.replace(at, 6, folder);
        EXPECT_EQ(line, expected) << c.what;
    }
    // A folder that is not there opens nothing.
    EXPECT_FALSE(DesktopTerminal({QStringLiteral("xterm"), {QStringLiteral("/usr/bin")}}).open("/nonexistent"));
}

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    // setUrlHandler calls the slot named "open" with the URL.
    void open(const QUrl& url) { opened.append(url); }
};

TEST(DesktopUrlOpener, OpensOnlyWebPagesAndMail) {
    UrlRecorder recorder;
    const char* schemes[] = {"http", "https", "mailto", "file", "javascript", "ftp"};
    // Every scheme, allowed or not, is routed to the recorder, so a refused URL would still show
    // up if the opener passed it on.
    for (const char* scheme : schemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "open");
    const struct {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://hollowmere.org/help", true},
        {"http://example.org", true},
        {"mailto:help@hollowmere.org?subject=Problem", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/x", false},
        {"https:", false},
        {"", false},
    };
    DesktopUrlOpener opener;
    for (const auto& c : cases) {
        recorder.opened.clear();
        const QUrl url(QString::fromLatin1(c.url));
        EXPECT_EQ(opener.open(url), c.opens) << c.url;
        EXPECT_EQ(recorder.opened, c.opens ? QList<QUrl>{url} : QList<QUrl>{}) << c.url;
    }
    // Unsets the handlers so they do not outlive the recorder, which is a local.
    for (const char* scheme : schemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

TEST(DesktopClipboard, PutsPlainTextOnTheClipboard) {
    DesktopClipboard().setText(QStringLiteral("/data/Ünïcode folder"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("/data/Ünïcode folder"));
}

TEST(DesktopClipboard, PutsPathsAsTextAndAsTheirBytes) {
    // Each uri-list line ends in CR LF, and the byte that is not UTF-8 is percent-encoded.
    const QByteArray uris("file:///data/a%FF\r\n");
    // The text is the path quoted in shell style, with that byte written as an octal escape. The
    // uri-list carries the same path byte for byte.
    DesktopClipboard().setPaths(QStringLiteral("'/data/a'$'\\377'"), uris);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), QStringLiteral("'/data/a'$'\\377'"));
    EXPECT_EQ(data->data(QStringLiteral("text/uri-list")), uris);
}

TEST(ProcMountWatcher, SeesAMountComeAndGo) {
    REQUIRE_ROOT("mounting a tmpfs");
    test::TempDir dir;
    const std::string point = dir / "mnt";
    dir.mkdir("mnt");
    ProcMountWatcher watcher;
    // Without watching, no signal could come, and the waits below would only time out.
    ASSERT_TRUE(watcher.isWatching());
    QSignalSpy changes(&watcher, &MountWatcher::mountsChanged);
    // Mounting a small tmpfs in the temporary directory changes the mount table, and the watcher
    // must notice it within a second.
    ASSERT_EQ(::mount("hollowmere-test", point.c_str(), "tmpfs", 0, "size=64k"), 0);
    EXPECT_TRUE(changes.wait(1000)) << "mounted";
    ASSERT_EQ(::umount(point.c_str()), 0);
    EXPECT_TRUE(changes.wait(1000)) << "unmounted";
}

} // namespace
} // namespace hollowmere

#include "desktop_services_test.moc"
