/*
 * Drives Trash::move and Trash::putBack on real files in a temporary folder, with Me standing for
 * the user running the tests. move takes paths paired with a scan date and reports, per path,
 * where each item went and its file identity, a failure, or that it changed since the scan.
 * putBack takes the trashed location, the original path and an optional identity, and returns
 * refusals keyed by original path. Tests needing birth times skip when the file system keeps none,
 * and two run trash-cli against the same home to check that each side reads the other's records.
 */
#include "scankit/trash/trash.h"
#include "support/temp_dir.h"
#include "trash_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace hollowmere::Trash {
// Lets gtest print a Refusal when a comparison of refusals fails; it sits in the Trash namespace
// so that argument-dependent lookup finds it. A failed refusal with no failure prints only
// "failed: ".
inline void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << (refusal.kind == Refusal::Kind::failed
                 ? "failed: " + std::string(refusal.failure ? refusal.failure->what() : "")
             : refusal.kind == Refusal::Kind::replaced ? std::string("replaced")
                                                       : std::string("changedSinceScan"));
}
} // namespace hollowmere::Trash

using namespace hollowmere;
using test::namesIn;
using test::present;
using test::readText;

namespace {

// The user running the tests, with a home (and so a home trash) in a temporary folder.
struct Me {
    // Declared before account, so it is built first and account's initialiser can already take
    // paths from it.
    test::TempDir dir;
    TrashMover::Account account;

    Me()
        : account("me", dir / "home", ::getegid()) {
        // Only home and work exist at first; the trash below home is left for move to create,
        // which EmptyListsYieldEmptyResults relies on.
        dir.mkdir("home");
        dir.mkdir("work");
    }

    // Where the home trash is expected while account.dataHome is left unset; UsesTheChosenDataHome
    // covers the other case.
    std::string trash() const { return dir / "home/.local/share/Trash"; }
};

// The birth time of a path as a date, when its file system keeps one.
std::optional<Date> bornAt(const std::string& path) {
    // AT_SYMLINK_NOFOLLOW asks about a link itself. The date is absent both when the call fails
    // and when the file system leaves STATX_BTIME out of the returned mask.
    struct statx status {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &status) != 0 ||
        !(status.stx_mask & STATX_BTIME)) {
        return std::nullopt;
    }
    const auto since =
        std::chrono::seconds(status.stx_btime.tv_sec) + std::chrono::nanoseconds(status.stx_btime.tv_nsec);
    return Date(std::chrono::duration_cast<Date::duration>(since));
}

FileIdentity identityAt(const std::string& path) {
    const std::optional<FileIdentity> identity = FileIdentity::fromPath(path);
    // Fails the test without stopping it and hands back a default identity, so the caller's
    // comparison fails instead of reading an empty optional.
    EXPECT_TRUE(identity) << path;
    return identity.value_or(FileIdentity());
}

// A scan date later than the birth of every file the tests make, so those items never count as
// changed since their scan.
Date now() {
    return std::chrono::system_clock::now();
}

// Runs a trash-cli command with the home of `me`, and returns what it printed.
std::string runTrashCli(const Me& me, const std::string& command, const std::string& input = "") {
    const std::string home = me.dir / "home";
    // HOME and XDG_DATA_HOME both point into the fixture, so trash-cli uses the same trash as
    // Me::trash(). stderr joins the output so errors show, and input goes in through a
    // here-document whose quoted delimiter keeps the shell from expanding it.
    const std::string line = "HOME='" + home + "' XDG_DATA_HOME='" + home + "/.local/share' " + command + " 2>&1" +
                             (input.empty() ? "" : " <<'EOF'\n" + input + "\nEOF");
    // pclose as the deleter closes the pipe and waits for the shell on every return.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(line.c_str(), "r"), &::pclose);
    std::string output;
    if (!pipe) return output;
    std::array<char, 4096> chunk{};
    size_t n = 0;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe.get())) > 0)
        output.append(chunk.data(), n);
    return output;
}

bool haveTrashCli() {
    return std::system("command -v trash-list trash-put trash-restore >/dev/null 2>&1") == 0;
}

} // namespace

TEST(Trash, EmptyListsYieldEmptyResults) {
    Me me;
    const Trash::Moves moves = Trash::move({}, me.account);
    EXPECT_TRUE(moves.moved.empty() && moves.identities.empty() && moves.failures.empty() && moves.changed.empty());
    EXPECT_TRUE(Trash::putBack({}, me.account).empty());
    // Empty input must not create the trash folders at all.
    EXPECT_FALSE(present(me.dir / "home/.local"));
}

