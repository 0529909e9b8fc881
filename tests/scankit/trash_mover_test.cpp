/*
 * Exercises TrashMover against real temporary folders. Each test builds a World of homes and fake
 * account records and gives the mover an account lookup and a step callback, then moves items into
 * a Trash, puts them back, or asks who owns them. The step callback logs each folder made and item
 * checked. A hook on it lets a test change the file system at exactly that point, standing in for
 * a concurrent process. Failures are compared as Failure values through failureOf, and most tests
 * then check that the item stayed put and nothing landed outside the Trash.
 */
#include "scankit/base/unique_fd.h"
#include "scankit/scan/directory_reader.h"
#include "scankit/trash/trash_info.h"
#include "scankit/trash/trash_mover.h"
#include "scankit/volume/mount_table.h"
#include "support/privileges.h"
#include "support/scratch_volume.h"
#include "support/temp_dir.h"
#include "trash_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <vector>

using hollowmere::test::ScratchVolume;
using namespace hollowmere;
using test::failureOf;
using test::namesIn;
using test::present;
using test::readText;
using test::statusOf;
using Failure = TrashMover::Failure;
using Kind = Failure::Kind;
using Step = TrashMover::Step;

namespace {

// 1500 reappears in the volume Trash names .Trash-1500 and .Trash/1500 below.
constexpr uint32_t alice = 1500; // the administrator in the tests that need root
constexpr uint32_t bob = 1501;

// A temporary world: homes with fake account records and the steps a mover reported.
class World {
public:
    test::TempDir dir;
    // Keyed by uid. The mover's lookup reads this map at each call through a pointer to the World,
    // so later additions are seen.
    std::map<uint32_t, TrashMover::Account> accounts;
    // Every step the mover reported, in order; tests compare it whole against an expected list.
    std::vector<Step> steps;
    std::function<void(const Step&)> hook; // acts at a step, like a concurrent process would

    // home and work exist before any test writes beneath them.
    World() {
        dir.mkdir("home");
        dir.mkdir("work");
    }

    std::string home(const std::string& name) const { return dir / ("home/" + name); }

    // A user with a home folder of their own (chowned when root).
    void addUser(uint32_t uid, uint32_t group, const std::string& name) {
        dir.mkdir("home/" + name);
        // Only root can give a folder to another uid. Without root the home stays the runner's,
        // which is all the addMe tests need.
        if (::geteuid() == 0) {
            EXPECT_EQ(::chown(home(name).c_str(), uid, group), 0);
        }
        accounts[uid] = TrashMover::Account(name, home(name), group);
    }

    // The user running the tests, who is the caller in every test that does not need root.
    uint32_t addMe() {
        addUser(::geteuid(), ::getegid(), "me");
        return ::geteuid();
    }

    // The returned mover captures this World by pointer, so the World must outlive it and must not
    // be moved or copied while it is used.
    TrashMover mover(uint32_t caller) {
        TrashMover mover(caller);
        mover.account = [this](uint32_t uid) -> std::optional<TrashMover::Account> {
            const auto found = accounts.find(uid);
            // An unknown uid gives nullopt, which moveToTrash reports as a system failure naming
            // the uid with ENOENT.
            if (found == accounts.end()) return std::nullopt;
            return found->second;
        };
        mover.step = [this](const Step& step) {
            steps.push_back(step);
            // The step is logged first. The mover goes on only after the hook returns, so the
            // hook's change is in place for whatever the mover does next.
            if (hook) hook(step);
        };
        return mover;
    }
};

std::string homeTrash(const World& world, const std::string& user) {
    return world.home(user) + "/.local/share/Trash";
}

void chownPath(const std::string& path, uint32_t uid, uint32_t group) {
    // lchown changes a link itself, not its target; the errno text goes into the failure message.
    ASSERT_EQ(::lchown(path.c_str(), uid, group), 0) << path << ": " << std::strerror(errno);
}

void expectTrashFolder(const std::string& path, uint32_t uid, uint32_t group) {
    const std::optional<struct stat> status = statusOf(path);
    ASSERT_TRUE(status) << path;
    EXPECT_TRUE(S_ISDIR(status->st_mode)) << path;
    // The mask keeps the setuid, setgid and sticky bits along with the permissions, so a sticky
    // 01777 folder fails this check.
    EXPECT_EQ(status->st_mode & 07777, 0700u) << path;
    EXPECT_EQ(status->st_uid, uid) << path;
    EXPECT_EQ(status->st_gid, group) << path;
}

FileIdentity identityAt(const std::string& path) {
    const std::optional<FileIdentity> identity = FileIdentity::fromPath(path);
    EXPECT_TRUE(identity) << path;
    // The EXPECT has already recorded a failure; a default identity lets the test go on without
    // crashing.
    return identity.value_or(FileIdentity());
}

// A small tmpfs in a mount namespace of this process's own: nobody else sees it and nothing is
// left mounted if the test dies.

} // namespace

