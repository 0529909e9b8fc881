/*
 * Checks BulkEntryParser::parse on byte buffers built by the test encoder: how each entry's
 * attributes become a kind, flags and counted size, how nameless entries are skipped and hard
 * links counted once through a shared HardLinkSet, how long names are cut, and that malformed
 * buffers are refused. parse takes the bytes and the number of entries they hold, appends to a
 * Listing, and reports success as a bool.
 */
#include "scankit/scan/bulk_entry_parser.h"
#include "scankit/scan/hard_link_set.h"
#include "support/bulk_entry_encoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace hollowmere;
namespace B = hollowmere::BulkEntryParser;
using Kind = FileTree::Kind;
using Flags = FileTree::Flags;

namespace {

using EntrySpec = hollowmere::testing::BulkEntry;

std::vector<uint8_t> encode(const EntrySpec& e) {
    return hollowmere::testing::encodeBulkEntry(e);
}

// Lays the encoded entries back to back in the given order, as parse expects `count` of them in
// one buffer.
std::vector<uint8_t> concat(std::initializer_list<EntrySpec> entries) {
    std::vector<uint8_t> out;
    for (const EntrySpec& e : entries) {
        const auto bytes = encode(e);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

// A Listing keeps all names in one byte buffer; each entry holds only its start and length in it.
std::string nameOf(const Listing& l, size_t i) {
    return {reinterpret_cast<const char*>(l.names.data()) + l.entries[i].nameStart,
            static_cast<size_t>(l.entries[i].nameLength)};
}

} // namespace

TEST(BulkEntryParser, ClassifiesEntries) {
    struct Case {
        const char* what;
        EntrySpec entry;
        Kind kind;
        Flags flags;
        uint64_t size;
    };
    // Each case checks one attribute rule. A per-entry error such as 13 turns the entry into
    // Kind::other with size 0 even though it claims 9999 bytes. An error of 0 counts as none. A
    // negative allocated size becomes 0. A folder named Mail.app becomes a package, while Docs
    // stays a folder.
    const Case cases[] = {
        {"file", {.objectType = 1, .linkCount = 1, .allocatedSize = 8192}, Kind::file, Flags::none, 8192},
        {"folder", {.name = "Docs", .objectType = 2, .mountStatus = 0}, Kind::folder, Flags::none, 0},
        {"package", {.name = "Mail.app", .objectType = 2}, Kind::package, Flags::none, 0},
        {"mount point", {.objectType = 2, .mountStatus = 1}, Kind::folder, Flags::mountPoint, 0},
        {"automount trigger", {.objectType = 2, .mountStatus = 2}, Kind::folder, Flags::mountPoint, 0},
        {"dataless file",
         {.objectType = 1, .fileFlags = 0x40000000, .allocatedSize = 512},
         Kind::file,
         Flags::dataless,
         512},
        {"symlink", {.objectType = 5, .allocatedSize = 4096}, Kind::symlink, Flags::none, 4096},
        {"socket", {.objectType = 6, .allocatedSize = 0}, Kind::other, Flags::none, 0},
        {"no attributes", {}, Kind::other, Flags::none, 0},
        {"negative size", {.objectType = 1, .allocatedSize = -4096}, Kind::file, Flags::none, 0},
        {"per-entry error", {.error = 13, .objectType = 1, .allocatedSize = 9999}, Kind::other, Flags::none, 0},
        {"error code 0", {.error = 0, .objectType = 1, .allocatedSize = 100}, Kind::file, Flags::none, 100},
    };
    for (const Case& c : cases) {
        // Every case parses alone into a fresh Listing and HardLinkSet, so no hard link state
        // carries over.
        const auto bytes = encode(c.entry);
        Listing listing;
        HardLinkSet links;
        ASSERT_TRUE(B::parse(bytes, 1, listing, links)) << c.what;
        ASSERT_EQ(listing.entries.size(), 1u) << c.what;
        // Cases that give no name dereference the spec's default name, which the parser must
        // reproduce byte for byte.
        EXPECT_EQ(nameOf(listing, 0), *c.entry.name) << c.what;
        EXPECT_EQ(listing.entries[0].kind, c.kind) << c.what;
        EXPECT_EQ(listing.entries[0].flags, c.flags) << c.what;
        EXPECT_EQ(listing.entries[0].size, c.size) << c.what;
    }
}

TEST(BulkEntryParser, SkipsNamelessEntriesAndCountsHardLinksOnce) {
    const auto bytes = concat({
        {.name = "first", .objectType = 1, .fileId = 77, .linkCount = 2, .allocatedSize = 4096},
        {.name = std::nullopt, .objectType = 1, .allocatedSize = 4096},
        {.name = "second", .objectType = 1, .fileId = 77, .linkCount = 2, .allocatedSize = 4096},
        {.name = "", .objectType = 1, .allocatedSize = 1},
    });
    Listing listing;
    HardLinkSet links;
    ASSERT_TRUE(B::parse(bytes, 4, listing, links));
    // Four entries go in and three come out: the entry with no name at all is dropped, while the
    // empty name "" is kept as an entry.
    ASSERT_EQ(listing.entries.size(), 3u);
    EXPECT_EQ(nameOf(listing, 0), "first");
    EXPECT_EQ(listing.entries[0].flags, Flags::otherNames);
    // The first name seen of a file with two links carries its 4096 bytes and only the otherNames
    // flag.
    EXPECT_EQ(listing.entries[0].size, 4096u);
    EXPECT_EQ(nameOf(listing, 1), "second");
    // The second name with the same fileId is recognized through the HardLinkSet, marked hardLink
    // and counted as 0 bytes, so the file adds 4096 once, not 8192.
    EXPECT_EQ(listing.entries[1].flags, Flags::otherNames | Flags::hardLink);
    EXPECT_EQ(listing.entries[1].size, 0u);
    EXPECT_EQ(nameOf(listing, 2), "");
}

TEST(BulkEntryParser, KeepsTheFirst65535BytesOfALongName) {
    // 70000 bytes is more than the 65535 a name can keep; the rest is dropped rather than the
    // entry refused.
    const std::string longName(70000, 'n');
    const auto bytes = encode({.name = longName, .objectType = 1, .allocatedSize = 1});
    Listing listing;
    HardLinkSet links;
    ASSERT_TRUE(B::parse(bytes, 1, listing, links));
    EXPECT_EQ(listing.entries[0].nameLength, FileTree::maxNameLength);
    // Only the kept bytes are stored, so the shared name buffer holds exactly 65535 bytes.
    EXPECT_EQ(listing.names.size(), FileTree::maxNameLength);
}

TEST(BulkEntryParser, RejectsMalformedEntriesWithoutReadingPastThem) {
    const auto good = encode({.objectType = 1, .allocatedSize = 1});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t count;
    };
    std::vector<uint8_t> longer = good;
    // The first byte holds the entry's length in these cases; adding 8 makes the entry claim bytes
    // beyond the buffer's end.
    longer[0] = static_cast<uint8_t>(good.size() + 8);
    std::vector<uint8_t> shortLength = good;
    shortLength[0] = 8;
    std::vector<uint8_t> nameOutside = good;
    nameOutside[24] = 0xF0; // name offset far past the entry
    std::vector<uint8_t> nameBefore = good;
    nameBefore[24] = 0xE0;
    nameBefore[25] = nameBefore[26] = nameBefore[27] = 0xFF; // negative offset
    const Case cases[] = {
        {"more entries than bytes", good, 2},
        {"length past the buffer", longer, 1},
        {"length shorter than the header", shortLength, 1},
        {"name past the entry", nameOutside, 1},
        {"name before the entry", nameBefore, 1},
        {"empty buffer", {}, 1},
        {"truncated attributes", std::vector<uint8_t>(good.begin(), good.begin() + 30), 1},
    };
    for (const Case& c : cases) {
        Listing listing;
        HardLinkSet links;
        EXPECT_FALSE(B::parse(c.bytes, c.count, listing, links)) << c.what;
        // Entries parsed before the bad one may stay, the bad one never does. With count 2 and one
        // good entry, at most 1 entry remains; with count 1, none.
        EXPECT_LE(listing.entries.size(), c.count - 1u) << c.what;
    }
}
