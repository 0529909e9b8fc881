#pragma once

#include "scankit/scan/disk_scanner.h"
#include "scankit/scan/scan_outcome.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <stop_token>

namespace hollowmere {

// Runs the scanner on the thread pool and yields how it ended; a stop request meanwhile cancels
// it. The outcome is shared, so the tree is never copied on its way to the main thread.
QCoro::Task<std::shared_ptr<ScanOutcome>> scanOnWorker(std::shared_ptr<DiskScanner> scanner, std::stop_token stop);

} // namespace hollowmere
