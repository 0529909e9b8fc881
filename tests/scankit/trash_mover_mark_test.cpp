// The Trash mover with a mark on what it moves, as the helper uses it. The mark here is kept in
// memory by inode, so no root is needed.
#include "scankit/trash/trash_mover.h"
#include "support/temp_dir.h"
#include "trash_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

using namespace hollowmere;
using test::failureOf;
using test::present;
using Failure = TrashMover::Failure;
using Kind = Failure::Kind;

namespace {

// A mover for the user running the tests, with a home in a temporary folder and a mark that
// lives in `marks`. `beforeMatch` acts when put-back asks for the mark, like a concurrent
// process would.
struct Marked {
    test::TempDir dir;
    std::mutex marksMutex; // the race test moves from two threads
    std::map<ino_t, std::string> marks;
    std::function<void()> beforeMatch;
    std::function<void(const TrashMover::Step&)> atStep;

    Marked() {
        dir.mkdir("home");
        dir.mkdir("work");
    }

    static ino_t inodeOf(int item) {
        struct stat status {};
        EXPECT_EQ(::fstat(item, &status), 0);
        return status.st_ino;
    }

    TrashMover mover() {
        TrashMover mover(::geteuid());
        mover.account = [this](uint32_t) {
            return std::optional<TrashMover::Account>(TrashMover::Account("me", dir / "home", ::getegid()));
        };
        mover.step = [this](const TrashMover::Step& step) {
            if (atStep) atStep(step);
        };
        mover.mark = TrashMover::Mark{
            [this](int item, const std::string& original) {
                std::lock_guard lock(marksMutex);
                marks[inodeOf(item)] = original;
            },
            [this](int item, const std::string& original) {
                if (beforeMatch) beforeMatch();
                const auto found = marks.find(inodeOf(item));
                return found != marks.end() && found->second == original;
            },
            [this](int item) { marks.erase(inodeOf(item)); },
        };
        return mover;
    }

    std::string files() const { return dir / "home/.local/share/Trash/files"; }
};

} // namespace

TEST(TrashMoverMark, PutsBackOnlyMarkedItemsToTheirMarkedPlace) {
    Marked world;
    const TrashMover mover = world.mover();
    world.dir.write("work/item", 10);
    const std::string original = world.dir / "work/item";
    const TrashMover::Moved moved = mover.moveToTrash(original, std::nullopt);
    EXPECT_EQ(world.marks, (std::map<ino_t, std::string>{{moved.identity.inode, original}}));

    // Another place, and an item laid into the Trash by hand: refused, nothing moves.
    world.dir.write("home/.local/share/Trash/files/planted", 10);
    const std::string planted = world.files() + "/planted";
    const std::optional<FileIdentity> plantedIdentity = FileIdentity::fromPath(planted);
    ASSERT_TRUE(plantedIdentity);
    EXPECT_EQ(failureOf([&] { mover.putBack(moved.landed, world.dir / "work/elsewhere", moved.identity); }),
              Failure(Kind::replaced));
    EXPECT_EQ(failureOf([&] { mover.putBack(planted, world.dir / "work/planted", *plantedIdentity); }),
              Failure(Kind::replaced));
    EXPECT_TRUE(present(moved.landed));
    EXPECT_TRUE(present(planted));
    EXPECT_FALSE(present(world.dir / "work/elsewhere"));
    EXPECT_FALSE(present(world.dir / "work/planted"));

    mover.putBack(moved.landed, original, moved.identity);
    EXPECT_EQ(FileIdentity::fromPath(original), moved.identity);
    EXPECT_TRUE(world.marks.empty()) << "the mark goes with the put-back";
}

