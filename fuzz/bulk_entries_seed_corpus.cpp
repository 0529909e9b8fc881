// Writes a few bulk-attribute listings into a folder, as seeds for bulk_entries_fuzz: four
// bytes of entry count, then the entries packed as a listing packs them.
#include "scankit/scan/bulk_entry_parser.h"
#include "seed_file.h"
#include "support/bulk_entry_encoder.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using namespace hollowmere;
namespace B = hollowmere::BulkEntryParser;

namespace {

using Entry = hollowmere::testing::BulkEntry;

bool write(const std::string& folder, const std::string& name, const std::vector<Entry>& entries) {
    std::vector<uint8_t> bytes;
    hollowmere::testing::putLittleEndian(bytes, static_cast<uint32_t>(entries.size()));
    for (const Entry& entry : entries) {
        const std::vector<uint8_t> encoded = hollowmere::testing::encodeBulkEntry(entry);
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    return writeSeed(folder + "/" + name, bytes);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const std::vector<Entry> kinds = {
        {.name = "report.pdf", .objectType = 1, .fileId = 11, .linkCount = 1, .allocatedSize = 8192},
        {.name = "Project.xcodeproj", .objectType = 2, .fileId = 12, .mountStatus = 0},
        {.name = "Volumes", .objectType = 2, .fileId = 13, .mountStatus = B::mountedHere},
        {.name = "link", .objectType = 5, .fileId = 14, .linkCount = 1, .allocatedSize = 4096},
        {.name = "cloud", .objectType = 1, .fileFlags = 0x40000000, .fileId = 15, .allocatedSize = 0},
        {.name = "fifo", .objectType = 3},
    };
    const std::vector<Entry> linksAndErrors = {
        {.name = "first", .objectType = 1, .fileId = 21, .linkCount = 2, .allocatedSize = 4096},
        {.name = "second", .objectType = 1, .fileId = 21, .linkCount = 2, .allocatedSize = 4096},
        {.name = "failed", .error = 13},
        {.name = std::nullopt, .objectType = 1},
        {.name = "negative", .objectType = 1, .allocatedSize = -512},
        {.name = "caf\xC3\xA9 \xFF,\"", .objectType = 1, .allocatedSize = 512},
    };
    // Names past the stored length (65535 bytes) are left to the unit tests: seeds that large
    // slow every run of the fuzzer down by a factor of forty.
    const std::vector<Entry> packages = {
        {.name = std::string(300, 'n') + ".bundle", .objectType = 2},
        {.name = ".app", .objectType = 2},
        {.name = "Report.verylongextension", .objectType = 2},
        {.name = "Tool.app", .objectType = 1, .allocatedSize = 4096},
        {.name = "Caf\xC3\xA9.APP", .objectType = 2},
    };
    const bool ok = write(folder, "kinds", kinds) && write(folder, "links-and-errors", linksAndErrors) &&
                    write(folder, "packages", packages);
    if (!ok) std::fprintf(stderr, "couldn't write the seeds into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
