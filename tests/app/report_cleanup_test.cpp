/*
 * Exercises the report's cleanup tray and its move to the Trash against real files in a temporary
 * folder, with the Trash placed under a second temporary folder through XDG_DATA_HOME. SetUp scans
 * the folder once and hands the tree to a ReportModel wired to a QUndoStack and to a settings
 * store whose moved-to-Trash total starts at 1000. Each test adds nodes to the tray, runs
 * confirmMoveToTrash to completion, and then checks the notice, the tree sizes, the stored and
 * session totals, the files on disk and the undo stack. Undo runs asynchronously, so undoAndWait
 * spins the event loop until no file work is pending. The last two tests need no files: they check
 * CleanupItem's JSON and drag payloads, and the wording of Notice details.
 */
#include "report_fixture.h"
#include "run_task.h"

#include "model/app_translation.h"
#include "model/pause.h"
#include "scankit/scan/disk_scanner.h"
#include "support/tree_builder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSignalSpy>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace hollowmere {
namespace {

using Kind = FileTree::Kind;
using Flags = FileTree::Flags;
using NodeList = ReportModel::NodeList;
using test::nodeAt;
using test::waitFor;

// Reads the whole file as bytes, so it can be compared with the contents saved in SetUp after a
// round trip through the Trash.
std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The ofstream is a temporary, so it is flushed and closed at the end of the statement, before any
// scan or later check reads the file.
void writeFile(const std::string& path, size_t bytes, char fill) {
    std::ofstream(path, std::ios::binary) << std::string(bytes, fill);
}

// lstat does not follow a symlink, so any entry at the path counts, whatever its kind.
bool exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// A folder of real files, scanned, with the user's Trash in a temporary XDG_DATA_HOME:
//   work/a/ (x, y), work/b, work/c
class ReportCleanup : public ::testing::Test {
protected:
    // The locale is pinned first so that sizes and sentences format in English, and XDG_DATA_HOME
    // is redirected before the report exists so every move lands under data. The files and their
    // saved contents come before the scan, so the tree's sizes describe exactly these files.
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Kept so that TearDown can restore the environment for the tests that follow.
        savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.path()));
        work.mkdir("a");
        writeFile(work / "a/x", 5000, 'x');
        writeFile(work / "a/y", 9000, 'y');
        writeFile(work / "b", 20000, 'b');
        writeFile(work / "c", 3000, 'c');
        for (const char* name : {"a/x", "a/y", "b", "c"})
            before[name] = contentsOf(work / name);
        // Scans with two workers and resolvesLinks set; the report takes the display name "work".
        report = fixture.report(DiskScanner(work.path(), "work", {.workers = 2, .resolvesLinks = true}).scan(),
                                {.name = QStringLiteral("work")});
        report->setUndoStack(&undo);
        // A non-zero starting total lets the tests see both the addition made by a move and the
        // subtraction made by its undo, e.g. 1000 + sizeA + sizeB after moving a and b.
        fixture.settings.setValue(ReportModel::movedToTrashKey, 1000);
    }
    // The report is destroyed while XDG_DATA_HOME still points at the temporary data folder; only
    // then is the variable restored.
    void TearDown() override {
        report.reset();
        qputenv("XDG_DATA_HOME", savedDataHome);
        QLocale::setDefault(QLocale::c());
    }

    // Resolves a path below the scanned root; nodeAt throws if any part of it is missing.
    NodeID node(std::string_view path) const { return nodeAt(report->storage(), path); }
    int64_t storedTotal() const { return fixture.settings.value(ReportModel::movedToTrashKey).toLongLong(); }
    // Runs the whole move, including its file work, before returning, and expects nothing left
    // pending afterwards.
    void move() {
        test::runTask(report->confirmMoveToTrash());
        EXPECT_EQ(report->pendingFileWork(), 0);
    }
    // undo only starts the put-back; waitFor runs the event loop for up to 30 seconds until the
    // file work drains.
    void undoAndWait() {
        report->undo();
        ASSERT_TRUE(waitFor([&] { return report->pendingFileWork() == 0; }));
    }

    QByteArray savedDataHome;
    // The temporary XDG data home; the Trash lives at data/Trash, with moved items under
    // data/Trash/files.
    test::TempDir data;
    test::TempDir work;
    test::ReportFixture fixture;
    QUndoStack undo;
    // Declared after the temporary folders and the undo stack, so even without TearDown it would
    // be destroyed before them.
    std::unique_ptr<ReportModel> report;
    // Relative path to the file's contents as written in SetUp, used to prove that undo restores
    // every byte.
    std::map<std::string, std::string> before;
};