TEST(Trash, MovesItemsExceptThoseBornAfterTheirScan) {
    Me me;
    me.dir.write("work/old", 10);
    me.dir.write("work/new", 10);
    const std::optional<Date> oldBorn = bornAt(me.dir / "work/old");
    const std::optional<Date> newBorn = bornAt(me.dir / "work/new");
    if (!oldBorn || !newBorn) GTEST_SKIP() << "the temporary folder's file system keeps no birth time";
    const FileIdentity old = identityAt(me.dir / "work/old");

    // The scan date decides: new was born one microsecond after its scan and must stay, while
    // old's scan date equals its birth and it still moves, so only a birth strictly after the scan
    // counts as a change.
    const Trash::Moves moves = Trash::move(
        {
            {me.dir / "work/new", *newBorn - std::chrono::microseconds(1)},
            {me.dir / "work/old", *oldBorn},
            {me.dir / "work/missing", now()},
            {me.dir / "work/old", now()}, // listed twice: the first outcome stands
        },
        me.account);

    // Each listed path lands in one of changed, moved or failures, and the second listing of old
    // adds nothing.
    EXPECT_EQ(moves.changed, std::set<std::string>{me.dir / "work/new"});
    ASSERT_EQ(moves.moved.size(), 1u);
    EXPECT_EQ(moves.moved.at(me.dir / "work/old"), me.trash() + "/files/old");
    EXPECT_EQ(moves.identities.at(me.dir / "work/old"), old);
    ASSERT_EQ(moves.failures.size(), 1u);
    EXPECT_STREQ(moves.failures.at(me.dir / "work/missing").what(), "It is no longer there: it was moved or deleted.");
    EXPECT_TRUE(present(me.dir / "work/new"));
    EXPECT_FALSE(present(me.dir / "work/old"));
}

TEST(Trash, UsesTheChosenDataHome) {
    Me me;
    me.dir.mkdir("data");
    // Setting dataHome sends the trash to dataHome/Trash and leaves home/.local uncreated.
    me.account.dataHome = me.dir / "data";
    me.dir.write("work/item");
    const Trash::Moves moves = Trash::move({{me.dir / "work/item", now()}}, me.account);
    EXPECT_EQ(moves.moved.at(me.dir / "work/item"), me.dir / "data/Trash/files/item");
    EXPECT_TRUE(present(me.dir / "data/Trash/info/item.trashinfo"));
    EXPECT_FALSE(present(me.dir / "home/.local"));
}

TEST(Trash, PutsBackOnlyWhatIsStillTheMovedItem) {
    Me me;
    for (const char* name : {"replaced", "gone", "unchecked", "same"})
        me.dir.write(std::string("work/") + name, 4);
    std::vector<Trash::Item> items;
    for (const char* name : {"replaced", "gone", "unchecked", "same"})
        items.push_back({me.dir / ("work/" + std::string(name)), now()});
    const Trash::Moves moves = Trash::move(items, me.account);
    ASSERT_EQ(moves.moved.size(), 4u);
    const auto original = [&](const char* name) { return me.dir / ("work/" + std::string(name)); };
    const auto inTrash = [&](const char* name) { return me.trash() + "/files/" + name; };
    const auto movedIdentity = [&](const char* name) { return moves.identities.at(original(name)); };

    // Another file takes the place of "replaced" and of "unchecked" in the Trash (made while
    // the first still exists, so that it cannot reuse its inode).
    for (const char* name : {"replaced", "unchecked"}) {
        me.dir.write("stranger", 9);
        ASSERT_EQ(::rename((me.dir / "stranger").c_str(), inTrash(name).c_str()), 0);
    }
    // What now sits in place of unchecked, to show later that putBack restored it without
    // checking.
    const FileIdentity stranger = identityAt(inTrash("unchecked"));
    ASSERT_EQ(::unlink(inTrash("gone").c_str()), 0);

    const std::map<std::string, Trash::Refusal> refusals = Trash::putBack(
        {
            {inTrash("replaced"), original("replaced"), movedIdentity("replaced")},
            {inTrash("gone"), original("gone"), movedIdentity("gone")},
            {inTrash("unchecked"), original("unchecked"), std::nullopt},
            {inTrash("same"), original("same"), movedIdentity("same")},
        },
        me.account);

    // Two refusals: replaced, whose identity no longer matches, and gone, which fails. unchecked
    // carries no identity and same still matches, so both go back.
    ASSERT_EQ(refusals.size(), 2u);
    EXPECT_EQ(refusals.at(original("replaced")), Trash::Refusal::replaced());
    const Trash::Refusal& gone = refusals.at(original("gone"));
    ASSERT_EQ(gone.kind, Trash::Refusal::Kind::failed);
    EXPECT_STREQ(gone.failure->what(), "It is no longer there: it was moved or deleted.");
    // A refused item stays in the trash, still holding the stranger's nine bytes.
    EXPECT_EQ(readText(inTrash("replaced")), "xxxxxxxxx");
    EXPECT_FALSE(present(original("replaced")));
    EXPECT_EQ(identityAt(original("unchecked")),
              stranger); // no identity: whatever lay there went back
    EXPECT_EQ(identityAt(original("same")), movedIdentity("same"));
    // Only the refused items keep their trashinfo records; the restored ones lose theirs.
    EXPECT_EQ(namesIn(me.trash() + "/info"), (std::set<std::string>{"gone.trashinfo", "replaced.trashinfo"}));
}

