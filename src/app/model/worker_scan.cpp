/*
 * Runs one scan on the Qt thread pool and awaits it without blocking the main thread, passing a
 * stop request on to the scanner's cancel.
 */
#include "worker_scan.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace hollowmere {

QCoro::Task<std::shared_ptr<ScanOutcome>> scanOnWorker(std::shared_ptr<DiskScanner> scanner, std::stop_token stop) {
    // The callback is removed when this coroutine ends; its copy of the pointer keeps the scanner
    // alive.
    std::stop_callback cancel(stop, [scanner] { scanner->cancel(); });
    QFuture<std::shared_ptr<ScanOutcome>> scanning =
        QtConcurrent::run([scanner] { return std::make_shared<ScanOutcome>(ScanOutcome::of(*scanner)); });
    co_return co_await scanning;
}

} // namespace hollowmere
