/*
 * Checks TrashedItems, a ledger of entries that each hold a byte size, an optional place and an
 * optional file identity, under keys handed out in rising order. The tests cover key allocation
 * across removals, a byte total that saturates instead of wrapping, forget dropping entries at or
 * under a folder by whole path components, and forgetGone dropping an entry only when its place
 * shows the recorded item is gone.
 */
#include "scankit/trash/trashed_items.h"
#include "support/privileges.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <set>

using namespace hollowmere;
using Item = TrashedItems::Item;

namespace {

// An ordered set of key values, so checks ignore the order in which items() yields entries.
std::set<std::ptrdiff_t> keysOf(const TrashedItems& ledger) {
    std::set<std::ptrdiff_t> keys;
    for (const auto& [key, item] : ledger.items())
        keys.insert(key.value);
    return keys;
}

FileIdentity identityAt(const std::string& path) {
    const std::optional<FileIdentity> identity = FileIdentity::fromPath(path);
    EXPECT_TRUE(identity) << path;
    return identity.value_or(FileIdentity());
}

} // namespace

TEST(TrashedItems, KeysAreNeverReused) {
    TrashedItems ledger;
    EXPECT_EQ(ledger.add(Item(100, "/t/a", FileIdentity(1, 2))).value, 0);
    const TrashedItems::Key second = ledger.add(Item(50, std::nullopt, std::nullopt));
    EXPECT_EQ(second.value, 1);
    EXPECT_EQ(ledger.count(), 2);

    ledger.remove(second);
    ledger.remove(second);
    ledger.remove(TrashedItems::Key{42});
    EXPECT_EQ(keysOf(ledger), std::set<std::ptrdiff_t>{0});

    ledger.removeAll();
    EXPECT_EQ(ledger.count(), 0);
    // removeAll empties the ledger but not the key counter: after keys 0 and 1 were given, the
    // next is 2.
    EXPECT_EQ(ledger.add(Item(1, std::nullopt, std::nullopt)).value, 2);
}

TEST(TrashedItems, BytesAddUpAndStopAtTheTop) {
    TrashedItems ledger;
    ledger.add(Item(100, "/t/a", FileIdentity(1, 2)));
    const TrashedItems::Key second = ledger.add(Item(50, std::nullopt, std::nullopt));
    EXPECT_EQ(ledger.bytes(), 150u);

    // A key removed twice, or one never given, takes nothing more away.
    ledger.remove(second);
    ledger.remove(second);
    ledger.remove(TrashedItems::Key{42});
    EXPECT_EQ(ledger.bytes(), 100u);

    ledger.removeAll();
    EXPECT_EQ(ledger.bytes(), 0u);

    ledger.add(Item(1, std::nullopt, std::nullopt));
    ledger.add(Item(UINT64_MAX, std::nullopt, std::nullopt));
    EXPECT_EQ(ledger.bytes(), UINT64_MAX); // stops at the top instead of wrapping
}

TEST(TrashedItems, ForgetInsideDropsEntriesAtOrBelowAFolder) {
    struct Case {
        std::string folder;
        std::set<std::ptrdiff_t> kept;
    };
    // Keys: 0 at /home/a/Trash, 1 below it, 2 in a sibling sharing its prefix, 3 without a place.
    const Case cases[] = {
        {"/home/a", {3}},
        {"/home/a/", {3}},
        {"/home/a/Trash", {2, 3}},
        {"/home/a/Trash/", {2, 3}},
        {"/home/a/Tr", {0, 1, 2, 3}},
        {"/home/a/Trash/files/x", {0, 2, 3}},
        {"/", {3}},
    };
    // A fresh ledger for each case, so the keys are 0 to 3 as listed above. "/home/a/Tr" drops
    // nothing because it is not a whole component of any place, while "/" drops every entry that
    // has a place.
    for (const Case& c : cases) {
        TrashedItems ledger;
        ledger.add(Item(1, "/home/a/Trash", std::nullopt));
        ledger.add(Item(1, "/home/a/Trash/files/x", std::nullopt));
        ledger.add(Item(1, "/home/a/Trashy/x", std::nullopt));
        ledger.add(Item(1, std::nullopt, std::nullopt));
        ledger.forget(c.folder);
        EXPECT_EQ(keysOf(ledger), c.kept) << c.folder;
    }
}

TEST(TrashedItems, ForgetGoneDropsOnlyOnEvidence) {
    test::TempDir dir;
    dir.write("same");
    dir.write("replaced");
    dir.write("deleted");
    dir.write("file");
    dir.write("target");
    dir.symlink(dir / "target", "link");
    dir.mkdir("locked");
    dir.write("locked/inside");

    TrashedItems ledger;
    const auto add = [&](const std::string& place) { return ledger.add(Item(1, place, identityAt(place))).value; };
    const std::ptrdiff_t same = add(dir / "same");
    add(dir / "replaced");
    add(dir / "deleted");
    const std::ptrdiff_t link = add(dir / "link");
    const std::ptrdiff_t locked = add(dir / "locked/inside");
    ledger.add(Item(1, dir / "file/below", FileIdentity(1, 1))); // a file where a folder was: ENOTDIR
    const std::ptrdiff_t noPlace = ledger.add(Item(1, std::nullopt, FileIdentity(1, 1))).value;
    // Its place will be deleted, yet with no identity there is nothing to compare, so it stays.
    const std::ptrdiff_t noIdentity = ledger.add(Item(1, dir / "deleted", std::nullopt)).value;

    dir.write("stranger"); // made while "replaced" still exists, so it has another inode
    ASSERT_EQ(::rename((dir / "stranger").c_str(), (dir / "replaced").c_str()), 0);
    ASSERT_EQ(::unlink((dir / "deleted").c_str()), 0);
    // The link keeps its own identity once its target is gone, so a dangling link is not evidence.
    ASSERT_EQ(::unlink((dir / "target").c_str()), 0); // the link is judged by itself
    ASSERT_EQ(::chmod((dir / "locked").c_str(), 0), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0); // let the unprivileged check reach "locked"

    // Without the right to search "locked", its entry cannot be examined and must stay.
    const bool outcome = test::runUnprivileged([&] {
        ledger.forgetGone();
        // Dropped: replaced, whose identity differs, deleted, and file/below. Kept: the entries
        // lacking a place or an identity, the link, and the entry under locked, which cannot be
        // examined.
        return keysOf(ledger) == std::set<std::ptrdiff_t>{same, link, locked, noPlace, noIdentity};
    });
    EXPECT_TRUE(outcome);
}
