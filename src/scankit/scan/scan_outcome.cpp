#include "scankit/scan/scan_outcome.h"

#include "scankit/base/cancellation.h"

#include <exception>

namespace hollowmere {

ScanOutcome ScanOutcome::of(DiskScanner& scanner) {
    ScanOutcome outcome;
    try {
        outcome.tree.emplace(scanner.scan());
        outcome.kind = Kind::finished;
    } catch (const CancellationError&) {
        outcome.kind = Kind::cancelled;
    } catch (const DiskScanner::Failure& failure) {
        outcome.kind = Kind::unreadable;
        outcome.unreadable = failure;
    } catch (const std::exception& other) {
        outcome.message = other.what();
    } catch (...) {
        // An error that is not a std::exception has no words: the outcome says it failed.
    }
    return outcome;
}

} // namespace hollowmere