TEST(TrashMover, RefusesPathsThatAreNotAbsoluteAndClean) {
    World world;
    const TrashMover mover = world.mover(world.addMe());
    world.dir.write("work/item");
    const std::string good = world.dir / "work/item";
    // Empty, relative, root alone, a double slash, '.' and '..' components, a trailing '.', and an
    // embedded NUL, which std::string keeps but a C path would cut short.
    const std::string bad[] = {
        "",
        "work/item",
        "/",
        "//",
        world.dir / "work/./item",
        world.dir / "work/../work/item",
        world.dir / "work/item/..",
        world.dir / "work/.",
        good + std::string(1, '\0') + "x",
    };
    // Each path must be refused as badPath by owner, by moveToTrash, and by putBack on either
    // side.
    for (const std::string& path : bad) {
        EXPECT_EQ(failureOf([&] { mover.owner(path); }), Failure(Kind::badPath)) << path;
        EXPECT_EQ(failureOf([&] { mover.moveToTrash(path, std::nullopt); }), Failure(Kind::badPath)) << path;
        // The bad path is tried as the Trash item here, and as the destination on the next line.
        EXPECT_EQ(failureOf([&] { mover.putBack(path, good + "2", std::nullopt); }), Failure(Kind::badPath)) << path;
        EXPECT_EQ(failureOf([&] { mover.putBack(good, path, std::nullopt); }), Failure(Kind::badPath)) << path;
    }
    EXPECT_TRUE(present(good));
    // No refusal got far enough to create a Trash.
    EXPECT_FALSE(present(homeTrash(world, "me")));
}

TEST(TrashMover, NamesWhatIsWrongWithTheItemsPath) {
    World world;
    const TrashMover mover = world.mover(world.addMe());
    world.dir.mkdir("work/real");
    world.dir.write("work/real/item");
    world.dir.write("work/file");
    world.dir.symlink(world.dir / "work/real", "work/linked");
    world.dir.symlink("real", "work/relative");

    struct Case {
        std::string path;
        Failure expected;
    };
    // A link anywhere in the folder part, absolute or relative, is pathChanged. A missing folder,
    // or a file where a folder should be, is folderGone. Only a missing final item gets as far as
    // lstat and reports ENOENT.
    const Case cases[] = {
        {world.dir / "work/linked/item", Failure(Kind::pathChanged)},
        {world.dir / "work/relative/item", Failure(Kind::pathChanged)},
        {world.dir / "work/missing/item", Failure(Kind::folderGone)},
        {world.dir / "work/file/item", Failure(Kind::folderGone)},
        {world.dir / "work/real/absent", Failure::system("lstat", ENOENT)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failureOf([&] { mover.owner(c.path); }), c.expected) << c.path;
        EXPECT_EQ(failureOf([&] { mover.moveToTrash(c.path, std::nullopt); }), c.expected) << c.path;
    }
    // Nothing under the real folder moved through the link.
    EXPECT_TRUE(present(world.dir / "work/real/item"));
    EXPECT_FALSE(present(homeTrash(world, "me")));
}

TEST(TrashMover, MovesIntoTheHomeTrashMakingItsFoldersAndRecord) {
    World world;
    const uint32_t me = world.addMe();
    const TrashMover mover = world.mover(me);
    world.dir.mkdir("work/my folder");
    world.dir.write("work/my folder/report.pdf", 100);
    const std::string item = world.dir / "work/my folder/report.pdf";
    // A rename keeps device and inode, so this identity must match both the returned one and the
    // file at the landed path.
    const FileIdentity before = identityAt(item);

    const TrashMover::Moved moved = mover.moveToTrash(item, std::nullopt);

    const std::string trash = homeTrash(world, "me");
    EXPECT_EQ(moved.landed, trash + "/files/report.pdf");
    EXPECT_EQ(moved.uid, me);
    EXPECT_EQ(moved.identity, before);
    EXPECT_EQ(identityAt(moved.landed), before);
    EXPECT_FALSE(present(item));
    // Each missing Trash folder is reported as made, from .local down, with files before info.
    // Then one checked step comes for the item, before its rename, as the race tests rely on.
    const std::vector<Step> expectedSteps = {
        {Step::Kind::madeFolder, ".local"}, {Step::Kind::madeFolder, "share"}, {Step::Kind::madeFolder, "Trash"},
        {Step::Kind::madeFolder, "files"},  {Step::Kind::madeFolder, "info"},  {Step::Kind::checked, "report.pdf"},
    };
    EXPECT_EQ(world.steps, expectedSteps);
    for (const char* made :
         {"/.local", "/.local/share", "/.local/share/Trash", "/.local/share/Trash/files", "/.local/share/Trash/info"}) {
        // Every folder the mover made is 0700 and belongs to the Trash owner's uid and group.
        expectTrashFolder(world.home("me") + made, me, ::getegid());
    }

    const std::string record = readText(trash + "/info/report.pdf.trashinfo");
    const std::string head = "[Trash Info]\nPath=" + TrashInfo::encodePath(item) + "\nDeletionDate=";
    ASSERT_TRUE(record.starts_with(head)) << record;
    // Only the length of the timestamp is checked, a fixed-width value like the sample plus a
    // newline, so the test does not depend on the clock.
    EXPECT_EQ(record.size(), head.size() + std::string("2024-01-31T12:00:00\n").size()) << record;
    EXPECT_EQ(statusOf(trash + "/info/report.pdf.trashinfo")->st_mode & 0777, 0600u);

    // A second item of that name takes the first name that neither files/ nor info/ holds.
    world.dir.write("work/my folder/report.pdf", 1);
    // Only an info record holds the name report 2, with no file beside it; the mover still skips
    // that name.
    world.dir.write("home/me/.local/share/Trash/info/report 2.pdf.trashinfo");
    // So the name is report 3, and files/ and info/ stay paired by name.
    EXPECT_EQ(mover.moveToTrash(item, std::nullopt).landed, trash + "/files/report 3.pdf");
    EXPECT_TRUE(present(trash + "/info/report 3.pdf.trashinfo"));
    EXPECT_FALSE(present(trash + "/files/report 2.pdf"));
}

