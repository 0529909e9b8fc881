// Opening a scan export as a report: AppModel::openScan and what it needs.
#include "model/app_model.h"
#include "model/app_trace.h"
#include "model/report_model.h"
#include "model/task_launcher.h"
#include "scankit/base/cancellation.h"
#include "scankit/base/utf8.h"
#include "scankit/exchange/scan_export.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <atomic>
#include <memory>

namespace hollowmere {

namespace {

// What the reading thread hands back: the opened export, or the exception it raised, to be
// rethrown on the main thread.
struct OpenOutcome {
    std::optional<ScanExport::Opened> opened;
    std::exception_ptr error;
};

// The timer reads the shared progress value at this interval; the reading thread only stores it.
constexpr int progressMilliseconds = 120;

// Text from bytes that were written on another computer: shown, never used as a path.
QString shown(std::string_view bytes) {
    // Bytes that are not valid UTF-8 are repaired so they can be shown.
    return QString::fromStdString(repairUtf8(bytes));
}

} // namespace

// A local regular file with a json suffix in any case, for example scan.JSON.
bool AppModel::isScanFile(const QUrl& url) {
    if (!url.isLocalFile()) return false;
    const QFileInfo info(url.toLocalFile());
    return info.isFile() && info.suffix().compare(QStringLiteral("json"), Qt::CaseInsensitive) == 0;
}

void AppModel::openScan(const QString& file) {
    // Nothing opens before the terms are accepted. While openingStop_ is set an open is running,
    // so a second call does nothing.
    if (!termsAccepted_ || openingStop_) return;
    openingStop_.emplace();
    setOpeningProgress(0);
    launchTask(runOpenScan(file, openingStop_->get_token()), "open scan");
}

void AppModel::cancelOpeningScan() {
    if (openingStop_) openingStop_->request_stop();
}

// An equal value emits nothing; -1 is set once opening ends.
void AppModel::setOpeningProgress(double progress) {
    if (progress == openingProgress_) return;
    openingProgress_ = progress;
    Q_EMIT openingProgressChanged();
}

QCoro::Task<> AppModel::runOpenScan(QString file, std::stop_token stop) {
    QPointer<AppModel> self(this);
    auto done = std::make_shared<std::atomic<double>>(0.0);
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [this, done] { setOpeningProgress(done->load()); });
    poll->start(progressMilliseconds);

    const std::string path = QFile::encodeName(file).toStdString();
    QFuture<std::shared_ptr<OpenOutcome>> reading = QtConcurrent::run([path, done, stop] {
        auto outcome = std::make_shared<OpenOutcome>();
        try {
            outcome->opened.emplace(ScanExport::readFile(path, [&done, &stop](uint64_t read, uint64_t total) {
                // Progress is read over total, e.g. 30 of 120 gives 0.25; a zero total gives 0.
                // Returning false once a stop is requested ends the read.
                done->store(total ? double(read) / double(total) : 0.0);
                return !stop.stop_requested();
            }));
        } catch (...) {
            // Any exception is kept in the outcome so it can be rethrown on the main thread.
            outcome->error = std::current_exception();
        }
        return outcome;
    });
    const std::shared_ptr<OpenOutcome> outcome = co_await reading;
    if (!self) co_return;
    poll->deleteLater();
    // Clearing openingStop_ lets the next openScan start; this happens before the result is
    // checked, so it also happens on failure or cancel.
    openingStop_.reset();
    setOpeningProgress(-1);
    // A cancelled open ends quietly, even when reading had already finished.
    if (stop.stop_requested()) co_return;
    if (outcome->error) {
        QString reason;
        try {
            std::rethrow_exception(outcome->error);
        } catch (const CancellationError&) {
            co_return;
        } catch (const std::exception& e) {
            reason = QString::fromStdString(e.what());
        }
        Q_EMIT openScanFailed(tr("Hollowmere couldn't open “%1”: %2.").arg(QFileInfo(file).fileName(), reason));
        co_return;
    }

    FileTree& tree = outcome->opened->tree;
    const QString rootPath = QString::fromStdString(tree.rootPath());
    // The target comes from the root path stored in the export. The report gets no volume and no
    // helper, and it is not marked as scanned by an administrator.
    const ScanTarget target{QUrl::fromLocalFile(rootPath), shown(tree.nameBytes(FileTree::root())), std::nullopt};
    auto* report = new ReportModel(std::move(tree), target, std::nullopt, nullptr, false, *settings_, this);
    // setImported is called before showReport, since the imported state must be set before the
    // report is shown.
    report->setImported(ReportModel::Imported{file, std::move(outcome->opened->origin)});
    qCDebug(appTrace).noquote() << "scan opened:" << file;
    showReport(report);
}

QString ReportModel::importedReason() {
    return tr("This scan was opened from a file: its items are not on this computer, so Hollowmere can't move, "
              "rescan or show them here.");
}

QString ReportModel::importedSummary() const {
    // Empty for a scan that was not opened from a file.
    if (!imported_) return {};
    const ScanExport::Origin& origin = imported_->origin;
    const QString program =
        shown(origin.program) + (origin.version.empty() ? QString() : QStringLiteral(" ") + shown(origin.version));
    QString text;
    if (origin.date) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(origin.date->time_since_epoch());
        const QString date = QLocale().toString(QDateTime::fromSecsSinceEpoch(seconds.count()), QLocale::ShortFormat);
        // Without a program name, the text drops "by"; without a date, it drops "on".
        text = program.isEmpty() ? tr("Scanned on %1").arg(date) : tr("Scanned by %1 on %2").arg(program, date);
    } else {
        text = program.isEmpty() ? tr("Opened from a file") : tr("Scanned by %1").arg(program);
    }
    // The description, the scanned root path and the export's file name, joined by middle dots.
    return tr("%1 · %2 · %3")
        .arg(text, QString::fromStdString(storage_.rootPath()), QFileInfo(imported_->file).fileName());
}

} // namespace hollowmere
