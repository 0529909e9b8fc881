// The snapshot list against a fake snapper daemon on a private bus: listing, the mount table,
// the delete and its outcomes, the settling of the free space, and snapper's refusals.
#include "private_bus.h"
#include "run_task.h"

#include "model/snapshot_list.h"
#include "platform/snapper_dbus.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace {

using namespace hollowmere;
using test::FakeService;
using test::PrivateBus;

struct SnapperRow {
    uint number = 0;
    ushort type = 0;
    uint pre = 0;
    qlonglong date = 0;
    uint uid = 0;
    QString description;
    QString cleanup;
    QMap<QString, QString> userdata;
};
struct ConfigRow {
    QString name;
    QString subvolume;
    QMap<QString, QString> values;
};

} // namespace

Q_DECLARE_METATYPE(SnapperRow)
Q_DECLARE_METATYPE(ConfigRow)

QDBusArgument& operator<<(QDBusArgument& out, const SnapperRow& r) {
    out.beginStructure();
    out << r.number << r.type << r.pre << r.date << r.uid << r.description << r.cleanup << r.userdata;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, SnapperRow& r) {
    in.beginStructure();
    in >> r.number >> r.type >> r.pre >> r.date >> r.uid >> r.description >> r.cleanup >> r.userdata;
    in.endStructure();
    return in;
}
// Marshals a configuration as (s s a{ss}), and the reader below reads it back in the same order.
// ListConfigs sends a list of these.
QDBusArgument& operator<<(QDBusArgument& out, const ConfigRow& r) {
    out.beginStructure();
    out << r.name << r.subvolume << r.values;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, ConfigRow& r) {
    in.beginStructure();
    in >> r.name >> r.subvolume >> r.values;
    in.endStructure();
    return in;
}

namespace {

// The fake service claims this name and path on the private bus. SnapshotCreated signals are sent
// from here too.
const QString snapperName = QStringLiteral("org.opensuse.Snapper");
const QString snapperPath = QStringLiteral("/org/opensuse/Snapper");

// What the fake daemon knows and how it answers.
struct Snapper {
    // The snapshots ListSnapshots returns, in this order. DeleteSnapshots erases rows from here,
    // so a later listing no longer shows them.
    std::vector<SnapperRow> rows;
    // Zero means there is no default snapshot: GetDefaultSnapshot then answers (false, 0).
    uint defaultNumber = 0;
    // When false, GetUsedSpace fails with error.quota, so no sizes can be read.
    bool quota = true;
    QString listError;          // error name for ListSnapshots
    QString deleteError;        // error name for DeleteSnapshots
    QString deleteErrorMessage; // and its message
};

// Dispatches on the member name. The daemon state is shared with the fixture, so changes a test
// makes to it show up in the next reply.
FakeService::Answer answer(std::shared_ptr<Snapper> state) {
    return [state](const QDBusMessage& call) {
        const QString member = call.member();
        if (member == QLatin1String("ListConfigs"))
            return call.createReply(QVariant::fromValue(QList<ConfigRow>{
                {QStringLiteral("home"), QStringLiteral("/home"), {}},
                {QStringLiteral("data"), QStringLiteral("/mnt/data"), {}},
            }));
        // Every method except ListConfigs needs "data" as its first argument. Any other
        // configuration name gets error.unknown_config.
        if (call.arguments().value(0).toString() != QLatin1String("data"))
            return call.createErrorReply(QStringLiteral("error.unknown_config"), QStringLiteral("failed"));
        if (member == QLatin1String("ListSnapshots")) {
            if (!state->listError.isEmpty())
                return call.createErrorReply(state->listError, QStringLiteral("org.freedesktop.DBus.Error.Failed"));
            return call.createReply(QVariant::fromValue(QList<SnapperRow>(state->rows.begin(), state->rows.end())));
        }
        if (member == QLatin1String("GetDefaultSnapshot"))
            return call.createReply(QVariantList{state->defaultNumber > 0, state->defaultNumber});
        if (member == QLatin1String("GetUsedSpace")) {
            if (!state->quota) return call.createErrorReply(QStringLiteral("error.quota"), QStringLiteral("no qgroup"));
            // Reports the snapshot number from the second argument times 1,000,000 bytes. Snapshot
            // 7, for example, reads as 7,000,000.
            return call.createReply(QVariant::fromValue(qulonglong(call.arguments()[1].toUInt()) * 1'000'000));
        }
        if (member == QLatin1String("DeleteSnapshots")) {
            if (!state->deleteError.isEmpty())
                return call.createErrorReply(state->deleteError, state->deleteErrorMessage);
            // The second argument holds the numbers to delete. Rows with any of those numbers are
            // erased, numbers that match nothing are ignored, and an empty reply means success.
            const QList<uint> numbers = qdbus_cast<QList<uint>>(call.arguments()[1]);
            std::erase_if(state->rows, [&](const SnapperRow& r) { return numbers.contains(r.number); });
            return call.createReply();
        }
        // An unknown member is answered with an error whose message is the member name.
        return call.createErrorReply(QStringLiteral("error.unknown_method"), member);
    };
}

// Type, pre, uid and userdata stay zero or empty. Dates are seconds since the epoch: 1,700,000,000
// is 2023-11-14T22:13:20Z.
SnapperRow row(uint number, qlonglong date, const char* cleanup, const char* description = "") {
    return SnapperRow{number, 0, 0, date, 0, QString::fromUtf8(description), QString::fromUtf8(cleanup), {}};
}

// The volume at /mnt/data on device 0:50, root of its btrfs.
const char* dataMount = "40 1 0:50 / /mnt/data rw,relatime shared:5 - btrfs /dev/loop0 rw,subvol=/\n";

// Total 10 GB and available 4 GB. Space for important usage is set equal to the available space.
Volume dataVolume() {
    Volume v;
    v.url = "/mnt/data";
    v.name = "data";
    v.total = 10'000'000'000;
    v.available = 4'000'000'000;
    v.availableForImportantUsage = v.available;
    return v;
}

// One list on the fake daemon, with readings of the free space taken from `readings` (the last
// repeats) and sleeps counted, never slept.
struct Fixture {
    // Members are built in declaration order. The bus must come before the service and the tool,
    // and the state before the service, because each of those uses the earlier ones.
    PrivateBus bus;
    std::shared_ptr<Snapper> state = std::make_shared<Snapper>();
    FakeService service{bus.services(), snapperName, snapperPath, answer(state)};
    SnapperDBus tool{bus.client()};
    // Shared pointers, so the lambdas stored in the Environment keep the readings and the sleep
    // count alive and the test still sees their changes.
    std::shared_ptr<std::deque<int64_t>> readings = std::make_shared<std::deque<int64_t>>();
    std::shared_ptr<int> sleeps = std::make_shared<int>(0);
    std::unique_ptr<SnapshotList> list;

