#pragma once

#include "scankit/scan/bulk_entry_parser.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hollowmere::testing {

// One entry of a bulk-attribute listing; absent attributes are not returned.
struct BulkEntry {
    std::optional<std::string> name = "entry";
    std::optional<uint32_t> error = std::nullopt;
    std::optional<uint32_t> objectType = std::nullopt;
    std::optional<uint32_t> fileFlags = std::nullopt;
    std::optional<uint64_t> fileId = std::nullopt;
    std::optional<uint32_t> mountStatus = std::nullopt;
    std::optional<uint32_t> linkCount = std::nullopt;
    std::optional<int64_t> allocatedSize = std::nullopt;
};

template <typename T> void putLittleEndian(std::vector<uint8_t>& out, T value) {
    for (size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
}

// Encodes one entry the way a bulk listing packs it: the length, five returned-attribute
// masks, then only the attributes present, with the name bytes after the fixed part and the
// whole padded to eight bytes. Used by the parser's tests and the fuzzer's seeds.
inline std::vector<uint8_t> encodeBulkEntry(const BulkEntry& e) {
    namespace B = BulkEntryParser;
    uint32_t common = B::returnedAttributesBit, directory = 0, file = 0;
    if (e.name) common |= B::nameBit;
    if (e.error) common |= B::errorBit;
    if (e.objectType) common |= B::objectTypeBit;
    if (e.fileFlags) common |= B::fileFlagsBit;
    if (e.fileId) common |= B::fileIdBit;
    if (e.mountStatus) directory |= B::mountStatusBit;
    if (e.linkCount) file |= B::linkCountBit;
    if (e.allocatedSize) file |= B::allocatedSizeBit;

    std::vector<uint8_t> out(4, 0);
    for (uint32_t mask : {common, 0u, directory, file, 0u})
        putLittleEndian(out, mask);
    if (e.error) putLittleEndian(out, *e.error);
    const size_t nameRef = out.size();
    putLittleEndian<int32_t>(out, 0);
    putLittleEndian<uint32_t>(out, e.name ? static_cast<uint32_t>(e.name->size() + 1) : 0);
    if (e.objectType) putLittleEndian(out, *e.objectType);
    if (e.fileFlags) putLittleEndian(out, *e.fileFlags);
    if (e.fileId) putLittleEndian(out, *e.fileId);
    if (e.mountStatus) putLittleEndian(out, *e.mountStatus);
    if (e.linkCount) putLittleEndian(out, *e.linkCount);
    if (e.allocatedSize) putLittleEndian(out, *e.allocatedSize);
    const auto offset = static_cast<int32_t>(out.size() - nameRef);
    for (size_t i = 0; i < 4; ++i)
        out[nameRef + i] = static_cast<uint8_t>(static_cast<uint32_t>(offset) >> (8 * i));
    if (e.name) {
        out.insert(out.end(), e.name->begin(), e.name->end());
        out.push_back(0);
    }
    while (out.size() % 8)
        out.push_back(0);
    const auto length = static_cast<uint32_t>(out.size());
    for (size_t i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(length >> (8 * i));
    return out;
}

} // namespace hollowmere::testing