TEST_F(ReportCleanup, TheTrayNeverHoldsAnItemWithItsFolder) {
    const NodeID a = node("a"), x = node("a/x"), b = node("b");
    report->setNotice(Notice{Notice::Failed{QStringLiteral("old")}});
    // x is given twice but kept once, and items keep the order in which they were first added.
    report->addToCleanup({x, b, x});
    // Adding items also clears the earlier Failed notice.
    EXPECT_EQ(report->cleanup(), (NodeList{x, b}));
    EXPECT_FALSE(report->notice());
    report->addToCleanup({a}); // absorbs x
    // a is appended after b, and x, now inside a tray folder, leaves the tray.
    EXPECT_EQ(report->cleanup(), (NodeList{b, a}));
    report->setNotice(Notice{Notice::Failed{QStringLiteral("old")}});
    report->addToCleanup({node("a/y"), FileTree::root()}); // inside a; the root never
    EXPECT_EQ(report->cleanup(), (NodeList{b, a}));
    EXPECT_FALSE(report->notice()) << "cleared even when nothing was added";
    report->removeFromCleanup(b);
    EXPECT_EQ(report->cleanup(), NodeList{a});
    report->removeAllFromCleanup();
    EXPECT_TRUE(report->cleanup().empty());

    // Items the tray refuses: closed folders, mount points, items inside packages, vital folders.
    test::TreeBuilder builder("/srv/site", "site");
    // add returns the index of the first new child, so first + 2 is App.app and the next add
    // places "inside" within the package.
    const int32_t first = builder.add(0, {{"closed", Kind::folder, 0, Flags::restricted},
                                          {"mounted", Kind::folder, 0, Flags::mountPoint},
                                          {"App.app", Kind::package},
                                          {"plain", Kind::file, 10}});
    builder.add(first + 2, {{"inside", Kind::file, 10}});
    // A second report over a built tree, sharing the fixture's settings; only "plain" passes the
    // tray's checks.
    auto other = fixture.report(builder.build());
    const FileTree& t = other->storage();
    other->addToCleanup({nodeAt(t, "closed"), nodeAt(t, "mounted"), nodeAt(t, "App.app/inside"), nodeAt(t, "plain")});
    EXPECT_EQ(other->cleanup(), NodeList{nodeAt(t, "plain")});
    // A tree rooted at /home, whose child "ann" is refused as a home folder.
    test::TreeBuilder users("/home", "home");
    users.add(0, {{"ann", Kind::folder}});
    auto homes = fixture.report(users.build());
    homes->addToCleanup({nodeAt(homes->storage(), "ann")});
    EXPECT_TRUE(homes->cleanup().empty()) << "a home folder is vital";
}

