/*
 * Formats error numbers into the failure texts the helper sends, and recovers the operation and
 * number from a text that system() produced.
 */
#include "failure_words.h"

#include <charconv>
#include <cstring>

namespace hollowmere::FailureWords {

std::string errorText(int32_t code) {
    // strerrordesc_np is strerror's text without its shared buffer (safe on any thread).
    if (const char* text = ::strerrordesc_np(code)) return text;
    return "Unknown error " + std::to_string(code);
}

std::string unreadable(int32_t code) {
    return "errno " + std::to_string(code) + ": " + errorText(code);
}

std::string system(std::string_view operation, int32_t code) {
    return std::string(operation) + ": errno " + std::to_string(code) + " (" + errorText(code) + ")";
}

std::optional<SystemFailure> parseSystem(std::string_view word) {
    constexpr std::string_view marker = ": errno ";
    const size_t at = word.rfind(marker);
    // rfind takes the last marker, so an operation that itself contains ": errno " still splits;
    // an empty operation is refused.
    if (at == std::string_view::npos || at == 0 || !word.ends_with(")")) return std::nullopt;
    const std::string_view rest = word.substr(at + marker.size());
    int32_t code = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), code);
    // The digits must be followed by " (", so "rename: errno 13 (Permission denied)" yields rename
    // and 13.
    if (error != std::errc() || end == rest.data() || std::string_view(end, 2) != " (") return std::nullopt;
    return SystemFailure{std::string(word.substr(0, at)), code};
}

} // namespace hollowmere::FailureWords