TEST(TrashMoverMark, SendsBackAnItemSwappedInAfterTheMarkWasChecked) {
    Marked world;
    const TrashMover mover = world.mover();
    world.dir.write("work/item", 10);
    const std::string original = world.dir / "work/item";
    const TrashMover::Moved moved = mover.moveToTrash(original, std::nullopt);
    // The owner of the Trash swaps another item in once the marked one has been checked.
    world.dir.write("work/impostor", 20);
    world.beforeMatch = [&] {
        ASSERT_EQ(std::rename(moved.landed.c_str(), (world.files() + "/aside").c_str()), 0);
        ASSERT_EQ(std::rename((world.dir / "work/impostor").c_str(), moved.landed.c_str()), 0);
    };
    const std::optional<FileIdentity> impostor = FileIdentity::fromPath(world.dir / "work/impostor");
    EXPECT_EQ(failureOf([&] { mover.putBack(moved.landed, original, moved.identity); }), Failure(Kind::replaced));
    EXPECT_FALSE(present(original)) << "nothing stays at the marked place";
    EXPECT_EQ(FileIdentity::fromPath(moved.landed), impostor) << "the impostor went back where it came from";
    EXPECT_EQ(world.marks.size(), 1u) << "the marked item keeps its mark";
}

TEST(TrashMoverMark, TakesTheMarkOffAnItemThatDidNotMove) {
    Marked world;
    const TrashMover mover = world.mover();
    world.dir.mkdir("work/folder");
    world.dir.write("work/folder/item", 10);
    // Its folder is swapped for another between the mark and the move.
    world.atStep = [&](const TrashMover::Step& step) {
        if (step.kind != TrashMover::Step::Kind::checked) return;
        ASSERT_EQ(std::rename((world.dir / "work/folder").c_str(), (world.dir / "work/moved").c_str()), 0);
        world.dir.mkdir("work/folder");
    };
    EXPECT_EQ(failureOf([&] { mover.moveToTrash(world.dir / "work/folder/item", std::nullopt); }),
              Failure(Kind::pathChanged));
    EXPECT_TRUE(present(world.dir / "work/moved/item"));
    EXPECT_TRUE(world.marks.empty());
}

TEST(TrashMoverMark, RecordsAndMarksThePathAskedForWhileItsFolderIsRenamed) {
    // Another process renames the item's folder away and back without pause. A move that goes
    // through records, and marks, the path the item had: the one it was asked by.
    Marked world;
    const TrashMover mover = world.mover();
    constexpr int items = 400;
    for (int i = 0; i < items; ++i)
        world.dir.write("work/item-" + std::to_string(i), 1);
    const std::string work = world.dir / "work";
    const std::string renamed = world.dir / "renamed";
    std::atomic<bool> done{false};
    // On a slow or busy machine (sanitisers, parallel tests) the renamer can win every check. After
    // a run of refusals it lets the folder stay back for a moment, until a move has gone through.
    std::atomic<bool> starved{false};
    std::thread renamer([&] {
        while (!done) {
            if (::rename(work.c_str(), renamed.c_str()) == 0) ::rename(renamed.c_str(), work.c_str());
            if (starved) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    int moved = 0;
    int refused = 0;
    std::vector<std::string> wrong;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int i = 0; i < items && std::chrono::steady_clock::now() < deadline;) {
        const std::string original = work + "/item-" + std::to_string(i);
        std::optional<TrashMover::Moved> result;
        try {
            result = mover.moveToTrash(original, std::nullopt);
        } catch (const Failure&) {
            // The folder was away at a check: refused, nothing moved; try again.
            if (++refused % 20 == 0) starved = true;
            continue;
        }
        starved = false;
        ++i;
        ++moved;
        const std::string name = result->landed.substr(result->landed.rfind('/') + 1);
        std::ifstream info(world.dir / ("home/.local/share/Trash/info/" + name + ".trashinfo"));
        std::string line;
        std::string recorded;
        while (std::getline(info, line)) {
            if (line.starts_with("Path=")) recorded = line.substr(5);
        }
        std::lock_guard lock(world.marksMutex);
        if (recorded != original || world.marks[result->identity.inode] != original) wrong.push_back(recorded);
    }
    done = true;
    renamer.join();
    // A refused move leaves its item where it was, so every item goes through when tried again.
    EXPECT_EQ(moved, items);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << moved << " moves recorded another path, such as "
                               << (wrong.empty() ? "" : wrong.front());
    std::printf("%d moves went through and %d were refused while the folder was renamed\n", moved, refused);
}