TEST(TrashMover, MovesALinkItselfAndLeavesItsTarget) {
    World world;
    const TrashMover mover = world.mover(world.addMe());
    world.dir.write("work/target", 10);
    world.dir.symlink(world.dir / "work/target", "work/link");
    // The identity of the link itself, not of its target.
    const FileIdentity link = identityAt(world.dir / "work/link");

    const TrashMover::Moved moved = mover.moveToTrash(world.dir / "work/link", std::nullopt);
    // The link was moved as a link and its target was left where it was.
    EXPECT_EQ(moved.identity, link);
    EXPECT_TRUE(S_ISLNK(statusOf(moved.landed)->st_mode));
    EXPECT_TRUE(present(world.dir / "work/target"));
}

TEST(TrashMover, RefusesTrashFoldersThatAreNotPlainFolders) {
    struct Case {
        const char* what;
        // Runs after addMe has made home/me, so each case builds only what lies below it.
        std::function<void(World&)> arrange; // after the home of "me" exists
    };
    const Case cases[] = {
        {"Trash is a link",
         [](World& w) {
             w.dir.mkdir("home/me/.local");
             w.dir.mkdir("home/me/.local/share");
             w.dir.symlink(w.dir / "outside", "home/me/.local/share/Trash");
         }},
        {"Trash is a file",
         [](World& w) {
             w.dir.mkdir("home/me/.local");
             w.dir.mkdir("home/me/.local/share");
             w.dir.write("home/me/.local/share/Trash");
         }},
        {".local is a link", [](World& w) { w.dir.symlink(w.dir / "outside", "home/me/.local"); }},
        {"files is a link",
         [](World& w) {
             w.dir.mkdir("home/me/.local");
             w.dir.mkdir("home/me/.local/share");
             // Trash itself is a proper 0700 folder here, so only files being a link is at fault.
             w.dir.mkdir("home/me/.local/share/Trash", 0700);
             w.dir.symlink(w.dir / "outside", "home/me/.local/share/Trash/files");
         }},
    };
    // Each case gets a fresh World. The item must stay, and nothing may be written through a link
    // into outside.
    for (const Case& c : cases) {
        World world;
        const TrashMover mover = world.mover(world.addMe());
        world.dir.mkdir("outside");
        world.dir.write("work/item");
        c.arrange(world);
        EXPECT_EQ(failureOf([&] { mover.moveToTrash(world.dir / "work/item", std::nullopt); }),
                  Failure(Kind::unsafeTrash))
            << c.what;
        EXPECT_TRUE(present(world.dir / "work/item")) << c.what;
        EXPECT_TRUE(namesIn(world.dir / "outside").empty()) << c.what;
    }
}

// Another process changes the file system at one of the mover's two steps: the move fails, the
// item stays, and nothing outside the Trash is touched or replaced.
TEST(TrashMover, CatchesChangesMadeBetweenItsSteps) {
    // at is compared with operator== against each reported step, so both kind and name must match.
    struct Race {
        const char* what;
        Step at;
        std::function<void(World&)> act;
        Failure expected;
    };
    const auto share = [](World& w) { return w.home("me") + "/.local/share"; };
    const Race races[] = {
        {"Trash becomes a link",
         {Step::Kind::madeFolder, "Trash"},
         [&](World& w) {
             // The Trash folder the mover has just made is replaced by a link to outside.
             ASSERT_EQ(::rmdir((share(w) + "/Trash").c_str()), 0);
             ASSERT_EQ(::symlink((w.dir / "outside").c_str(), (share(w) + "/Trash").c_str()), 0);
         },
         Failure(Kind::unsafeTrash)},
        {".local becomes a link",
         {Step::Kind::madeFolder, ".local"},
         [](World& w) {
             ASSERT_EQ(::rmdir((w.home("me") + "/.local").c_str()), 0);
             ASSERT_EQ(::symlink((w.dir / "outside").c_str(), (w.home("me") + "/.local").c_str()), 0);
         },
         Failure(Kind::unsafeTrash)},
        {"files is swapped for a full folder",
         {Step::Kind::madeFolder, "files"},
         [&](World& w) {
             // A folder already holding keep is renamed over the empty files folder the mover
             // made.
             w.dir.mkdir("full");
             w.dir.write("full/keep", 5);
             ASSERT_EQ(::rmdir((share(w) + "/Trash/files").c_str()), 0);
             ASSERT_EQ(::rename((w.dir / "full").c_str(), (share(w) + "/Trash/files").c_str()), 0);
         },
         Failure(Kind::unsafeTrash)},
        {"a file appears where the item should land",
         {Step::Kind::checked, "item"},
         [&](World& w) { w.dir.write("home/me/.local/share/Trash/files/item", 7); },
         Failure::system("rename", EEXIST)},
        {"the item's folder becomes a link",
         {Step::Kind::checked, "item"},
         [](World& w) {
             // The real folder moves to work-moved, outside gets a 3-byte decoy item, and work
             // becomes a link to outside.
             ASSERT_EQ(::rename((w.dir / "work").c_str(), (w.dir / "work-moved").c_str()), 0);
             w.dir.write("outside/item", 3);
             w.dir.symlink(w.dir / "outside", "work");
         },
         Failure(Kind::pathChanged)},
    };
    // Each race runs in a fresh World whose hook fires only at the race's own step.
    for (const Race& race : races) {
        World world;
        const TrashMover mover = world.mover(world.addMe());
        world.dir.mkdir("outside");
        world.dir.write("work/item", 1);
        const FileIdentity item = identityAt(world.dir / "work/item");
        world.hook = [&](const Step& step) {
            if (step == race.at) race.act(world);
        };

        EXPECT_EQ(failureOf([&] { mover.moveToTrash(world.dir / "work/item", std::nullopt); }), race.expected)
            << race.what;

        // In the folder race the real item now sits under work-moved; in every other race it must
        // still be at work/item with its identity unchanged.
        const std::string stillAt = present(world.dir / "work-moved") ? "work-moved/item" : "work/item";
        EXPECT_EQ(FileIdentity::fromPath(world.dir / stillAt), item) << race.what;
        const std::set<std::string> outside = namesIn(world.dir / "outside");
        // outside holds nothing, or only the decoy, which the next check shows still has its 3
        // bytes.
        EXPECT_TRUE(outside.empty() || outside == std::set<std::string>{"item"}) << race.what;
        if (!outside.empty()) {
            EXPECT_EQ(readText(world.dir / "outside/item"), "xxx") << race.what;
        }
        // Whatever the race put in the Trash is left alone; no record stays behind.
        EXPECT_TRUE(namesIn(share(world) + "/Trash/info").empty()) << race.what;
        // In the EEXIST race the file planted at the landing name still has its 7 bytes, so it was
        // not overwritten.
        if (race.at.kind == Step::Kind::checked && race.expected.kind() == Kind::system) {
            EXPECT_EQ(readText(share(world) + "/Trash/files/item"), "xxxxxxx") << race.what;
        }
        // The folder swapped in for files keeps its contents.
        if (race.at.name == "files") {
            EXPECT_TRUE(present(share(world) + "/Trash/files/keep")) << race.what;
        }
    }
}

