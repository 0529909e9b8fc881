// Writes a few bulk-attribute listings into a folder, as seeds for bulk_entries_fuzz: four
// bytes of entry count, then the entries packed as a listing packs them.
#include "scankit/scan/bulk_entry_parser.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using namespace hollowmere;
namespace B = hollowmere::BulkEntryParser;

namespace {

struct Entry {
    std::optional<std::string> name = "entry";
    std::optional<uint32_t> error;
    std::optional<uint32_t> objectType;
    std::optional<uint32_t> fileFlags;
    std::optional<uint64_t> fileId;
    std::optional<uint32_t> mountStatus;
    std::optional<uint32_t> linkCount;
    std::optional<int64_t> allocatedSize;
};

template <typename T> void put(std::vector<uint8_t>& out, T value) {
    for (size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
}

template <typename T> void putAt(std::vector<uint8_t>& out, size_t at, T value) {
    for (size_t i = 0; i < sizeof(T); ++i)
        out[at + i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}

void append(std::vector<uint8_t>& out, const Entry& e) {
    uint32_t common = B::returnedAttributesBit, directory = 0, file = 0;
    if (e.name) common |= B::nameBit;
    if (e.error) common |= B::errorBit;
    if (e.objectType) common |= B::objectTypeBit;
    if (e.fileFlags) common |= B::fileFlagsBit;
    if (e.fileId) common |= B::fileIdBit;
    if (e.mountStatus) directory |= B::mountStatusBit;
    if (e.linkCount) file |= B::linkCountBit;
    if (e.allocatedSize) file |= B::allocatedSizeBit;

    const size_t start = out.size();
    put<uint32_t>(out, 0);
    for (uint32_t mask : {common, 0u, directory, file, 0u})
        put(out, mask);
    if (e.error) put(out, *e.error);
    const size_t nameRef = out.size();
    put<int32_t>(out, 0);
    put<uint32_t>(out, e.name ? static_cast<uint32_t>(e.name->size() + 1) : 0);
    if (e.objectType) put(out, *e.objectType);
    if (e.fileFlags) put(out, *e.fileFlags);
    if (e.fileId) put(out, *e.fileId);
    if (e.mountStatus) put(out, *e.mountStatus);
    if (e.linkCount) put(out, *e.linkCount);
    if (e.allocatedSize) put(out, *e.allocatedSize);
    putAt(out, nameRef, static_cast<int32_t>(out.size() - nameRef));
    if (e.name) out.insert(out.end(), e.name->begin(), e.name->end());
    out.push_back(0);
    while ((out.size() - start) % 8 != 0)
        out.push_back(0);
    putAt(out, start, static_cast<uint32_t>(out.size() - start));
}

bool write(const std::string& folder, const std::string& name, const std::vector<Entry>& entries) {
    std::vector<uint8_t> bytes;
    put(bytes, static_cast<uint32_t>(entries.size()));
    for (const Entry& entry : entries)
        append(bytes, entry);
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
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
