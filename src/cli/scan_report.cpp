/*
 * Turns a finished FileTree into a ScanSummary and writes that summary either as an aligned
 * English text report or as a one-line JSON object. summarize does all the reading from the tree:
 * it counts read folders, sorts closed folders into unanswered and restricted ones, keeps at most
 * five paths of each, and fills the largest-files list only when top is positive. textReport and
 * jsonReport only read the summary. Paths are passed through repairUtf8 before they are written,
 * and jsonString escapes them for JSON.
 */
#include "scan_report.h"

#include "corekit/byte_count.h"
#include "scankit/base/utf8.h"
#include "scankit/tree/item_category.h"
#include "scankit/tree/largest_items.h"

#include <cstdio>
#include <system_error>

namespace hollowmere::cli {

namespace {

// How many restricted paths and how many unanswered paths the summary keeps; the counts themselves
// keep going past this limit.
constexpr size_t restrictedShown = 5;

} // namespace

// Makes one pass over every node to count folders and one pass over the restricted folders.
// seconds is copied through as given, not measured here.
ScanSummary summarize(const FileTree& tree, double seconds, int top, std::optional<ItemCategory> kind) {
    using Flags = FileTree::Flags;
    ScanSummary s;
    s.path = tree.rootPath();
    s.totalBytes = tree.size(FileTree::root());
    s.items = tree.itemCount(FileTree::root());
    s.seconds = seconds;
    s.storageBytes = tree.storageBytes();
    // A folder with any of these flags was not listed, so it is not counted as read.
    constexpr auto notRead = Flags::restricted | Flags::mountPoint | Flags::dataless;
    for (int32_t i = 0; i < tree.count(); ++i) {
        const NodeID id{i};
        if (tree.isContainer(id) && !intersects(tree.flags(id), notRead)) ++s.folders;
    }
    // A folder whose closed reason is unanswered goes to the unanswered list; any other folder,
    // including one with no reason at all, counts as restricted.
    for (const NodeID id : tree.restrictedFolders()) {
        const auto reason = tree.closedReason(id);
        if (reason && reason->kind == FileTree::ClosedReason::Kind::unanswered) {
            // The post-increment compares the count from before this folder. With seven unanswered
            // folders, counts 0 to 4 push a path and the total ends at 7.
            if (s.unanswered++ < restrictedShown) s.firstUnanswered.push_back(tree.path(id));
        } else if (s.restricted++ < restrictedShown) {
            s.firstRestricted.push_back(tree.path(id));
            // restrictedReasons stays parallel to firstRestricted. An empty string stands in the
            // slot where no reason is known, and textReport then leaves the reason off that line.
            s.restrictedReasons.push_back(reason ? std::generic_category().message(reason->code) : std::string());
        }
    }
    // With top at zero or below, largestTitle stays empty, and both reports take that empty title
    // to mean the largest-files section is left out.
    if (top > 0) {
        s.largestTitle = kind ? std::string(title(*kind)) : std::string(allKindsTitle);
        const LargestItems largest = tree.largestItems(top);
        // Each id that LargestItems gives for kind is turned into its path and size here.
        for (NodeID id : largest.items(kind))
            s.largest.push_back({tree.path(id), tree.size(id)});
    }
    return s;
}

// Groups digits in threes from the right. For 1234567 the string has length 7; a comma goes before
// indices 1 and 4, where 7 - i is a multiple of 3, giving 1,234,567. 999 gets no comma.
std::string formatCount(uint64_t count) {
    const std::string digits = std::to_string(count);
    std::string out;
    // There is at most one comma per three digits, so this reserve covers the whole result.
    out.reserve(digits.size() + digits.size() / 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// The text is first repaired to valid UTF-8, then escaped byte by byte. Bytes from 0x80 up are
// copied unchanged, and they form valid UTF-8 because of the repair.
std::string jsonString(std::string_view text) {
    const std::string valid = repairUtf8(text);
    std::string out = "\"";
    for (const char c : valid) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

// Writes one labelled line per figure, indented to a shared column, with the listed paths under
// the restricted and unanswered lines and the largest files last.
std::string textReport(const ScanSummary& s) {
    std::string out = repairUtf8(s.path) + "\n";
    char line[160];
    // line holds 160 bytes and snprintf truncates anything longer. A byte-count text plus a fully
    // grouped 64-bit count fits well within that.
    std::snprintf(line, sizeof line, "  Allocated   %s (%s bytes)\n",
                  ByteCount::of(s.totalBytes, ByteUnits::decimal).text().c_str(), formatCount(s.totalBytes).c_str());
    out += line;
    out += "  Items       " + formatCount(s.items) + "\n";
    out += "  Folders     " + formatCount(s.folders) + " read\n";
    out += "  Restricted  " + formatCount(s.restricted) + (s.restricted ? " (could not be read)" : "") + "\n";
    for (size_t i = 0; i < s.firstRestricted.size(); ++i) {
        out += "              " + repairUtf8(s.firstRestricted[i]);
        if (i < s.restrictedReasons.size() && !s.restrictedReasons[i].empty()) out += ": " + s.restrictedReasons[i];
        out += "\n";
    }
    // Only the first five paths are listed. With 12 restricted folders and 5 listed, this prints
    // "and 7 more".
    if (s.restricted > s.firstRestricted.size()) {
        out += "              and " + formatCount(s.restricted - s.firstRestricted.size()) + " more\n";
    }
    // Unanswered folders get a section only when there are some, while the restricted line is
    // always shown, even at zero.
    if (s.unanswered > 0) {
        out += "  Unanswered  " + formatCount(s.unanswered) + " (didn't answer, left out)\n";
        for (const std::string& path : s.firstUnanswered)
            out += "              " + repairUtf8(path) + "\n";
        if (s.unanswered > s.firstUnanswered.size()) {
            out += "              and " + formatCount(s.unanswered - s.firstUnanswered.size()) + " more\n";
        }
    }
    // A zero elapsed time gives a rate of 0 instead of a division by zero. The rate is truncated
    // to a whole number of items.
    const double rate = s.seconds > 0 ? static_cast<double>(s.items) / s.seconds : 0;
    std::snprintf(line, sizeof line, "  Elapsed     %.2f s (%s items per second)\n", s.seconds,
                  formatCount(static_cast<uint64_t>(rate)).c_str());
    out += line;
    if (!s.largestTitle.empty()) {
        out += "\nLargest files (" + s.largestTitle + ")\n";
        // A title with an empty list still prints its heading, followed by "none".
        if (s.largest.empty()) out += "  none\n";
        for (const ScanSummary::Item& item : s.largest) {
            // Sizes are right-aligned in ten columns so that the paths after them line up.
            std::snprintf(line, sizeof line, "  %10s  ", ByteCount::of(item.bytes, ByteUnits::decimal).text().c_str());
            out += line + repairUtf8(item.path) + "\n";
        }
    }
    return out;
}

// Builds the object by hand on a single line that ends in a newline. The largest key is present
// only when largestTitle is set, and the title itself is not written.
std::string jsonReport(const ScanSummary& s) {
    std::string out = "{";
    out += "\"path\":" + jsonString(s.path);
    out += ",\"total_bytes\":" + std::to_string(s.totalBytes);
    out += ",\"items\":" + std::to_string(s.items);
    out += ",\"folders\":" + std::to_string(s.folders);
    out += ",\"restricted\":" + std::to_string(s.restricted);
    out += ",\"restricted_paths\":[";
    for (size_t i = 0; i < s.firstRestricted.size(); ++i) {
        if (i) out += ',';
        out += jsonString(s.firstRestricted[i]);
    }
    out += "],\"unanswered\":" + std::to_string(s.unanswered);
    out += ",\"unanswered_paths\":[";
    for (size_t i = 0; i < s.firstUnanswered.size(); ++i) {
        if (i) out += ',';
        out += jsonString(s.firstUnanswered[i]);
    }
    char seconds[32];
    // Seconds are written with six fixed decimals. The counts are plain integers, without the
    // grouping commas of the text report.
    std::snprintf(seconds, sizeof seconds, "%.6f", s.seconds);
    out += "],\"seconds\":";
    out += seconds;
    out += ",\"storage_bytes\":" + std::to_string(s.storageBytes);
    if (!s.largestTitle.empty()) {
        out += ",\"largest\":[";
        for (size_t i = 0; i < s.largest.size(); ++i) {
            if (i) out += ',';
            out += "{\"path\":";
            out += jsonString(s.largest[i].path);
            out += ",\"bytes\":";
            out += std::to_string(s.largest[i].bytes);
            out += '}';
        }
        out += "]";
    }
    return out + "}\n";
}

} // namespace hollowmere::cli