TEST(TrashMover, RefusesItemsBornAfterTheScanBegan) {
    World world;
    const TrashMover mover = world.mover(world.addMe());
    world.dir.write("work/item");
    struct statx status {};
    // AT_SYMLINK_NOFOLLOW matches how the mover looks at the item itself.
    ASSERT_EQ(::statx(AT_FDCWD, (world.dir / "work/item").c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &status), 0);
    // Without a birth time there is nothing to compare, so the test is skipped.
    if (!(status.stx_mask & STATX_BTIME)) GTEST_SKIP() << "the temporary folder's file system keeps no birth time";

    // One nanosecond before the item's birth: a scan that began then could not have seen it, so
    // the move is changedSinceScan.
    struct ::timespec justBefore {
        status.stx_btime.tv_sec, status.stx_btime.tv_nsec - 1
    };
    // Borrows from the seconds when the nanoseconds go negative; for example {10, -1} becomes {9,
    // 999999999}.
    if (justBefore.tv_nsec < 0) justBefore = {justBefore.tv_sec - 1, 999'999'999};
    EXPECT_EQ(failureOf([&] { mover.moveToTrash(world.dir / "work/item", justBefore); }),
              Failure(Kind::changedSinceScan));
    EXPECT_FALSE(present(world.home("me") + "/.local")); // refused before any Trash folder is made

    // A scan time equal to the birth time is accepted, so only items born strictly later are
    // refused.
    const struct ::timespec born { status.stx_btime.tv_sec, status.stx_btime.tv_nsec };
    EXPECT_NO_THROW(mover.moveToTrash(world.dir / "work/item", born));
}

TEST(TrashMover, LooksVolumesUpInTheMountTableItIsGiven) {
    World world;
    TrashMover mover = world.mover(world.addMe());
    world.dir.write("work/item");
    const std::string item = world.dir / "work/item";
    struct statx status {};
    // The mount id is needed to find the item's own entry in the real mount table below.
    ASSERT_EQ(::statx(AT_FDCWD, item.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_MNT_ID, &status), 0);
    if (!(status.stx_mask & STATX_BTIME) || !(status.stx_mask & STATX_MNT_ID)) {
        GTEST_SKIP() << "the temporary folder's file system keeps no birth time, or the kernel gives no mount id";
    }
    // A full second before the birth time, so a local volume refuses the item.
    const struct ::timespec before { status.stx_btime.tv_sec - 1, 0 };

    // A table without the item's mount is read again: the local volume refuses the new item.
    mover.mounts = std::make_shared<const MountTable>();
    EXPECT_EQ(failureOf([&] { mover.moveToTrash(item, before); }), Failure(Kind::changedSinceScan));

    // A table that says the mount is a network one is believed: no birth-time test there.
    std::vector<MountEntry> entries = MountTable::read().value().entries();
    bool found = false;
    for (MountEntry& entry : entries) {
        // mountId is widened to compare with statx's unsigned mount id.
        if (static_cast<uint64_t>(entry.mountId) == status.stx_mnt_id) {
            entry.fsType = "nfs4";
            found = true;
        }
    }
    ASSERT_TRUE(found);
    mover.mounts = std::make_shared<const MountTable>(std::move(entries));
    // Same old scan time as before, yet the move now goes through.
    EXPECT_EQ(mover.moveToTrash(item, before).landed, homeTrash(world, "me") + "/files/item");
}

