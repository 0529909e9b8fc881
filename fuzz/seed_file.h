#pragma once

#include <cstdint>
#include <fstream>
#include <span>
#include <string>

// Writes one seed of a fuzz corpus, replacing the file; false when it could not be written.
inline bool writeSeed(const std::string& path, std::span<const uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
