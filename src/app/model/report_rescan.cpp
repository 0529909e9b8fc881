// Rescans of the focused folder: the app's scanner, the helper for a result read as
// administrator, and the edits that bring the result into the tree.
#include "report_model.h"

#include "helperlink/failure_words.h"
#include "model/closed_folders.h"
#include "model/display_text.h"
#include "model/local_path.h"
#include "model/pause.h"
#include "model/worker_scan.h"
#include "scankit/base/cancellation.h"
#include "scankit/scan/disk_scanner.h"

#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <exception>
#include <memory>

namespace hollowmere {

namespace {

// A task that ends at once, handed to changes_.run when the report is gone or there is nothing
// more to do.
QCoro::Task<> nothing() {
    co_return;
}

// The notice for a folder the scanner could not open: its name as shown, then the sentence for its
// error code.
QString unreadableText(const DiskScanner::Failure& failure) {
    const QString name = DisplayText::name(LocalPath::fileName(failure.path()));
    return ReportModel::tr("Hollowmere couldn't read “%1”: %2.")
        .arg(name, QString::fromStdString(FailureWords::errorText(failure.code())));
}

} // namespace

// Only one rescan runs at a time, so a second call hands back the running one. None starts while
// file work is pending or for an imported scan, and the caller gets null then.
Rescan* ReportModel::rescan() {
    if (rescanTask_) return rescanTask_;
    if (pendingFileWork_ >= 1 || imported_) return nullptr;
    setIsRescanning(true);
    rescanTask_ = new Rescan(this);
    // Not awaited: the task runs on its own, and runRescan clears rescanTask_ and deletes the
    // Rescan when it ends.
    QCoro::Task<> running = runRescan(rescanTask_);
    return rescanTask_;
}

// Resets undo, scans the focus on a worker, lets the helper read what the app could not, then
// brings the result in through changes_. After each await, self is checked again, since the report
// may have been deleted while it waited.
QCoro::Task<> ReportModel::runRescan(QPointer<Rescan> task) {
    QPointer<ReportModel> self(this);
    const std::stop_token stop = task->token();
    // Start from the event loop: a scan that is over at once must still end after rescan()
    // has handed its task out.
    QCoro::Task<> start = pause(std::chrono::milliseconds(0), {});
    co_await start;
    if (!self || !task) co_return;
    try {
        // The undo reset goes through changes_ so it takes its turn with the other edits of the
        // tree.
        QCoro::Task<> reset = changes_.run([self]() -> QCoro::Task<> {
            if (self) self->resetUndo();
            return nothing();
        });
        co_await reset;
        if (!self) co_return;

        // The focus is read once, after the reset; the result goes to this folder even if the user
        // moves elsewhere during the scan.
        const NodeID folder = focus_;
        // Only a report scanned as administrator uses the helper; otherwise closed folders stay
        // closed and a refusal becomes a notice.
        QPointer<HelperClient> helper = scannedAsAdministrator_ ? helper_ : nullptr;
        const std::string path = storage_.pathBytes(folder);
        const std::string name = folder == FileTree::root() ? target_.name.toStdString() : storage_.name(folder);
        auto scanner = std::make_shared<DiskScanner>(
            path, name, DiskScanner::Options{.workers = QThread::idealThreadCount(), .resolvesLinks = true});
        QCoro::Task<std::shared_ptr<ScanOutcome>> scanning = scanOnWorker(scanner, stop);
        const std::shared_ptr<ScanOutcome> outcome = co_await scanning;
        if (!self) co_return;

        std::shared_ptr<FileTree> fresh;
        bool readByHelper = false;
        if (outcome->tree) {
            fresh = std::make_shared<FileTree>(std::move(*outcome->tree));
            if (helper) {
                QCoro::Task<> reading = readClosedFolders(*fresh, *helper, {}, stop);
                co_await reading;
                if (!self) co_return;
            }
        } else if (const std::optional<DiskScanner::Failure>& failure = outcome->unreadable) {
            // ENOTDIR or ENOENT mean the path is gone or no longer a folder, so asking the helper
            // would not help.
            const bool vanished = failure->code() == ENOTDIR || failure->code() == ENOENT;
            if (!vanished && helper) {
                // The app may not read it; the helper may.
                QCoro::Task<FileTree> scanning = helper->scan(path, stop);
                FileTree read = co_await scanning;
                if (!self) co_return;
                fresh = std::make_shared<FileTree>(std::move(read));
                readByHelper = true;
            } else if (vanished && folder != FileTree::root() && !stop.stop_requested()) {
                QCoro::Task<> refreshing = refreshSpace();
                co_await refreshing;
                if (!self) co_return;
                QCoro::Task<> forgetting =
                    changes_.run([self, folder] { return self ? self->forgetFolder(folder) : nothing(); });
                co_await forgetting;
                if (!self) co_return;
                setNotice(
                    Notice{Notice::Failed{tr("“%1” is no longer there: it was moved or deleted outside Hollowmere.")
                                              .arg(DisplayText::name(name))}});
            } else if (!stop.stop_requested()) {
                setNotice(Notice{Notice::Failed{unreadableText(*failure)}});
            }
        } else if (outcome->message && !stop.stop_requested()) {
            setNotice(Notice{Notice::Failed{QString::fromStdString(*outcome->message)}});
        }
        // The volume is read again before the tree changes. A cancel that arrives during that
        // refresh still stops the apply.
        if (fresh && !stop.stop_requested()) {
            QCoro::Task<> refreshing = refreshSpace();
            co_await refreshing;
            if (!self) co_return;
            if (!stop.stop_requested()) {
                QCoro::Task<> applying = changes_.run([self, folder, fresh, readByHelper] {
                    return self ? self->applyRescan(folder, std::move(*fresh), readByHelper) : nothing();
                });
                co_await applying;
            }
        }
    } catch (const CancellationError&) {
        // Cancelled: silently nothing.
    } catch (const HelperClient::Failure& failure) {
        // Helper failures and other errors become the notice, but a cancelled rescan shows
        // nothing.
        if (self && !stop.stop_requested()) self->setNotice(Notice{Notice::Failed{failure.description()}});
    } catch (const std::exception& error) {
        if (self && !stop.stop_requested()) self->setNotice(Notice{Notice::Failed{QString::fromUtf8(error.what())}});
    }
    if (!self) co_return;
    setIsRescanning(false);
    rescanTask_ = nullptr;
    if (task) {
        // finished is emitted before deleteLater, so listeners can still read the Rescan; task is
        // checked because it may already be gone.
        Q_EMIT task->finished();
        task->deleteLater();
    }
}

// Does nothing when the folder is out of range or no longer live, as the tree may have changed
// during the scan. For a subfolder, the contents are swapped in place, the tray keeps only live
// items, and ledger entries under the folder's path are dropped; trashedChanged fires only when
// their count changed.
QCoro::Task<> ReportModel::applyRescan(NodeID folder, FileTree tree, bool readByHelper) {
    if (folder.index < 0 || folder.index >= storage_.count() || !storage_.isLive(folder)) co_return;
    if (folder != FileTree::root()) {
        storage_.replaceContents(folder, tree, readByHelper);
        keepLiveCleanup();
        const auto entries = trashed_.count();
        trashed_.forget(storage_.pathBytes(folder));
        if (trashed_.count() != entries) Q_EMIT trashedChanged();
    } else {
        // A new tree: every NodeID held outside refers to the old one from now on.
        storage_ = std::move(tree);
        if (readByHelper) storage_.markRootReadAsAdministrator();
        // Focus, history, tray, selection and the Trash ledger all held NodeIDs of the old tree,
        // so each is reset.
        setFocus(FileTree::root());
        setBackStack({});
        setForwardStack({});
        setCleanup({});
        setSelection({});
        setShowsSmallItems(false);
        trashed_.removeAll();
        Q_EMIT trashedChanged();
        if (!trashOwners_.empty()) {
            trashOwners_.clear();
            Q_EMIT trashOwnersChanged();
        }
        // A new generation makes dropCleanupItems ignore drags that still carry the old one.
        treeGeneration_ = nextGeneration();
        Q_EMIT treeGenerationChanged();
    }
    // Both branches end here, which bumps the revision and lays the map out again.
    treeDidChange();
}

// Removes a folder that vanished from disk, with the same range and liveness check as applyRescan.
QCoro::Task<> ReportModel::forgetFolder(NodeID folder) {
    if (folder.index < 0 || folder.index >= storage_.count() || !storage_.isLive(folder)) co_return;
    storage_.remove(folder);
    keepLiveCleanup();
    treeDidChange();
}

} // namespace hollowmere