TEST(TrashMover, RefusesVitalItemsAndUsersWithoutAccount) {
    World world;
    const uint32_t me = world.addMe();
    // Items under /proc are refused as vital.
    EXPECT_EQ(failureOf([&] { world.mover(me).moveToTrash("/proc/version", std::nullopt); }), Failure(Kind::vital));

    world.dir.write("work/item");
    // A second World with no accounts at all, used for the caller 4242.
    World nobody; // no account at all
    EXPECT_EQ(failureOf([&] { nobody.mover(4242).moveToTrash(world.dir / "work/item", std::nullopt); }),
              Failure::system("no account for uid 4242", ENOENT));
    EXPECT_TRUE(present(world.dir / "work/item"));
    // owner still answers without an account. An item in no home goes to the caller, 4242, and the
    // name stays empty.
    const TrashMover::Owner owner = nobody.mover(4242).owner(world.dir / "work/item");
    EXPECT_EQ(owner.uid, 4242u);
    EXPECT_FALSE(owner.name);
}

TEST(TrashMover, PutsBackOnlyTheSameItemFromDirectlyInItsOwnersTrash) {
    World world;
    const TrashMover mover = world.mover(world.addMe());
    world.dir.write("work/item", 10);
    const std::string original = world.dir / "work/item";
    const TrashMover::Moved moved = mover.moveToTrash(original, std::nullopt);
    const std::string trash = homeTrash(world, "me");

    // Not directly in files/: deeper inside, or in no Trash at all.
    world.dir.write("work/loose");
    // A folder inside files/ holding an item, so that item is not directly in files/.
    ASSERT_EQ(::mkdir((trash + "/files/sub").c_str(), 0700), 0);
    world.dir.write("home/me/.local/share/Trash/files/sub/deeper");
    EXPECT_EQ(failureOf([&] { mover.putBack(trash + "/files/sub/deeper", world.dir / "work/deeper", std::nullopt); }),
              Failure(Kind::notInTrash));
    EXPECT_EQ(failureOf([&] { mover.putBack(world.dir / "work/loose", world.dir / "work/other", std::nullopt); }),
              Failure(Kind::notInTrash));
    // An info record is in the Trash but not in files/, so it cannot be put back.
    EXPECT_EQ(failureOf([&] { mover.putBack(trash + "/info/item.trashinfo", world.dir / "work/x", std::nullopt); }),
              Failure(Kind::notInTrash));

    // Not the item that was moved.
    EXPECT_EQ(failureOf([&] { mover.putBack(moved.landed, original, FileIdentity(moved.identity.device, 1)); }),
              Failure(Kind::replaced));
    // Its place is taken, or its folder gone.
    world.dir.write("work/item", 3);
    EXPECT_EQ(failureOf([&] { mover.putBack(moved.landed, original, moved.identity); }), Failure(Kind::taken));
    EXPECT_EQ(readText(original), "xxx");
    ASSERT_EQ(::unlink(original.c_str()), 0);
    // A destination whose folder does not exist is folderGone.
    EXPECT_EQ(failureOf([&] { mover.putBack(moved.landed, world.dir / "gone/item", moved.identity); }),
              Failure(Kind::folderGone));
    // After every refusal the item and its record are still in the Trash.
    EXPECT_EQ(identityAt(moved.landed), moved.identity);
    EXPECT_TRUE(present(trash + "/info/item.trashinfo"));

    // Success puts the same file back at its original path and deletes its record.
    mover.putBack(moved.landed, original, moved.identity);
    EXPECT_EQ(identityAt(original), moved.identity);
    EXPECT_FALSE(present(moved.landed));
    EXPECT_FALSE(present(trash + "/info/item.trashinfo"));
}

TEST(TrashMover, RoutesItemsToTheTrashOfTheHomesUser) {
    REQUIRE_ROOT("it gives items and homes to other users");
    World world;
    world.addUser(alice, alice, "alice");
    // bob's group differs from his uid, to show that Trash folders take the account's group.
    world.addUser(bob, bob + 100, "bob");
    const TrashMover mover = world.mover(alice);
    world.dir.mkdir("home/bob/Documents");
    chownPath(world.home("bob") + "/Documents", bob, bob);
    world.dir.write("home/bob/Documents/bobs");
    chownPath(world.home("bob") + "/Documents/bobs", bob, bob);
    world.dir.write("home/bob/Documents/roots");
    world.dir.write("work/bobs-elsewhere");
    chownPath(world.dir / "work/bobs-elsewhere", bob, bob);

    struct Case {
        std::string item;
        uint32_t uid;
        std::optional<std::string> name;
        bool systemItem;
    };
    // bob's file in bob's home goes to bob. A root-owned file in bob's home is a system item and
    // goes to the caller. bob's file outside any home also goes to the caller.
    const Case cases[] = {
        {world.home("bob") + "/Documents/bobs", bob, "bob", false},
        {world.home("bob") + "/Documents/roots", alice, "alice", true},
        {world.dir / "work/bobs-elsewhere", alice, "alice", false},
    };
    for (const Case& c : cases) {
        const TrashMover::Owner owner = mover.owner(c.item);
        EXPECT_EQ(owner.uid, c.uid) << c.item;
        EXPECT_EQ(owner.name, c.name) << c.item;
        EXPECT_EQ(owner.systemItem, c.systemItem) << c.item;
    }

    const TrashMover::Moved bobs = mover.moveToTrash(cases[0].item, std::nullopt);
    EXPECT_EQ(bobs.uid, bob);
    EXPECT_EQ(bobs.landed, homeTrash(world, "bob") + "/files/bobs");
    for (const char* made :
         {"/.local", "/.local/share", "/.local/share/Trash", "/.local/share/Trash/files", "/.local/share/Trash/info"}) {
        // Folders made for bob carry his account group, bob + 100, not a group equal to his uid.
        expectTrashFolder(world.home("bob") + made, bob, bob + 100);
    }
    const std::optional<struct stat> record = statusOf(homeTrash(world, "bob") + "/info/bobs.trashinfo");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->st_uid, bob);
    EXPECT_EQ(record->st_mode & 0777, 0600u);

    // The system item and the item outside any home both land in alice's Trash.
    EXPECT_EQ(mover.moveToTrash(cases[1].item, std::nullopt).landed, homeTrash(world, "alice") + "/files/roots");
    EXPECT_EQ(mover.moveToTrash(cases[2].item, std::nullopt).landed,
              homeTrash(world, "alice") + "/files/bobs-elsewhere");

    // The administrator puts bob's item back out of bob's Trash.
    mover.putBack(bobs.landed, cases[0].item, bobs.identity);
    EXPECT_EQ(identityAt(cases[0].item), bobs.identity);
    EXPECT_FALSE(present(homeTrash(world, "bob") + "/info/bobs.trashinfo"));
}