TEST_F(ReportCleanup, MovesToTheTrashAndUndoPutsEveryFileBack) {
    const NodeID a = node("a"), b = node("b"), c = node("c");
    const uint64_t sizeA = report->storage().size(a), sizeB = report->storage().size(b);
    const uint64_t rootBefore = report->storage().size(FileTree::root());
    const uint64_t sessionBefore = ReportModel::sessionFreedBytes();
    // c is made again after the scan: it is not the item the scan saw.
    ::unlink((work / "c").c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    writeFile(work / "c", 3000, 'C');

    report->addToCleanup({a, b, c});
    EXPECT_EQ(report->confirmationTitle().toStdString(), "Move 3 items to the Trash?");
    // c still counts at its scanned size, since the tray is priced from the tree and not from the
    // disk.
    const uint64_t traySize = sizeA + sizeB + report->storage().size(c);
    EXPECT_EQ(report->confirmationText(),
              QStringLiteral("They take up %1. You can undo with Ctrl+Z, or put them back from the Trash until you "
                             "empty it.")
                  .arg(SizeFormat{}.format(traySize)));
    move();

    // a and b went; c stayed, in the tree and in the tray, with its reason. The notice says both.
    EXPECT_EQ(report->notice(),
              (Notice{Notice::NotMoved{1, QStringLiteral("It was made after the scan began: rescan, then try again."),
                                       QStringLiteral("c"), 2, sizeA + sizeB}}));
    EXPECT_EQ(
        report->notice()->headline({}),
        QStringLiteral("Moved %1 to the Trash; 1 item stayed where it was").arg(SizeFormat{}.format(sizeA + sizeB)));
    EXPECT_EQ(report->notice()->detail().toStdString(),
              "“c”: It was made after the scan began: rescan, then try again.");
    // a and b are gone from the work folder and sit under the redirected Trash, a still holding
    // its file x.
    EXPECT_FALSE(exists(work / "a") || exists(work / "b"));
    EXPECT_TRUE(exists(work / "c"));
    EXPECT_TRUE(exists(data / "Trash/files/a/x") && exists(data / "Trash/files/b"));
    EXPECT_EQ(report->cleanup(), NodeList{c});
    EXPECT_FALSE(report->storage().isLive(a) || report->storage().isLive(b));
    // The root loses exactly the sizes of the two moved items; c's size is untouched.
    EXPECT_EQ(report->storage().size(FileTree::root()), rootBefore - sizeA - sizeB);
    EXPECT_EQ(report->revision(), 1);
    EXPECT_EQ(report->trashedBytes(), sizeA + sizeB);
    EXPECT_EQ(report->trashed().count(), 2);
    // The persisted total grows from the seeded 1000 by the moved bytes. sessionFreedBytes is
    // static on ReportModel, so it is compared with the value read at the start of the test.
    EXPECT_EQ(storedTotal(), static_cast<int64_t>(1000 + sizeA + sizeB));
    EXPECT_EQ(ReportModel::sessionFreedBytes(), sessionBefore + sizeA + sizeB);
    // The whole move is a single undo command, whatever the number of items.
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.undoText().toStdString(), "Move to Trash");

    undoAndWait();
    // Every file is back with the same contents as before the move.
    for (const char* name : {"a/x", "a/y", "b"})
        EXPECT_EQ(contentsOf(work / name), before[name]) << name;
    EXPECT_FALSE(exists(data / "Trash/files/b"));
    EXPECT_EQ(report->notice(), (Notice{Notice::PutBack{sizeA + sizeB, 0}}));
    EXPECT_EQ(report->notice()->headline({}), QStringLiteral("Put back %1").arg(SizeFormat{}.format(sizeA + sizeB)));
    EXPECT_TRUE(report->storage().isLive(a) && report->storage().isLive(b));
    EXPECT_EQ(report->storage().size(FileTree::root()), rootBefore);
    EXPECT_EQ(report->trashedBytes(), 0u);
    EXPECT_EQ(storedTotal(), 1000);
    EXPECT_EQ(ReportModel::sessionFreedBytes(), sessionBefore);
    EXPECT_EQ(report->cleanup(), NodeList{c}) << "put-back items do not return to the tray";
    // After the undo the command is gone from the stack, so there is nothing to redo.
    EXPECT_EQ(undo.count(), 0) << "no redo";
}