    // The mountinfo argument feeds only the Environment's mounts(), which is read on each call.
    // Creation itself always parses plain dataMount, so extra mounts appear only when the list
    // asks again.
    explicit Fixture(std::string mountinfo = dataMount, bool administrator = true) {
        SnapshotList::Environment e;
        auto r = readings;
        // Returns the front reading and drops it only while another one is left, so the last
        // reading repeats. The deque must hold at least one reading before the list asks.
        e.available = [r](const std::string& path) -> int64_t {
            EXPECT_EQ(path, "/mnt/data");
            const int64_t value = r->front();
            if (r->size() > 1) r->pop_front();
            return value;
        };
        auto s = sleeps;
        // Every wait must be exactly one second. Each one is counted and returns at once, so
        // waiting for the space to settle costs no real time.
        e.sleep = [s](std::chrono::milliseconds wait) -> QCoro::Task<> {
            EXPECT_EQ(wait, std::chrono::seconds(1));
            ++*s;
            co_return;
        };
        e.mounts = [mountinfo] { return std::optional<MountTable>(MountTable::parse(mountinfo)); };
        e.isAdministrator = [administrator] { return administrator; };
        list.reset(SnapshotList::create(dataVolume(), MountTable::parse(dataMount), tool, nullptr, std::move(e)));
    }