TEST(TrashMover, RefusesATrashOfAnotherOwner) {
    REQUIRE_ROOT("it gives items and homes to other users");
    World world;
    world.addUser(alice, alice, "alice");
    world.dir.mkdir("home/alice/.local");
    world.dir.mkdir("home/alice/.local/share");
    world.dir.mkdir("home/alice/.local/share/Trash", 0700);
    // alice's Trash folder exists but belongs to bob, so the mover neither uses nor repairs it.
    chownPath(world.home("alice") + "/.local/share/Trash", bob, bob);
    world.dir.write("work/item");
    EXPECT_EQ(failureOf([&] { world.mover(alice).moveToTrash(world.dir / "work/item", std::nullopt); }),
              Failure(Kind::unsafeTrash));
    EXPECT_TRUE(present(world.dir / "work/item"));
    // Nothing was made inside that foreign Trash.
    EXPECT_TRUE(namesIn(homeTrash(world, "alice")).empty());
}

TEST(TrashMover, UsesTheTrashOfTheItemsVolume) {
    World world;
    world.dir.mkdir("volume");
    // The items must be on their own volume so that its top-level Trash is chosen over the home
    // Trash.
    const ScratchVolume volume(world.dir / "volume");
    if (!volume.unavailable().empty()) GTEST_SKIP() << volume.unavailable();
    world.addUser(alice, alice, "alice");
    const TrashMover mover = world.mover(alice);
    const std::string top = world.dir / "volume";
    world.dir.mkdir("volume/data");
    world.dir.write("volume/data/first", 10);
    world.dir.write("volume/data/second", 10);
    world.dir.write("volume/data/third", 10);
    // Only first belongs to alice; the later moves show which Trash is picked, not whose item it
    // is.
    chownPath(top + "/data/first", alice, alice);

    // No usable .Trash: .Trash-<uid>, made for the caller, with a record relative to the top.
    const TrashMover::Moved first = mover.moveToTrash(top + "/data/first", std::nullopt);
    EXPECT_EQ(first.uid, alice);
    // With no .Trash at the volume top, a .Trash-<uid> for the caller is made there.
    EXPECT_EQ(first.landed, top + "/.Trash-1500/files/first");
    expectTrashFolder(top + "/.Trash-1500", alice, alice);
    const std::string record = readText(top + "/.Trash-1500/info/first.trashinfo");
    // The recorded path is relative to the volume top, with no leading slash.
    EXPECT_TRUE(record.starts_with("[Trash Info]\nPath=data/first\nDeletionDate=")) << record;
    EXPECT_FALSE(present(homeTrash(world, "alice")));

    // A sticky .Trash that is a link is not used.
    world.dir.mkdir("volume/shared", 01777);
    // .Trash is a link to a sticky world-writable folder; the mover passes it over and keeps using
    // .Trash-1500.
    world.dir.symlink("shared", "volume/.Trash");
    EXPECT_EQ(mover.moveToTrash(top + "/data/second", std::nullopt).landed, top + "/.Trash-1500/files/second");
    EXPECT_TRUE(namesIn(top + "/shared").empty());

    // A sticky .Trash folder holds a folder per user.
    ASSERT_EQ(::unlink((top + "/.Trash").c_str()), 0);
    // A real sticky .Trash gets a 0700 subfolder named after the caller's uid, owned by the
    // caller.
    world.dir.mkdir("volume/.Trash", 01777);
    const TrashMover::Moved third = mover.moveToTrash(top + "/data/third", std::nullopt);
    EXPECT_EQ(third.landed, top + "/.Trash/1500/files/third");
    expectTrashFolder(top + "/.Trash/1500", alice, alice);

    // The volume's own Trash folders are vital; items come back from either kind of Trash.
    EXPECT_EQ(failureOf([&] { mover.moveToTrash(top + "/.Trash-1500", std::nullopt); }), Failure(Kind::vital));
    // Both items come back by identity, and both records are deleted.
    mover.putBack(first.landed, top + "/data/first", first.identity);
    mover.putBack(third.landed, top + "/data/third", third.identity);
    EXPECT_EQ(identityAt(top + "/data/first"), first.identity);
    EXPECT_EQ(identityAt(top + "/data/third"), third.identity);
    EXPECT_FALSE(present(top + "/.Trash-1500/info/first.trashinfo"));
    EXPECT_FALSE(present(top + "/.Trash/1500/info/third.trashinfo"));
}

