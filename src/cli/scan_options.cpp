/*
 * Parses hollowmere-scan's command-line words into ScanOptions and holds the usage text printed
 * for --help. parseOptions walks the arguments once and consumes the next word for each option
 * that takes a value. Afterwards it checks the combinations that need each other and fills in the
 * default folder. Any failure sets error to a one-line message and returns nullopt; main prints
 * that message with a usage hint and exits with status 2.
 */
#include "scan_options.h"

#include "scankit/tree/item_category.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace hollowmere::cli {

const char* const usageText = "Usage: hollowmere-scan [OPTIONS] [FOLDER]\n"
                              "Scans FOLDER (default: your home folder) and reports the space it takes on disk:\n"
                              "allocated bytes, hard-linked files counted once, links never followed.\n"
                              "\n"
                              "Options:\n"
                              "  --json         print one JSON object instead of the report\n"
                              "  --total        print only the allocated total in bytes\n"
                              "  --top N        list the N largest files (default 20; 0 lists none)\n"
                              "  --kind KIND    list the largest files of one kind: video, archive, diskImage,\n"
                              "                 installer or app\n"
                              "  --workers N    read with N threads (default: chosen for the disk)\n"
                              "  --csv FILE     also export every item as CSV (path, kind, allocated bytes, items)\n"
                              "  --export FILE  also write the scan as a JSON export that ncdu -f and gdu -f open,\n"
                              "                 and Hollowmere's Open Scan; - writes it to standard output\n"
                              "  --from FILE    report on such an export instead of scanning a folder\n"
                              "  --map FILE     also draw the folder's sunburst map into FILE, a PNG picture\n"
                              "  --size N       the map's side in pixels, 64 to 4096 (default 800)\n"
                              "  --dark         draw the map in the dark appearance\n"
                              "  --stall-timeout SECONDS\n"
                              "                 leave out a folder whose file system has not answered for\n"
                              "                 SECONDS (default 30)\n"
                              "  -h, --help     show this help\n"
                              "\n"
                              "Progress goes to standard error when it is a terminal; Ctrl+C cancels the scan.\n"
                              "Exit status: 0 on success, 1 when the folder cannot be read, 2 on a usage error,\n"
                              "130 when cancelled.\n";

std::optional<ScanOptions> parseOptions(const std::vector<std::string>& arguments, std::string& error) {
    ScanOptions options;
    // After "--", every word counts as an operand, so a folder whose name starts with "-" can
    // still be given.
    bool onlyOperands = false;
    bool sizeGiven = false;
    // A repeated option simply overwrites its earlier value. For example, "--top 5 --top 9" leaves
    // 9.
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (!onlyOperands && a == "--") {
            onlyOperands = true;
        } else if (!onlyOperands && (a == "-h" || a == "--help")) {
            // Parsing continues after --help, so a later bad option still fails instead of showing
            // help.
            options.help = true;
        } else if (!onlyOperands && a == "--json") {
            options.json = true;
        } else if (!onlyOperands && a == "--total") {
            options.totalOnly = true;
        } else if (!onlyOperands && a == "--dark") {
            options.mapDark = true;
        } else if (!onlyOperands && a == "--csv") {
            // Only a missing or empty next word is rejected. "--csv --json" takes "--json" as the
            // file name.
            if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
                error = "--csv needs a file name";
                return std::nullopt;
            }
            options.csvFile = arguments[++i];
        } else if (!onlyOperands && (a == "--export" || a == "--from")) {
            if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
                error = a + " needs a file name";
                return std::nullopt;
            }
            (a == "--export" ? options.exportFile : options.fromFile) = arguments[++i];
        } else if (!onlyOperands && a == "--map") {
            if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
                error = "--map needs a file name";
                return std::nullopt;
            }
            options.mapFile = arguments[++i];
        } else if (!onlyOperands && a == "--size") {
            // A missing value becomes an empty string, which fails the check below, and the
            // message then leaves out the "not" part. For "12abc", from_chars stops at 'a', so the
            // end check rejects it.
            const std::string value = i + 1 < arguments.size() ? arguments[++i] : std::string();
            int number = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
            if (value.empty() || ec != std::errc() || end != value.data() + value.size() || number < minMapSize ||
                number > maxMapSize) {
                error = "--size needs a number from " + std::to_string(minMapSize) + " to " +
                        std::to_string(maxMapSize) + (value.empty() ? "" : ", not \"" + value + "\"");
                return std::nullopt;
            }
            options.mapSize = number;
            sizeGiven = true;
        } else if (!onlyOperands && (a == "--workers" || a == "--top")) {
            // An empty value is not caught here. from_chars then fails on it, and the message
            // quotes "".
            if (i + 1 == arguments.size()) {
                error = a + " needs a number";
                return std::nullopt;
            }
            const std::string& value = arguments[++i];
            int number = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
            // Workers need at least 1, while --top accepts 0, which lists no files.
            const int least = a == "--workers" ? 1 : 0;
            if (ec != std::errc() || end != value.data() + value.size() || number < least) {
                error = a + " needs a " + (least ? "positive" : "non-negative") + " number, not \"" + value + "\"";
                return std::nullopt;
            }
            (a == "--workers" ? options.workers : options.top) = number;
            // This records an explicit --top, even --top 0. main uses it to keep the largest-files
            // list in the JSON report.
            options.topGiven = options.topGiven || a == "--top";
        } else if (!onlyOperands && a == "--stall-timeout") {
            const std::string value = i + 1 < arguments.size() ? arguments[++i] : std::string();
            double seconds = 0;
            // The test !(seconds > 0) also rejects NaN, and the 86400 cap rejects infinity, both
            // of which from_chars can parse.
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
            if (value.empty() || ec != std::errc() || end != value.data() + value.size() || !(seconds > 0) ||
                seconds > 86400) {
                error = "--stall-timeout needs a number of seconds above 0" +
                        (value.empty() ? std::string() : ", not \"" + value + "\"");
                return std::nullopt;
            }
            // At least a millisecond, so a tiny value does not turn into no timeout at all.
            options.stallTimeout =
                std::max(std::chrono::milliseconds(1), std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000)));
        } else if (!onlyOperands && a == "--kind") {
            // The kind is validated before it is consumed. A missing word and an unknown kind give
            // the same message.
            if (i + 1 == arguments.size() || !itemCategory(arguments[i + 1])) {
                error = "--kind needs one of video, archive, diskImage, installer, app";
                return std::nullopt;
            }
            options.kind = arguments[++i];
        } else if (!onlyOperands && a.size() > 1 && a[0] == '-') {
            error = "unknown option " + a;
            return std::nullopt;
        } else if (options.folder.empty()) {
            options.folder = a;
        } else {
            error = "only one folder can be scanned at a time";
            return std::nullopt;
        }
    }
    // When both --size and --dark lack --map, only --size is named in the message.
    if ((sizeGiven || options.mapDark) && !options.mapFile) {
        error = std::string(sizeGiven ? "--size" : "--dark") + " needs --map";
        return std::nullopt;
    }
    // This must run before the default folder is filled in below, or --from alone would always
    // trip it.
    if (options.fromFile && !options.folder.empty()) {
        error = "--from reads a scan export: no folder is scanned";
        return std::nullopt;
    }
    if (options.folder.empty() && !options.fromFile) {
        const char* home = std::getenv("HOME");
        // If HOME is unset or empty, the scan falls back to the root folder.
        options.folder = home && *home ? home : "/";
    }
    return options;
}

} // namespace hollowmere::cli