TEST_F(ReportCleanup, AMoveWithoutFailuresReportsTheBytesAndNeverTakesTheTotalBelowZero) {
    const NodeID b = node("b");
    const uint64_t sizeB = report->storage().size(b);
    report->addToCleanup({b});
    move();
    // With nothing refused, the notice is Trashed and its detail falls back to the general advice
    // to empty the Trash.
    EXPECT_EQ(report->notice(), (Notice{Notice::Trashed{sizeB, HelperMoves{{}, 1, 0}, 0, true}}));
    EXPECT_EQ(report->notice()->headline({}), QStringLiteral("Moved %1 to the Trash").arg(SizeFormat{}.format(sizeB)));
    EXPECT_EQ(report->notice()->detail().toStdString(), "Empty the Trash in the file manager to free up the space.");
    EXPECT_TRUE(report->cleanup().empty());
    // The stored total was lowered meanwhile (another report's undo): it stops at zero.
    fixture.settings.setValue(ReportModel::movedToTrashKey, 10);
    undoAndWait();
    EXPECT_EQ(storedTotal(), 0);
    EXPECT_TRUE(exists(work / "b"));
    // A reset drops the undo and a notice of a move, not one of a put-back.
    report->resetUndo();
    EXPECT_TRUE(report->notice());
}

TEST_F(ReportCleanup, TheTrashsReasonsAreInTheAppsLanguage) {
    AppTranslation italian;
    // install returns the language it set up; asserting "it" ensures the translated reasons below
    // can appear.
    ASSERT_EQ(italian.install(QStringLiteral("it")), QStringLiteral("it"));
    const NodeID a = node("a"), b = node("b");
    const uint64_t sizeA = report->storage().size(a);
    // b is deleted before the move, so the Trash reports it as no longer present, and the reason
    // arrives in Italian.
    ASSERT_EQ(::unlink((work / "b").c_str()), 0);
    report->addToCleanup({a, b});
    move();
    EXPECT_EQ(report->notice(),
              (Notice{Notice::NotMoved{1, QStringLiteral("Non è più lì: è stato spostato o eliminato."),
                                       QStringLiteral("b"), 1, sizeA}}));
    // Something else takes a's place before the undo: a stays in the Trash.
    ASSERT_EQ(::mkdir((work / "a").c_str(), 0755), 0);
    undoAndWait();
    EXPECT_EQ(report->notice(), (Notice{Notice::NotPutBack{1, QStringLiteral("Ora al suo posto c'è qualcos'altro.")}}));
}

TEST_F(ReportCleanup, StaleWorkIsDropped) {
    const NodeID b = node("b"), c = node("c");
    // A drop from an older tree adds nothing; one from this tree does.
    report->dropCleanupItems({CleanupItem{b.index, report->treeGeneration() - 1}});
    EXPECT_TRUE(report->cleanup().empty());
    // cleanupItem stamps b with the current tree generation, so this drop is accepted.
    report->dropCleanupItems({report->cleanupItem(b)});
    EXPECT_EQ(report->cleanup(), NodeList{b});

    // A move that ends after a reset registers no undo, and no rescan starts meanwhile. Earlier
    // serialised work holds the move back until the event loop runs.
    QCoro::Task<> earlier = report->changes().run([] { return pause(std::chrono::milliseconds(1), {}); });
    QCoro::Task<> moving = report->confirmMoveToTrash();
    EXPECT_EQ(report->pendingFileWork(), 1);
    EXPECT_FALSE(report->canMoveCleanupToTrash());
    EXPECT_EQ(report->rescan(), nullptr);
    // The reset happens while the move is still queued; the move then completes, deleting b, but
    // registers no undo command.
    report->resetUndo();
    test::runTask(std::move(moving));
    EXPECT_FALSE(exists(work / "b"));
    EXPECT_EQ(undo.count(), 0);

    // A put-back asked for during a move runs after it.
    report->addToCleanup({c});
    test::runTask(report->confirmMoveToTrash());
    ASSERT_EQ(undo.count(), 1);
    report->addToCleanup({node("a")});
    // The queue is held again so that the third move and the undo both wait. The undo is queued
    // behind the move, so c returns only after a has left.
    QCoro::Task<> held = report->changes().run([] { return pause(std::chrono::milliseconds(1), {}); });
    QCoro::Task<> third = report->confirmMoveToTrash();
    report->undo(); // puts c back, after a has gone
    test::runTask(std::move(third));
    ASSERT_TRUE(waitFor([&] { return report->pendingFileWork() == 0; }));
    EXPECT_TRUE(exists(work / "c"));
    EXPECT_FALSE(exists(work / "a"));
    // The last notice comes from the put-back of c, the step that ran last.
    EXPECT_EQ(report->notice(), (Notice{Notice::PutBack{report->storage().size(c), 0}}));
}