TEST(Trash, MovesAndPutsBackAnItemDeeperThanPathMax) {
    Me me;
    // Nested folders under work make the item's path pass 4096 bytes, the usual Linux PATH_MAX, so
    // move and putBack must reach it without one whole-path call.
    const std::string bottom = me.dir.chain("work", 600, 10);
    const std::string item = bottom + "/bottom";
    ASSERT_GT(item.size(), 4096u);

    const Trash::Moves moves = Trash::move({{item, now()}}, me.account);
    ASSERT_TRUE(moves.failures.empty()) << moves.failures.begin()->second.what();
    EXPECT_EQ(moves.moved.at(item), me.trash() + "/files/bottom");
    // The info record must hold the full original path.
    EXPECT_NE(readText(me.trash() + "/info/bottom.trashinfo").find("\nPath=" + item + "\n"), std::string::npos);

    EXPECT_TRUE(Trash::putBack({{me.trash() + "/files/bottom", item, moves.identities.at(item)}}, me.account).empty());
    EXPECT_TRUE(namesIn(me.trash() + "/files").empty());
    EXPECT_TRUE(namesIn(me.trash() + "/info").empty());
}

TEST(Trash, TrashCliListsAndRestoresWhatWeMoved) {
    if (!haveTrashCli()) GTEST_SKIP() << "trash-cli is not installed (scripts/deps.sh installs it)";
    Me me;
    me.dir.mkdir("work/sub folder");
    // A space, a non-ASCII letter and '#' in the name and its folder test how each side writes and
    // reads a path in the info record.
    const std::string item = me.dir / "work/sub folder/My report \xC3\xBC #1.txt";
    me.dir.write("work/sub folder/My report \xC3\xBC #1.txt", 5);
    const FileIdentity before = identityAt(item);
    const Trash::Moves moves = Trash::move({{item, now()}}, me.account);
    ASSERT_EQ(moves.moved.size(), 1u);

    const std::string listed = runTrashCli(me, "trash-list");
    EXPECT_NE(listed.find(" " + item + "\n"), std::string::npos) << listed;

    // trash-restore is asked about the work folder and answers "0" to pick the first listed entry;
    // an unchanged identity afterwards shows the very file came back.
    const std::string restored = runTrashCli(me, "trash-restore '" + (me.dir / "work") + "'", "0");
    EXPECT_EQ(identityAt(item), before) << restored;
    EXPECT_TRUE(namesIn(me.trash() + "/files").empty());
    EXPECT_TRUE(namesIn(me.trash() + "/info").empty());
}

// The reverse direction: a record written by trash-put, with a space and '%' in the name, must be
// readable by putBack.
TEST(Trash, PutsBackWhatTrashCliMoved) {
    if (!haveTrashCli()) GTEST_SKIP() << "trash-cli is not installed (scripts/deps.sh installs it)";
    Me me;
    const std::string item = me.dir / "work/a b%c.txt";
    me.dir.write("work/a b%c.txt", 5);
    const FileIdentity before = identityAt(item);
    const std::string output = runTrashCli(me, "trash-put '" + item + "'");
    ASSERT_FALSE(present(item)) << output;
    ASSERT_EQ(namesIn(me.trash() + "/files"), std::set<std::string>{"a b%c.txt"}) << output;

    EXPECT_TRUE(Trash::putBack({{me.trash() + "/files/a b%c.txt", item, before}}, me.account).empty());
    EXPECT_EQ(identityAt(item), before);
    EXPECT_TRUE(namesIn(me.trash() + "/info").empty());
    // trash-list no longer shows the item, so putBack also removed its record.
    EXPECT_EQ(runTrashCli(me, "trash-list").find(item), std::string::npos);
}