TEST(TrashMover, UsesOnlyTrashFoldersNoOtherUserControls) {
    World world;
    world.dir.mkdir("volume");
    const ScratchVolume volume(world.dir / "volume");
    if (!volume.unavailable().empty()) GTEST_SKIP() << volume.unavailable();
    world.addUser(alice, alice, "alice");
    const TrashMover mover = world.mover(alice);
    const std::string top = world.dir / "volume";
    world.dir.mkdir("volume/data");

    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::optional<std::string> landedIn; // absent: refused as unsafeTrash
    };
    const Case cases[] = {
        {"a sticky .Trash owned by another user is not used",
         [&] {
             world.dir.mkdir("volume/.Trash", 01777);
             // Sticky but owned by bob, so it is passed over in favour of .Trash-1500.
             chownPath(top + "/.Trash", bob, bob);
         },
         top + "/.Trash-1500/files"},
        {"a folder another user made in the shared .Trash is passed over",
         [&] {
             world.dir.mkdir("volume/.Trash", 01777);
             world.dir.mkdir("volume/.Trash/1500", 0700);
             // The shared .Trash is fine, but the per-uid folder inside it belongs to bob.
             chownPath(top + "/.Trash/1500", bob, bob);
         },
         top + "/.Trash-1500/files"},
        {"a .Trash-<uid> of another user is refused",
         [&] {
             world.dir.mkdir("volume/.Trash-1500", 0700);
             // The last fallback itself belongs to bob, so the move is refused outright.
             chownPath(top + "/.Trash-1500", bob, bob);
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        // Each case starts with neither Trash folder on the volume.
        for (const char* leftover : {"/.Trash-1500", "/.Trash"})
            ASSERT_EQ(std::system(("rm -rf '" + top + leftover + "'").c_str()), 0);
        c.arrange();
        world.dir.write("volume/data/item", 10);
        const std::string item = top + "/data/item";
        if (c.landedIn) {
            EXPECT_EQ(mover.moveToTrash(item, std::nullopt).landed, *c.landedIn + "/item") << c.what;
            // The landed item is removed so the next case writes a fresh data/item.
            ASSERT_EQ(::unlink((*c.landedIn + "/item").c_str()), 0) << c.what;
        } else {
            EXPECT_EQ(failureOf([&] { mover.moveToTrash(item, std::nullopt); }), Failure(Kind::unsafeTrash)) << c.what;
            EXPECT_TRUE(present(item)) << c.what;
            EXPECT_TRUE(namesIn(top + "/.Trash-1500").empty()) << c.what;
            ASSERT_EQ(::unlink(item.c_str()), 0);
        }
        // Nothing went into a folder someone else controls.
        EXPECT_TRUE(namesIn(top + "/.Trash/1500").empty()) << c.what;
    }
}

TEST(TrashMover, ATrashFolderTheUserMayNotEnterIsUnsafeNotPermissionDenied) {
    World world;
    world.dir.mkdir("volume");
    const ScratchVolume volume(world.dir / "volume");
    if (!volume.unavailable().empty()) GTEST_SKIP() << volume.unavailable();
    const std::string top = world.dir / "volume";
    // The runner's temporary folder is opened to all, and the volume top is made world-writable,
    // so uid 65534 can reach the item.
    ASSERT_EQ(::chmod(world.dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(top.c_str(), 0777), 0);
    // This .Trash-65534 belongs to the runner with mode 0700, so uid 65534 cannot enter it. The
    // move must report unsafeTrash rather than a permission error.
    world.dir.mkdir("volume/.Trash-65534", 0700); // made by someone else (root)
    world.dir.write("volume/item", 10);

    // The app's own move, as the unprivileged user 65534, whose home trash is elsewhere.
    const bool refused = test::runUnprivileged([&] {
        // forOwnItems gets an account whose home does not exist, so only the volume Trash is a
        // candidate.
        const TrashMover mover = TrashMover::forOwnItems(TrashMover::Account("nobody", "/nonexistent", 65534));
        // The lambda's result, whether the move was refused as unsafeTrash, is passed back through
        // runUnprivileged.
        return failureOf([&] { mover.moveToTrash(top + "/item", std::nullopt); }) == Failure(Kind::unsafeTrash);
    });
    // The check runs outside the unprivileged run, on the value it returned.
    EXPECT_TRUE(refused);
    EXPECT_TRUE(present(top + "/item"));
}

TEST(TrashMover, AFolderAboveTheMountSwappedForALinkNeverGetsATrash) {
    World world;
    world.dir.mkdir("outer");
    const ScratchVolume outer(world.dir / "outer");
    if (!outer.unavailable().empty()) GTEST_SKIP() << outer.unavailable();
    // outer/x/vol is a mount point; outer/link -> decoy, and decoy/vol is a plain folder. A user
    // who can write outer swaps x and link over and over, so that outer/x/vol names decoy/vol
    // half of the time.
    const std::string outerPath = world.dir / "outer";
    // x/vol will hold a mount; decoy/vol stays a plain folder on the outer volume.
    for (const char* folder : {"outer/x", "outer/x/vol", "outer/decoy", "outer/decoy/vol"})
        world.dir.mkdir(folder);
    world.dir.symlink("decoy", "outer/link");
    const ScratchVolume inner(outerPath + "/x/vol");
    if (!inner.unavailable().empty()) GTEST_SKIP() << inner.unavailable();
    world.dir.mkdir("outer/x/vol/data");
    // data is opened before the swapping starts, so every item below is created on the inner
    // volume whatever outer/x names at that moment.
    const UniqueFd data(::open((outerPath + "/x/vol/data").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(data);
    world.addUser(alice, alice, "alice");
    const TrashMover mover = world.mover(alice);

    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        const UniqueFd above(::open(outerPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        while (!stop.load()) {
            ::renameat2(above.get(), "x", above.get(), "link", RENAME_EXCHANGE);
        }
    });
    int moved = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::string name = "item" + std::to_string(round);
        const UniqueFd item(::openat(data.get(), name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        ASSERT_TRUE(item);
        try {
            // Half the time this path resolves through decoy. Such a move has to be refused, not
            // given a Trash on the outer volume.
            mover.moveToTrash(outerPath + "/x/vol/data/" + name, std::nullopt);
            ++moved;
        } catch (const Failure&) {
        }
    }
    stop = true;
    swapper.join();

    // No Trash was ever made on the plain folder under decoy.
    EXPECT_TRUE(namesIn(outerPath + "/decoy/vol").empty());
    // The outer volume's top still holds only its own three names, so no .Trash-1500 was made
    // there either.
    EXPECT_EQ(namesIn(outerPath), (std::set<std::string>{"decoy", "link", "x"}));
    // At least one move went through, so the refusals alone do not explain the empty decoy.
    EXPECT_GT(moved, 0);
}

TEST(TrashMover, MovesAnItemOfAVolumeMountedDeeperThanPathMax) {
    World world;
    // A folder whose path is longer than PATH_MAX, so no path-based call can reach it.
    const std::string bottom = world.dir.chain("work", 600, 0);
    const UniqueFd above(::open(world.dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    UniqueFd deep(DirectoryReader::openFolder(bottom.c_str()));
    ASSERT_TRUE(above && deep);
    ASSERT_EQ(::mkdirat(deep.get(), "vol", 0755), 0);
    // The mount point has no path short enough to name it: mount it from inside its parent.
    struct WorkingFolder {
        // Restores the working folder by descriptor at scope exit, including on a skip or a failed
        // ASSERT.
        int back;
        ~WorkingFolder() { (void)::fchdir(back); }
    } restore{above.get()};
    ASSERT_EQ(::fchdir(deep.get()), 0);
    // vol is named relative to the deep working folder, because no absolute path can reach it.
    const ScratchVolume volume("vol");
    if (!volume.unavailable().empty()) GTEST_SKIP() << volume.unavailable();
    const UniqueFd top(::openat(AT_FDCWD, "vol", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(top);
    // The item is created through the top descriptor, since its full path is too long.
    ASSERT_EQ(UniqueFd(::openat(top.get(), "item", O_WRONLY | O_CREAT | O_CLOEXEC, 0644)).valid(), true);
    world.addUser(alice, alice, "alice");
    const TrashMover mover = world.mover(alice);

    const TrashMover::Moved moved = mover.moveToTrash(bottom + "/vol/item", std::nullopt);
    // The landed path is returned as a string even though it exceeds PATH_MAX.
    EXPECT_EQ(moved.landed, bottom + "/vol/.Trash-1500/files/item");
    struct stat status {};
    // The result is checked relative to the volume top's descriptor, not by path.
    EXPECT_EQ(::fstatat(top.get(), ".Trash-1500/files/item", &status, AT_SYMLINK_NOFOLLOW), 0);
    mover.putBack(moved.landed, bottom + "/vol/item", moved.identity);
    EXPECT_EQ(::fstatat(top.get(), "item", &status, AT_SYMLINK_NOFOLLOW), 0);
}

TEST(TrashMover, FindsTheHomeHoldingAnItemAnyNumberOfLevelsDown) {
    World world;
    world.dir.mkdir("volume"); // a tmpfs, so that 5,000 levels go away with it
    const ScratchVolume volume(world.dir / "volume");
    if (!volume.unavailable().empty()) GTEST_SKIP() << volume.unavailable();
    world.addUser(alice, alice, "alice");
    world.dir.mkdir("volume/bob");
    chownPath(world.dir / "volume/bob", bob, bob);
    // bob's home lies on the scratch volume, so the deep chain below it goes away with the volume.
    world.accounts[bob] = TrashMover::Account("bob", world.dir / "volume/bob", bob);
    // 5,000 levels below bob's home; the path is far longer than PATH_MAX.
    const std::string bottom = world.dir.chain("volume/bob", 5000, 10);
    const UniqueFd deep(DirectoryReader::openFolder(bottom.c_str()));
    ASSERT_TRUE(deep);
    // Chowned through the deepest folder's descriptor, since the full path cannot be used.
    ASSERT_EQ(::fchownat(deep.get(), "bottom", bob, bob, AT_SYMLINK_NOFOLLOW), 0);

    const TrashMover mover = world.mover(alice);
    // owner has to climb all 5,000 levels to find bob's home.
    EXPECT_EQ(mover.owner(bottom + "/bottom").uid, bob);
    const TrashMover::Moved moved = mover.moveToTrash(bottom + "/bottom", std::nullopt);
    EXPECT_EQ(moved.uid, bob);
    // The item lands in bob's home Trash near the top of the volume, far above where it was.
    EXPECT_EQ(moved.landed, world.dir / "volume/bob/.local/share/Trash/files/bottom");
}