TEST_F(ReportCleanup, TheSpaceBreakdownCountsWhatIsStillInTheTrash) {
    // A volume that cannot be read again (nothing is mounted at the folder): refreshSpace keeps it.
    Volume volume;
    volume.url = work.path();
    volume.name = "Work";
    volume.total = 1'000'000'000;
    volume.available = volume.availableForImportantUsage = 400'000'000;
    report = fixture.report(DiskScanner(work.path(), "work", {.workers = 2, .resolvesLinks = true}).scan(),
                            {.name = QStringLiteral("work"), .volume = volume});
    // A report built without a volume has no space breakdown at all.
    EXPECT_FALSE(fixture.report(test::TreeBuilder("/x", "x").build())->spaceBreakdown());
    const NodeID b = node("b"), c = node("c");
    const uint64_t sizeB = report->storage().size(b), sizeC = report->storage().size(c);
    report->addToCleanup({b, c});
    move();
    const auto breakdown = report->spaceBreakdown();
    ASSERT_TRUE(breakdown);
    // files is the root's size after the move, and trashed is what this report sent to the Trash.
    EXPECT_EQ(breakdown->files, static_cast<int64_t>(report->storage().size(FileTree::root())));
    EXPECT_EQ(breakdown->trashed, static_cast<int64_t>(sizeB + sizeC));

    // b is emptied from the Trash outside the app: the next refresh forgets it.
    ::unlink((data / "Trash/files/b").c_str());
    QSignalSpy volumeChanges(report.get(), &ReportModel::volumeChanged);
    test::runTask(report->refreshSpace());
    EXPECT_EQ(report->trashedBytes(), sizeC);
    EXPECT_EQ(report->spaceBreakdown()->trashed, static_cast<int64_t>(sizeC));
    EXPECT_EQ(report->volume(), volume);
    // The volume is kept unchanged, so no volumeChanged signal is emitted.
    EXPECT_EQ(volumeChanges.count(), 0);

    // The snapshot tool's figure becomes the purgeable part, once per change.
    EXPECT_EQ(report->spaceBreakdown()->snapshots, std::nullopt);
    QSignalSpy snapshotChanges(report.get(), &ReportModel::snapshotBytesChanged);
    report->setSnapshotBytes(30'000'000);
    // Setting the same figure twice emits snapshotBytesChanged once.
    report->setSnapshotBytes(30'000'000);
    EXPECT_EQ(snapshotChanges.count(), 1);
    EXPECT_EQ(report->spaceBreakdown()->snapshots, 30'000'000);
    // purgeableBeyondFiles equals the snapshot figure here, even though c's bytes are still in the
    // Trash.
    EXPECT_EQ(report->spaceBreakdown()->purgeableBeyondFiles(), 30'000'000);
}

