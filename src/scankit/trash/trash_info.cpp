/*
 * Produces the text of a Trash info record: the path is percent-encoded byte by byte and the
 * deletion time is formatted as local time.
 */
#include "scankit/trash/trash_info.h"

#include <array>

namespace hollowmere::TrashInfo {

std::string encodePath(std::string_view path) {
    constexpr std::string_view hex = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(path.size());
    for (const char c : path) {
        // Reading the byte as unsigned keeps bytes above 0x7F from going negative, so both hex
        // indexes stay in 0..15.
        const auto byte = static_cast<unsigned char>(c);
        const bool keep = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                          (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~' ||
                          byte == '/';
        if (keep) {
            encoded += c;
        } else {
            encoded += '%';
            // High nibble first: a space (0x20) becomes "%20".
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0x0F];
        }
    }
    return encoded;
}

std::string contents(std::string_view path, std::time_t deletionDate) {
    struct tm local {};
    std::array<char, 32> date{};
    if (!::localtime_r(&deletionDate, &local) ||
        std::strftime(date.data(), date.size(), "%Y-%m-%dT%H:%M:%S", &local) == 0) {
        // If conversion or formatting fails, the zeroed buffer leaves DeletionDate= with no value
        // rather than half-written text.
        date = {};
    }
    return "[Trash Info]\nPath=" + encodePath(path) + "\nDeletionDate=" + date.data() + "\n";
}

} // namespace hollowmere::TrashInfo
