#include "task_launcher.h"

#include "model/app_trace.h"
#include "scankit/base/cancellation.h"

#include <exception>

namespace hollowmere {

namespace {

QCoro::Task<> guarded(QCoro::Task<> task, const char* what) {
    try {
        co_await task;
    } catch (const CancellationError&) {
        // A cancelled task changes nothing, by design.
    } catch (const std::exception& error) {
        qCWarning(appTrace).noquote() << what << "failed:" << error.what();
    } catch (...) {
        qCWarning(appTrace).noquote() << what << "failed";
    }
}

} // namespace

void launchTask(QCoro::Task<> task, const char* what) {
    // QCoro tasks start at once and keep their frame until they end, awaited or not.
    guarded(std::move(task), what);
}

} // namespace hollowmere