TEST(CleanupItem, TravelsAsJsonWithinThisProcessOnly) {
    // Built as index 42 and generation 7, the same order used for drops from a tree generation.
    const CleanupItem item{42, 7};
    EXPECT_EQ(CleanupItem::fromJson(item.json()), item);
    const QJsonDocument json = QJsonDocument::fromJson(item.json());
    // QJsonObject::keys is sorted, so exactly these two keys must be present, with no others.
    EXPECT_EQ(json.object().keys(), (QStringList{QStringLiteral("generation"), QStringLiteral("index")}));
    // Each of these is rejected: a missing key, an extra key, a negative or fractional index, an
    // array and text that is not JSON.
    for (const char* bad : {R"({"index":1})", R"({"index":1,"generation":2,"x":3})", R"({"index":-1,"generation":2})",
                            R"({"index":1.5,"generation":2})", R"([1,2])", "nonsense"})
        EXPECT_FALSE(CleanupItem::fromJson(bad)) << bad;

    // Several items travel in one payload and come back in order.
    const auto data = CleanupItem::mimeData({item, CleanupItem{3, 7}});
    EXPECT_EQ(CleanupItem::fromMimeData(*data), (std::vector<CleanupItem>{item, CleanupItem{3, 7}}));
    // Overwriting the process marker with another value makes the payload read as coming from
    // another process, and then no items are returned.
    data->setData(CleanupItem::processMimeType(), "1"); // dragged from another process
    EXPECT_TRUE(CleanupItem::fromMimeData(*data).empty());
}

// The detail of a move's notice for the cases where helper moves and other names meet.
TEST(Notice, TrashedDetails) {
    // Shared sentences; the expected details are built from them so that their order and spacing
    // are checked.
    const QString empty = QStringLiteral("Empty the Trash in the file manager to free up the space.");
    const QString ann1 = QStringLiteral("1 item is in ann's Trash: the space comes back when ann empties it.");
    const struct {
        const char* what;
        Notice::Trashed trashed;
        QString detail;
    } cases[] = {
        {"own and helper items, one in ann's Trash",
         {100, HelperMoves{{QStringLiteral("ann")}, 4, 0}, 0, true},
         empty + QLatin1Char(' ') + ann1},
        {"a single item in ann's Trash",
         {100, HelperMoves{{QStringLiteral("ann")}, 0, 0}, 0, true},
         QStringLiteral("It's in ann's Trash: the space comes back when ann empties it.")},
        {"several in one other Trash",
         {100, HelperMoves{{QStringLiteral("ann"), QStringLiteral("ann")}, 0, 0}, 0, true},
         QStringLiteral("They're in ann's Trash: the space comes back when ann empties it.")},
        {"two other users, ordered by name",
         {100, HelperMoves{{QStringLiteral("zoe"), QStringLiteral("ann"), QStringLiteral("zoe")}, 0, 0}, 0, true},
         ann1 + QStringLiteral(" 2 items are in zoe's Trash: the space comes back when zoe empties it.")},
        {"only hard-linked files",
         {100, HelperMoves{{}, 2, 0}, 2, false},
         QStringLiteral("2 files have other names on the disk: their space comes back when all their names are gone.")},
        {"one hard-linked file among others",
         {100, HelperMoves{{}, 2, 0}, 1, true},
         QStringLiteral("The file has another name on the disk: the space comes back when all its names are gone. ") +
             empty},
        {"system folders",
         {100, HelperMoves{{}, 1, 1}, 0, true},
         QStringLiteral("Empty the Trash in the file manager: for system folders it asks for your password.")},
    };
    // Each row is checked on its own, with its label printed when it fails.
    for (const auto& c : cases)
        EXPECT_EQ(Notice{c.trashed}.detail().toStdString(), c.detail.toStdString()) << c.what;
    // A put-back that includes items from other users' Trash adds a sentence about them.
    EXPECT_EQ((Notice{Notice::PutBack{5, 1}}).detail().toStdString(),
              "The items from other users' Trash are back in place too.");
    EXPECT_EQ((Notice{Notice::NotPutBack{3, QStringLiteral("why")}}).headline({}).toStdString(),
              "3 items couldn't be put back");
}

} // namespace
} // namespace hollowmere
