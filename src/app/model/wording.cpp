/*
 * Rewrites text worded for macOS into Linux wording. It scans the text left to right and, at each
 * position, copies in the first listed phrase that matches there, capitalising it when it begins a
 * sentence.
 */
#include "wording.h"

#include <array>
#include <utility>

namespace hollowmere {

namespace {

// Longer phrases first: each place in the text is replaced once, by the first phrase that
// matches there.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> replacements = {{
    {"Show in Finder", "Show in File Manager"},
    {"Same as macOS", "Same as the system"},
    {"with Touch ID or your password", "with your password"},
    {"this Mac", "this computer"},
    {"Finder", "the file manager"},
    {"macOS", "the system"},
}};

bool startsSentence(const std::string& written) {
    // Empty output is a sentence start, so a replacement at the very beginning is capitalised.
    if (written.empty()) return true;
    const size_t end = written.find_last_not_of(' ');
    // Output that is all spaces, or whose last character is not a space, does not start a
    // sentence: "Done. " then Finder gives "The file manager", but "Done." then Finder stays
    // lowercase.
    if (end == std::string::npos || end + 1 == written.size()) return false;
    const char last = written[end];
    return last == '.' || last == '!' || last == '?';
}

} // namespace

std::string Wording::forLinux(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    size_t at = 0;
    while (at < text.size()) {
        bool replaced = false;
        for (const auto& [mac, here] : replacements) {
            if (text.substr(at, mac.size()) != mac) continue;
            const bool capital = startsSentence(out);
            out += here;
            if (capital) {
                // The replacement's first character sits here.size() back from the end; only ASCII
                // a–z is raised, so "the system" becomes "The system".
                char& first = out[out.size() - here.size()];
                if (first >= 'a' && first <= 'z') first = static_cast<char>(first - 'a' + 'A');
            }
            at += mac.size();
            replaced = true;
            break;
        }
        // A position with no match is copied one character at a time.
        if (!replaced) out += text[at++];
    }
    return out;
}

} // namespace hollowmere
