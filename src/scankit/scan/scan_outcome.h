#pragma once

#include "scankit/scan/disk_scanner.h"
#include "scankit/tree/file_tree.h"

#include <optional>
#include <string>

namespace hollowmere {

// How a scan ended, told apart once where it ran: whoever words a failure reads its kind here
// instead of throwing the error again to catch it by type.
struct ScanOutcome {
    enum class Kind {
        finished,   // tree holds the scan
        cancelled,  // cancel() ended it
        unreadable, // the root could not be opened: unreadable says which and why
        failed,     // anything else: message holds the error's words, when it had any
    };

    Kind kind = Kind::failed;
    std::optional<FileTree> tree;
    std::optional<DiskScanner::Failure> unreadable;
    std::optional<std::string> message;

    // Runs the scan (it blocks until the scan ends), catching what it throws.
    static ScanOutcome of(DiskScanner& scanner);
};

} // namespace hollowmere