    // Each snapshot's uuid holds snapper's number as text, so this lists the numbers in display
    // order.
    QStringList numbers() const {
        QStringList n;
        for (const LocalSnapshot& s : list->snapshots())
            n << s.uuid;
        return n;
    }
    // True once the service has received any DeleteSnapshots call.
    bool deleteCalled() const { return service.members().contains(QStringLiteral("DeleteSnapshots")); }
};

class SnapshotListTest : public ::testing::Test {
protected:
    // The D-Bus types must be registered before any reply carries them. The locale is fixed so
    // that dates and sizes format the same on every machine.
    void SetUp() override {
        qDBusRegisterMetaType<SnapperRow>();
        qDBusRegisterMetaType<QList<SnapperRow>>();
        qDBusRegisterMetaType<ConfigRow>();
        qDBusRegisterMetaType<QList<ConfigRow>>();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }
};

TEST_F(SnapshotListTest, ListsWhatSnapperCleansUpNewestFirst) {
    Fixture f;
    ASSERT_TRUE(f.list);
    // Row 0 and row 5 have no cleanup algorithm. Row 4's date of 0 counts as no date.
    f.state->rows = {row(0, -1, ""),
                     row(1, 1000, "number", "first root filesystem"),
                     row(3, 1'700'000'000, "number"),
                     row(4, 0, "timeline"),
                     row(5, 1'700'100'000, ""),
                     row(7, 1'700'200'000, "timeline", "hourly")};
    f.state->defaultNumber = 1;
    // No configuration is known until the first refresh has matched the volume against
    // ListConfigs.
    EXPECT_EQ(f.list->config(), std::nullopt);
    test::runTask(f.list->refresh());
    EXPECT_EQ(f.list->config(), "data");
    // 7 and 3 by date, 4 without a date last; 5 has no cleanup algorithm; 1 is the default
    // subvolume, which snapper's cleanup never deletes.
    EXPECT_EQ(f.numbers(), (QStringList{"7", "3", "4"}));
    ASSERT_TRUE(f.list->system());
    EXPECT_EQ(f.list->system()->uuid, QStringLiteral("1"));
    // The name is number, UTC date and description joined by middle dots. 1,700,200,000 seconds is
    // 2023-11-17T05:46:40Z.
    EXPECT_EQ(f.list->snapshots()[0].name, QStringLiteral("7 · 2023-11-17T05:46:40Z · hourly"));
    EXPECT_EQ(f.list->snapshots()[2].label(), f.list->snapshots()[2].name) << "no date: the name";
    // This is 7 × 1,000,000 bytes from the fake GetUsedSpace.
    EXPECT_EQ(f.list->snapshots()[0].exclusive, 7'000'000);
    // Every snapshot's own space but the live file system's: 1 + 3 + 4 + 5 + 7 MB.
    EXPECT_EQ(f.list->exclusiveBytes(), 20'000'000);
    EXPECT_FALSE(f.list->listingRefusal());

    // Without quota groups the sizes are unknown.
    f.state->quota = false;
    test::runTask(f.list->refresh());
    EXPECT_EQ(f.list->snapshots()[0].exclusive, std::nullopt);
    EXPECT_EQ(f.list->exclusiveBytes(), std::nullopt);

    // Snapper's signal brings a refresh.
    f.state->rows.push_back(row(8, 1'700'300'000, "number"));
    QSignalSpy changed(f.list.get(), &SnapshotList::changed);
    // The signal carries the configuration name and the new number. It is sent from the service's
    // connection, and the list refreshes on it.
    QDBusMessage created = QDBusMessage::createSignal(snapperPath, snapperName, QStringLiteral("SnapshotCreated"));
    created << QStringLiteral("data") << uint(8);
    f.bus.services().send(created);
    // Runs the event loop until the refresh brings in row 8, or Qt's default timeout passes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.numbers().size() == 4; }));
    EXPECT_EQ(f.numbers().first(), QStringLiteral("8"));
}

// After a refusal the list keeps the rows it had and exposes snapper's refusal as a readable
// sentence.
TEST_F(SnapshotListTest, ListingRefusedShowsSnapperReasonAndKeepsTheRows) {
    Fixture f;
    f.state->rows = {row(3, 1'700'000'000, "number")};
    test::runTask(f.list->refresh());
    ASSERT_EQ(f.numbers(), QStringList{"3"});
    f.state->listError = QStringLiteral("error.no_permissions");
    test::runTask(f.list->refresh());
    ASSERT_TRUE(f.list->listingRefusal());
    EXPECT_EQ(
        *f.list->listingRefusal(),
        QStringLiteral("snapper lets only root and the users and groups of its configuration see its snapshots."));
    EXPECT_EQ(f.numbers(), QStringList{"3"});
}

// The first two creations happen before any fake daemon is on the bus, so rejecting ext4 and
// non-local volumes needs no call to snapper.
TEST_F(SnapshotListTest, OnlyBtrfsVolumesOfAConfigurationHaveAList) {
    PrivateBus bus;
    SnapperDBus tool(bus.client());
    Volume ext4 = dataVolume();
    EXPECT_EQ(
        SnapshotList::create(ext4, MountTable::parse("40 1 8:1 / /mnt/data rw - ext4 /dev/sda1 rw\n"), tool, nullptr),
        nullptr);
    Volume remote = dataVolume();
    remote.isLocal = false;
    EXPECT_EQ(SnapshotList::create(remote, MountTable::parse(dataMount), tool, nullptr), nullptr);
    // A btrfs volume no configuration names: a list object, but no configuration.
    auto state = std::make_shared<Snapper>();
    FakeService service(bus.services(), snapperName, snapperPath, answer(state));
    Volume other = dataVolume();
    other.url = "/srv";
    // ListConfigs names only /home and /mnt/data, so /srv matches no configuration.
    std::unique_ptr<SnapshotList> list(
        SnapshotList::create(other, MountTable::parse("41 1 0:51 / /srv rw - btrfs /dev/loop1 rw\n"), tool, nullptr));
    ASSERT_TRUE(list);
    test::runTask(list->refresh());
    EXPECT_EQ(list->config(), std::nullopt);
}

TEST_F(SnapshotListTest, DeleteOutcomes) {
    using Kind = SnapshotList::Outcome::Kind;
    // The amount freed at which the sentence says the space came back. One byte less reads as
    // "little came back".
    constexpr int64_t cameBackFrom = SnapshotList::Outcome::cameBackFrom;
    const int64_t before = 4'000'000'000;
    const struct Case {
        const char* what;
        const char* mountinfo;
        bool administrator;
        QString deleteError;
        QString deleteMessage;
        bool vanishes; // the snapshot is gone from the fresh list
        std::vector<int64_t> readings;
        std::optional<Kind> outcome;
        const char* sentence;
        bool deletes;
        int sleeps;
        // Empty in every case but the last, so the fresh listing normally succeeds.
        QString listError = {}; // snapper refuses the fresh listing before the delete
    } cases[] = {
        {"space settles at once: 3 readings after the first",
         "",
         true,
         {},
         {},
         false,
         {before, before + cameBackFrom},
         Kind::deleted,
         "Snapshot of Tuesday 14 November, 22:13 deleted: 100 MB came back.",
         true,
         3},
        {"just below: little came back",
         "",
         true,
         {},
         {},
         false,
         {before, before + cameBackFrom - 1},
         Kind::deleted,
         "Snapshot of Tuesday 14 November, 22:13 deleted: little came back, 100 MB.",
         true,
         3},
        {"space keeps rising by 2 MB a second: 30 readings",
         "",
         true,
         {},
         {},
         false,
         [] {
             // 41 readings: the starting value, then 2 MB more for each second. 62.0 MB is 31
             // steps of 2 MB, which the case expects after 30 counted sleeps.
             std::vector<int64_t> r{before};
             for (int i = 1; i <= 40; ++i)
                 r.push_back(before + i * 2'000'000);
             return r;
         }(),
         Kind::deleted,
         "Snapshot of Tuesday 14 November, 22:13 deleted: little came back, 62.0 MB.",
         true,
         30},
        {"gone from the fresh list", "", true, {}, {}, true, {before}, Kind::gone, "no longer there", false, 0},
        {"mounted: in use, not deleted",
         "60 1 0:50 /.snapshots/5/snapshot /tmp/look ro - btrfs /dev/loop0 ro\n",
         true,
         {},
         {},
         false,
         {before},
         Kind::inUse,
         "is in use right now",
         false,
         0},
        {"snapshot 50 mounted is not 5 (nor on another device)",
         "60 1 0:50 /.snapshots/50/snapshot /tmp/a ro - btrfs /dev/loop0 ro\n"
         "61 1 0:77 /.snapshots/5/snapshot /tmp/b ro - btrfs /dev/loop9 ro\n",
         true,
         {},
         {},
         false,
         {before, before + 200'000'000},
         Kind::deleted,
         "200 MB came back",
         true,
         3},
        {"busy",
         "",
         true,
         QStringLiteral("error.snapshot_in_use"),
         QStringLiteral("org.freedesktop.DBus.Error.Failed"),
         false,
         {before},
         Kind::inUse,
         "is in use right now",
         true,
         0},
        {"another failure: snapper's message",
         "",
         true,
         QStringLiteral("error.io_error"),
         QStringLiteral("ioctl(BTRFS_IOC_SNAP_DESTROY) failed"),
         false,
         {before},
         Kind::failed,
         "Couldn't delete the snapshot of Tuesday 14 November, 22:13: ioctl(BTRFS_IOC_SNAP_DESTROY) failed",
         true,
         0},
        {"not an administrator: nothing changes", "", false, {}, {}, false, {before}, std::nullopt, "", false, 0},
        {"the fresh listing refused: snapper's reason, nothing deleted",
         "",
         true,
         {},
         {},
         false,
         {before},
         Kind::failed,
         "Couldn't delete the snapshot of Tuesday 14 November, 22:13: snapper lets only root",
         false,
         0,
         QStringLiteral("error.no_permissions")},
    };
    for (const Case& c : cases) {
        // Case mount lines are appended to dataMount. They reach the list only through the
        // Environment, after creation.
        Fixture f(std::string(dataMount) + c.mountinfo, c.administrator);
        f.state->rows = {row(5, 1'700'000'000, "number"), row(6, 1'699'000'000, "timeline")};
        test::runTask(f.list->refresh());
        ASSERT_EQ(f.numbers(), (QStringList{"5", "6"})) << c.what;
        // Snapshot 5, the newest by date.
        const LocalSnapshot target = f.list->snapshots().front();
        // In use before the delete only when a mount of this snapshot makes the list refuse
        // without calling snapper. The "busy" case learns it only from snapper's error.
        EXPECT_EQ(f.list->isInUse(target), c.outcome == Kind::inUse && !c.deletes) << c.what;
        // An earlier outcome is set first, so a case that changes nothing can show that it
        // survives.
        f.list->setOutcome(SnapshotList::Outcome{Kind::gone, QStringLiteral("earlier"), 0, 0, 0, {}});
        f.state->deleteError = c.deleteError;
        f.state->deleteErrorMessage = c.deleteMessage;
        f.state->listError = c.listError;
        // Removes row 5 from the daemon only. The list still shows it until the fresh listing it
        // takes before deleting.
        if (c.vanishes) f.state->rows.erase(f.state->rows.begin());
        // Each case supplies its own readings; the first value is the free space before the
        // delete.
        f.readings->assign(c.readings.begin(), c.readings.end());
        // The label in the time zone of the test, whatever it is.
        const QString label = target.label();
        test::runTask(f.list->remove(target));

        EXPECT_EQ(f.deleteCalled(), c.deletes) << c.what;
        EXPECT_EQ(*f.sleeps, c.sleeps) << c.what;
        // The deleting state must be cleared on every path, including refusals and failures.
        EXPECT_FALSE(f.list->deleting()) << c.what;
        if (!c.outcome) {
            EXPECT_EQ(f.list->outcome()->label, QStringLiteral("earlier")) << c.what << ": the old outcome stays";
            EXPECT_EQ(f.numbers(), (QStringList{"5", "6"})) << c.what;
            continue;
        }
        ASSERT_TRUE(f.list->outcome()) << c.what;
        EXPECT_EQ(f.list->outcome()->kind, *c.outcome) << c.what;
        EXPECT_EQ(f.list->outcome()->label, label) << c.what;
        QString sentence = f.list->outcome()->sentence(SizeFormat{});
        // Swaps the local-time label for fixed text, so the expected sentences do not depend on
        // the time zone.
        sentence.replace(label, QStringLiteral("Tuesday 14 November, 22:13"));
        EXPECT_TRUE(sentence.contains(QString::fromUtf8(c.sentence))) << c.what << ": " << sentence.toStdString();
        if (c.outcome == Kind::deleted) {
            // The space before is the first reading the list took.
            EXPECT_EQ(f.list->outcome()->before, before) << c.what;
            EXPECT_EQ(f.numbers(), QStringList{"6"}) << c.what;
            // The detail opens with "Available: " when the freed amount reaches cameBackFrom, and
            // with "Almost everything" below it.
            EXPECT_TRUE(f.list->outcome()
                            ->detail(SizeFormat{})
                            .startsWith(f.list->outcome()->freed >= cameBackFrom ? QStringLiteral("Available: ")
                                                                                 : QStringLiteral("Almost everything")))
                << c.what;
        } else if (c.vanishes) {
            EXPECT_EQ(f.numbers(), QStringList{"6"}) << c.what;
        }
    }
}

} // namespace
