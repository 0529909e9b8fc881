// Parses arbitrary bytes as a bulk-attribute listing: four bytes give the entry count, the rest
// is the buffer. Whatever parses must be safe to commit the way the scanner does: every name
// inside the listing's name buffer, classified sizes that count a hard-linked file once, and a
// tree built from the entries that verifies and exports.
#include "scankit/scan/bulk_entry_parser.h"
#include "scankit/scan/hard_link_set.h"
#include "scankit/tree/file_tree.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

using namespace hollowmere;

namespace {

// At most this many entries per call, so that a huge count does not just spin.
constexpr uint32_t maxCount = 4096;

void checkListing(const Listing& listing) {
    size_t names = 0;
    for (const Pending& p : listing.entries) {
        if (p.nameStart < 0 || p.nameLength < 0 || static_cast<size_t>(p.nameStart) != names) __builtin_trap();
        if (static_cast<size_t>(p.nameLength) > FileTree::maxNameLength) __builtin_trap();
        names += static_cast<size_t>(p.nameLength);
        if (FileTree::isContainerKind(p.kind) && p.size != 0) __builtin_trap();
        if (contains(p.flags, FileTree::Flags::hardLink) &&
            (p.size != 0 || !contains(p.flags, FileTree::Flags::otherNames))) {
            __builtin_trap();
        }
    }
    if (names != listing.names.size()) __builtin_trap();
}

// The entries as the children of a root folder, committed as the scanner commits a folder.
void commitAndExport(const Listing& listing) {
    std::vector<FileTree::Node> nodes;
    std::vector<uint8_t> names{'r'};
    nodes.push_back({0, 0, -1, 0, 0, 0, 1, static_cast<uint8_t>(FileTree::Kind::folder), 0});
    if (!listing.entries.empty()) {
        nodes[0].firstChild = 1;
        nodes[0].childCount = static_cast<int32_t>(listing.entries.size());
    }
    for (const Pending& p : listing.entries) {
        nodes.push_back({p.size, static_cast<uint32_t>(1 + p.nameStart), 0, 0, 0, 0,
                         static_cast<uint16_t>(p.nameLength), static_cast<uint8_t>(p.kind),
                         static_cast<uint8_t>(p.flags)});
    }
    names.insert(names.end(), listing.names.begin(), listing.names.end());
    FileTree tree("/r", std::move(nodes), std::move(names));
    tree.finish();
    if (tree.verify() != std::nullopt) __builtin_trap();
    for (int32_t i = 0; i < tree.count(); ++i)
        (void)tree.path(NodeID{i});
    tree.writeCSV(FileTree::root(), "/dev/null");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    uint32_t count = 0;
    std::memcpy(&count, data, sizeof count);
    count %= maxCount + 1;
    const std::span<const uint8_t> buffer(data + 4, size - 4);

    Listing listing;
    HardLinkSet hardLinks;
    const bool complete = BulkEntryParser::parse(buffer, count, listing, hardLinks);
    checkListing(listing);
    if (complete) commitAndExport(listing);
    return 0;
}
