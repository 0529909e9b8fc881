// The report's cleanup tray, its moves to the Trash and back, undo and freed-space accounting.
#include "report_model.h"

#include "failure_sentence.h"
#include "helperlink/failure_words.h"
#include "model/task_launcher.h"
#include "scankit/base/saturating.h"
#include "scankit/trash/trash.h"
#include "scankit/trash/vital_folders.h"

#include <QKeySequence>
#include <QUndoCommand>
#include <QUndoStack>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string_view>

namespace hollowmere {

namespace {

// The Trash's refusals in the words of the helper's same refusals: each sentence is written once.
QString sentenceFor(std::string_view word) {
    return HelperClient::Failure::refused(std::string(word)).description();
}

// Written out without asking the platform theme, which a headless model does not have.
QString undoShortcut() {
    return QKeySequence(QKeyCombination(Qt::CTRL, Qt::Key_Z)).toString(QKeySequence::NativeText);
}

// The user name the system gives for `uid`, "?" when it has none.
QString userName(uint32_t uid) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    // A name that does not fit this buffer makes the lookup fail with ERANGE, which also gives
    // "?", as does a uid with no entry (found stays null).
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QStringLiteral("?");
}

// A task that is already finished, so a deferred piece of work whose report has been destroyed
// still returns a Task and does nothing.
QCoro::Task<> nothing() {
    co_return;
}

} // namespace

// One finished move on the window's undo stack. Pushing it does nothing (the move has happened);
// undoing starts the put-back once, after which the command is dropped: there is no redo.
class ReportModel::MoveCommand : public QUndoCommand {
public:
    MoveCommand(ReportModel* report, std::vector<Landed> landed, int64_t epoch)
        : report_(report)
        , landed_(std::move(landed))
        , epoch_(epoch) {
        setText(ReportModel::tr("Move to Trash"));
    }

    // QUndoStack::push calls redo at once; the files have already moved, so redo must leave them
    // alone.
    void redo() override {}

    void undo() override {
        // Marked obsolete first, so the stack deletes the command after this undo even when the
        // checks below stop it.
        setObsolete(true);
        ReportModel* report = report_;
        // A destroyed report, an epoch raised by resetUndo, or a running rescan leaves the command
        // inert: it is still dropped, and nothing is put back.
        if (!report || report->undoEpoch_ != epoch_ || report->isRescanning_) return;
        QPointer<ReportModel> self(report);
        // The list is moved into the lambda's copy, so the put-back works on its own data even
        // after the stack deletes this command.
        std::vector<Landed> landed = std::move(landed_);
        // The put-back runs as counted file work, so canMoveCleanupToTrash stays false until it
        // ends.
        launchTask(report->performFileWork([self, landed] { return self ? self->putBack(landed) : nothing(); }),
                   "put back");
    }

    // Lets resetUndo tell whether every command on the shared stack belongs to this report.
    const ReportModel* report() const { return report_; }

private:
    QPointer<ReportModel> report_;
    std::vector<Landed> landed_;
    // undoEpoch_ at the time of the move; any other value means resetUndo has run since, and undo
    // then does nothing.
    int64_t epoch_;
};

// ---- The tray

bool ReportModel::isCleanable(NodeID node) const {
    using Flags = FileTree::Flags;
    // An imported report refuses every node.
    if (imported_) return false;
    // The root and indexes outside the tree are never cleanable.
    if (node == FileTree::root() || node.index < 0 || node.index >= storage_.count()) return false;
    // Nodes already removed from the tree are refused.
    if (!storage_.isLive(node)) return false;
    if (intersects(storage_.flags(node), Flags::restricted | Flags::mountPoint | Flags::dataless)) return false;
    if (storage_.isInsidePackage(node)) return false;
    // The last check runs the path against the vital folders, measured from the deepest mount
    // point that holds the scan.
    return !VitalFolders::refuses(storage_.pathBytes(node), volumeRoot());
}

bool ReportModel::needsHelper(NodeID node) const {
    // Items read as administrator are moved and put back through the helper instead of the batch
    // Trash calls.
    return storage_.isReadAsAdministrator(node);
}

void ReportModel::addToCleanup(const NodeList& nodes) {
    setNotice(std::nullopt);
    // The tray is edited as a copy and set once, so cleanupChanged fires at most once per call.
    NodeList tray = cleanup_;
    for (const NodeID node : nodes) {
        if (!isCleanable(node)) continue;
        if (std::find(tray.begin(), tray.end(), node) != tray.end()) continue;
        // An item under a folder already in the tray is skipped. For example, with /a in the tray,
        // adding /a/b does nothing; with /a/b in the tray, adding /a drops /a/b and keeps /a.
        if (std::any_of(tray.begin(), tray.end(), [&](NodeID item) { return storage_.isAncestor(item, node); }))
            continue;
        // A folder absorbs the items inside it collected before.
        std::erase_if(tray, [&](NodeID item) { return storage_.isAncestor(node, item); });
        tray.push_back(node);
        // The owner lookup starts as soon as a helper item lands in the tray, so the confirmation
        // can name whose Trash it goes to.
        if (needsHelper(node)) loadTrashOwner(node);
    }
    setCleanup(std::move(tray));
}

void ReportModel::removeFromCleanup(NodeID node) {
    setNotice(std::nullopt);
    NodeList tray = cleanup_;
    // Removing a node that is not in the tray leaves it equal, and setCleanup then emits nothing.
    std::erase(tray, node);
    setCleanup(std::move(tray));
}

void ReportModel::removeAllFromCleanup() {
    setNotice(std::nullopt);
    setCleanup({});
}

void ReportModel::keepLiveCleanup() {
    NodeList tray = cleanup_;
    // Called after removals, so the tray only holds nodes still in the tree.
    std::erase_if(tray, [&](NodeID item) { return !storage_.isLive(item); });
    setCleanup(std::move(tray));
}

void ReportModel::dropCleanupItems(const std::vector<CleanupItem>& items) {
    NodeList nodes;
    for (const CleanupItem& item : items)
        if (item.generation == treeGeneration_) nodes.push_back(NodeID{item.index});
    addToCleanup(nodes);
}

bool ReportModel::canMoveCleanupToTrash() const {
    // Any file work in progress (a move or a put-back) or a rescan blocks a new move.
    return !cleanup_.empty() && pendingFileWork_ <= 0 && !isRescanning_;
}

bool ReportModel::canMoveSelectionToTrash() const {
    return std::any_of(selection_.begin(), selection_.end(), [&](NodeID node) { return isCleanable(node); });
}

void ReportModel::loadTrashOwner(NodeID node) {
    // No request is made without a helper, or once an owner is stored for the node.
    if (!helper_ || trashOwners_.contains(node)) return;
    // The coroutine takes everything as parameters, so the values live in its frame after the
    // first suspension; self and helper are guarded pointers.
    const auto ask = [](QPointer<ReportModel> self, QPointer<HelperClient> helper, NodeID node, std::string path,
                        int64_t generation) -> QCoro::Task<> {
        try {
            QCoro::Task<HelperClient::TrashOwner> asking = helper->trashOwner(std::move(path));
            HelperClient::TrashOwner owner = co_await asking;
            // An answer about a tree that has been replaced meanwhile is dropped.
            if (!self || self->treeGeneration_ != generation) co_return;
            // Owners are stored by node index, which the generation check above keeps tied to the
            // tree that asked.
            self->trashOwners_[node] = std::move(owner);
            Q_EMIT self->trashOwnersChanged();
        } catch (const HelperClient::Failure&) {
            // Unknown owner: the confirmation says nothing about it.
        }
    };
    // The path and the generation are taken now, before the request is suspended.
    launchTask(ask(QPointer<ReportModel>(this), helper_, node, storage_.pathBytes(node), treeGeneration_),
               "trash owner");
}

SizeFormat ReportModel::storedFormat() const {
    // The units are read from the settings on each call, so a changed preference shows at once.
    return SizeFormat{SizeUnitsInfo::stored(settings_)};
}

uint64_t ReportModel::cleanupBytes() const {
    uint64_t total = 0;
    for (const NodeID node : cleanup_)
        total = Saturating::add(total, storage_.size(node));
    return total;
}

QString ReportModel::confirmationTitle() const {
    return CountPhrase::moveConfirmation(static_cast<int64_t>(cleanup_.size()));
}

QString ReportModel::confirmationText() const {
    QStringList paragraphs;
    // The paragraphs are built in order and joined with single spaces into one text.
    paragraphs << tr("They take up %1.").arg(storedFormat().format(cleanupBytes()));

    NodeList inCloud;
    for (const NodeID node : cleanup_)
        if (intersects(storage_.flags(node), FileTree::Flags::containsDataless)) inCloud.push_back(node);
    // One cloud-holding item is named; two or more are only counted.
    if (inCloud.size() == 1)
        paragraphs << tr("“%1” holds files that are only in the cloud: moving it to the Trash takes them out of the "
                         "cloud too.")
                          .arg(displayName(inCloud.front()));
    else if (inCloud.size() >= 2)
        paragraphs << tr("%1 items hold files that are only in the cloud: moving them to the Trash takes those files "
                         "out of the cloud too.")
                          .arg(groupedCount(static_cast<int64_t>(inCloud.size())));

    // Ordered by owner name, so the per-owner paragraphs come out alphabetically.
    std::map<QString, NodeList> byOwner;
    int64_t systemItems = 0;
    int64_t helperItems = 0;
    const uint32_t me = ::getuid();
    for (const NodeID node : cleanup_) {
        if (!needsHelper(node)) continue;
        // Every helper item counts toward the undo wording below, even when its owner is still
        // unknown.
        ++helperItems;
        const auto owner = trashOwners_.find(node);
        if (owner == trashOwners_.end()) continue;
        // Another user's item with a known name goes under that name; an item that is the user's
        // own (or has no name) counts only when marked as a system item; any other item adds no
        // paragraph.
        if (owner->second.uid != me && owner->second.name)
            byOwner[QString::fromStdString(*owner->second.name)].push_back(node);
        else if (owner->second.systemItem)
            ++systemItems;
    }
    for (const auto& [name, items] : byOwner) {
        if (items.size() == 1)
            paragraphs << tr("“%1” is in %2's home folder: it goes to %2's Trash, and the space comes back when %2 "
                             "empties it.")
                              .arg(displayName(items.front()), name);
        else
            paragraphs << tr("%1 items are in %2's home folder: they go to %2's Trash, and the space comes back when "
                             "%2 empties it.")
                              .arg(groupedCount(static_cast<int64_t>(items.size())), name);
    }
    if (systemItems >= 1)
        paragraphs << countedText("hollowmere::ReportModel",
                                  QT_TRANSLATE_N_NOOP("hollowmere::ReportModel", "%1 system items go to your Trash."),
                                  systemItems);

    // The undo paragraph depends on the helper share. For example, 3 items of which 1 is a helper
    // item take the mixed sentence, and 2 helper items out of 2 take the "can't return" sentence
    // in its plural form.
    if (helperItems == 0)
        paragraphs
            << tr("You can undo with %1, or put them back from the Trash until you empty it.").arg(undoShortcut());
    else if (helperItems == static_cast<int64_t>(cleanup_.size()))
        paragraphs << (cleanup_.size() == 1
                           ? tr("The file manager's Put Back can't return it: use %1 or Undo in Hollowmere.")
                           : tr("The file manager's Put Back can't return them: use %1 or Undo in Hollowmere."))
                          .arg(undoShortcut());
    else
        paragraphs << tr("For the items moved as an administrator the file manager has no Put Back: use %1 or Undo in "
                         "Hollowmere.")
                          .arg(undoShortcut());
    return paragraphs.join(QLatin1Char(' '));
}

// ---- File work

QCoro::Task<> ReportModel::performFileWork(FileWork work) {
    QPointer<ReportModel> self(this);
    // The pending count rises before the work starts and falls after it ends, which keeps
    // canMoveCleanupToTrash false meanwhile.
    setPendingFileWork(pendingFileWork_ + 1);
    QCoro::Task<> running = changes_.run(std::move(work));
    co_await running;
    // A report destroyed during the work is not touched afterwards.
    if (self) self->setPendingFileWork(self->pendingFileWork_ - 1);
}

QCoro::Task<> ReportModel::confirmMoveToTrash() {
    // The confirmation closes first; the check is repeated because the tray, the pending work or a
    // rescan may have changed since it opened.
    setIsConfirmingTrash(false);
    if (!canMoveCleanupToTrash()) co_return;
    QPointer<ReportModel> self(this);
    // The epoch is taken now: if resetUndo runs before the move ends, registerUndo refuses the
    // stale epoch, and no undo is offered.
    const int64_t epoch = undoEpoch_;
    QCoro::Task<> work = performFileWork([self, epoch] { return self ? self->moveCleanupToTrash(epoch) : nothing(); });
    co_await work;
}

QCoro::Task<> ReportModel::moveCleanupToTrash(int64_t epoch) {
    QPointer<ReportModel> self(this);
    // Each item's node, path, route and scan date are fixed before the first suspension, and the
    // accounting below uses them in tray order.
    struct Record {
        NodeID node;
        std::string path;
        bool viaHelper;
        Date scannedSince;
    };
    std::vector<Record> records;
    for (const NodeID node : cleanup_)
        if (isCleanable(node))
            records.push_back({node, storage_.pathBytes(node), needsHelper(node), storage_.scannedSince(node)});

    // The user's own items in one batch on a worker.
    std::vector<Trash::Item> own;
    for (const Record& r : records)
        if (!r.viaHelper) own.push_back({r.path, r.scannedSince});
    Trash::Moves moves;
    if (!own.empty()) {
        // The batch is copied into the worker thread; the report's tree is not touched there.
        QFuture<Trash::Moves> moving = QtConcurrent::run([own] { return Trash::move(own); });
        moves = co_await moving;
        // A report destroyed while the worker ran stops here, before it uses any of its members.
        if (!self) co_return;
    }
    std::map<std::string, QString> failures; // F, then G: one reason per path
    for (const auto& [path, failure] : moves.failures)
        failures[path] = FailureSentence::forTrashFailure(failure);
    // Changed paths are written after the move failures, so a path in both lists keeps the
    // changed-since-scan sentence.
    for (const std::string& path : moves.changed)
        failures[path] = sentenceFor(FailureWords::changedSinceScan);

    // Items read by the helper, one request at a time.
    std::map<std::string, HelperClient::Moved> helperMoved;
    QStringList others;
    int64_t systemFolders = 0;
    const uint32_t me = ::getuid();
    for (const Record& r : records) {
        if (!r.viaHelper) continue;
        // The helper is read again for each request, since it can disappear between them; each
        // missing one fails only its own item.
        QPointer<HelperClient> helper = helper_;
        if (!helper) {
            failures[r.path] = HelperClient::Failure::unavailable().description();
            continue;
        }
        try {
            QCoro::Task<HelperClient::Moved> moving = helper->moveToTrash(r.path, r.scannedSince);
            HelperClient::Moved moved = co_await moving;
            if (!self) co_return;
            const auto owner = trashOwners_.find(r.node);
            // Moved into the user's own Trash: only non-file items marked as system items add to
            // the system folder count.
            if (moved.owner == me) {
                if (owner != trashOwners_.end() && owner->second.systemItem &&
                    storage_.kind(r.node) != FileTree::Kind::file)
                    ++systemFolders;
            } else if (owner != trashOwners_.end() && owner->second.name) {
                others << QString::fromStdString(*owner->second.name);
            } else {
                others << userName(moved.owner);
            }
            helperMoved.emplace(r.path, std::move(moved));
        } catch (const HelperClient::Failure& failure) {
            if (!self) co_return;
            // A refusal fails only this item; the remaining helper items are still tried.
            failures[r.path] = failure.description();
        }
    }

    // Accounting, in tray order.
    std::vector<Landed> landed;
    NodeList gone;
    uint64_t movedBytes = 0, freed = 0;
    int64_t otherNames = 0;
    const auto ownMoves = static_cast<int64_t>(moves.moved.size());
    for (const Record& r : records) {
        const uint64_t size = storage_.size(r.node);
        const uint64_t frees = storage_.freedByTrashing(r.node);
        if (r.viaHelper) {
            const auto found = helperMoved.find(r.path);
            // A helper item missing from the results failed and is left out of every total.
            if (found == helperMoved.end()) continue;
            const HelperClient::Moved& m = found->second;
            // Recording the item in trashed_ keeps its size and place in the Trash for the space
            // breakdown, and the key lets a put-back remove it again.
            const TrashedItems::Key key = trashed_.add({size, m.path, m.identity});
            landed.push_back({r.node, r.path, m.path, true, m.owner, m.identity, key, frees});
        } else {
            const auto found = moves.moved.find(r.path);
            if (found == moves.moved.end()) continue;
            std::optional<FileIdentity> identity;
            if (const auto id = moves.identities.find(r.path); id != moves.identities.end()) identity = id->second;
            const TrashedItems::Key key = trashed_.add({size, found->second, identity});
            // Moved without saying where: counted, but it cannot come back.
            if (found->second)
                landed.push_back(
                    {r.node, r.path, *found->second, false, static_cast<uint32_t>(::getuid()), identity, key, frees});
        }
        movedBytes = Saturating::add(movedBytes, size);
        freed = Saturating::add(freed, frees);
        // Only files flagged with other names are counted; folders are not.
        if (storage_.kind(r.node) == FileTree::Kind::file &&
            contains(storage_.flags(r.node), FileTree::Flags::otherNames))
            ++otherNames;
        // Every moved item leaves the tree, whether or not it can come back.
        gone.push_back(r.node);
    }
    Q_EMIT trashedChanged();
    addFreed(freed);
    // The batch moves plus the helper moves, minus those that went to other users' Trash. For
    // example, 3 own moves and 2 helper moves, 1 of them to another user, make 4.
    const int64_t ownTrash = ownMoves + static_cast<int64_t>(helperMoved.size()) - others.size();
    const size_t landedCount = gone.size();
    // The first failure in tray order gives the notice its sentence and name.
    const auto firstFailed =
        std::find_if(records.begin(), records.end(), [&](const Record& r) { return failures.contains(r.path); });
    // Named before the tree changes; a failed item stays in the tree.
    const QString failedName = firstFailed != records.end() ? displayName(firstFailed->node) : QString();
    removeTrashed(gone);
    // The undo command is pushed only after the tree has changed, and registerUndo drops it when
    // nothing can come back.
    registerUndo(std::move(landed), epoch);

    // Any failure gives a NotMoved notice with the count of failed paths and the moved totals;
    // otherwise Trashed, whose last field is true when no other-named file moved or some space was
    // freed.
    if (firstFailed != records.end())
        setNotice(Notice{Notice::NotMoved{static_cast<int64_t>(failures.size()), failures[firstFailed->path],
                                          failedName, static_cast<int64_t>(landedCount), movedBytes}});
    else
        setNotice(Notice{Notice::Trashed{movedBytes, HelperMoves{others, ownTrash, systemFolders}, otherNames,
                                         otherNames == 0 || freed > 0}});
}

QCoro::Task<> ReportModel::putBack(std::vector<Landed> landed) {
    QPointer<ReportModel> self(this);
    // Refusals are keyed by original path, which the accounting below matches against each Landed
    // entry.
    std::map<std::string, QString> refusals; // by original path
    std::vector<Trash::PutBackItem> own;
    for (const Landed& l : landed)
        if (!l.viaHelper) own.push_back({l.inTrash, l.original, l.identity});
    if (!own.empty()) {
        QFuture<std::map<std::string, Trash::Refusal>> returning =
            QtConcurrent::run([own] { return Trash::putBack(own); });
        // Trash::putBack answers only with refused items; a path missing from the map came back.
        const std::map<std::string, Trash::Refusal> refused = co_await returning;
        if (!self) co_return;
        for (const auto& [original, refusal] : refused) {
            switch (refusal.kind) {
            case Trash::Refusal::Kind::failed:
                refusals[original] = FailureSentence::forTrashFailure(*refusal.failure);
                break;
            case Trash::Refusal::Kind::replaced:
                refusals[original] = sentenceFor(FailureWords::replaced);
                break;
            case Trash::Refusal::Kind::changedSinceScan:
                refusals[original] = sentenceFor(FailureWords::changedSinceScan);
                break;
            }
        }
    }
    int64_t othersTrash = 0;
    const uint32_t me = ::getuid();
    for (const Landed& l : landed) {
        if (!l.viaHelper) continue;
        QPointer<HelperClient> helper = helper_;
        if (!helper) {
            refusals[l.original] = HelperClient::Failure::unavailable().description();
            continue;
        }
        // Without an identity, the helper is not asked, and the item is refused.
        if (!l.identity) {
            refusals[l.original] = HelperClient::Failure::refused("not the item that was moved").description();
            continue;
        }
        try {
            QCoro::Task<> returning = helper->putBack(l.inTrash, l.original, *l.identity);
            co_await returning;
            if (!self) co_return;
            // Counts the items that came back out of another user's Trash.
            if (l.trashOwner != me) ++othersTrash;
        } catch (const HelperClient::Failure& failure) {
            if (!self) co_return;
            refusals[l.original] = failure.description();
        }
    }
    uint64_t freed = 0, restored = 0;
    for (const Landed& l : landed) {
        // Refused items keep their Trash record, their freed share and their absence from the
        // tree.
        if (refusals.contains(l.original)) continue;
        freed = Saturating::add(freed, l.freed);
        trashed_.remove(l.trashed);
        // Restored bytes count only nodes that the storage accepts back into the tree.
        if (storage_.restore(l.id)) restored += storage_.size(l.id);
    }
    Q_EMIT trashedChanged();
    subtractFreed(freed);
    // Rebuilds navigation, revision and layout over the returned nodes.
    treeDidChange();
    const auto firstRefused =
        std::find_if(landed.begin(), landed.end(), [&](const Landed& l) { return refusals.contains(l.original); });
    // Any refusal gives NotPutBack with the refusal count and the first refusal's sentence in
    // Landed order; otherwise PutBack reports bytes restored and the count from other users'
    // Trash.
    if (firstRefused != landed.end())
        setNotice(Notice{Notice::NotPutBack{static_cast<int64_t>(refusals.size()), refusals[firstRefused->original]}});
    else
        setNotice(Notice{Notice::PutBack{restored, othersTrash}});
}

void ReportModel::removeTrashed(const NodeList& nodes) {
    // One pass over the shared ancestors, however many items moved.
    storage_.removeBatch(nodes);
    // Trims the tray before treeDidChange, so no removed node stays collected.
    keepLiveCleanup();
    treeDidChange();
}

// ---- Freed space

void ReportModel::addFreed(uint64_t bytes) {
    // The session total is shared by every report, and saturates instead of wrapping.
    uint64_t& session = sessionFreed();
    session = Saturating::add(session, bytes);
    if (bytes == 0) return;
    const QString key = QString::fromLatin1(movedToTrashKey);
    // A missing or negative stored value counts as 0, and the new total saturates at the int64
    // range.
    const int64_t stored = std::max<int64_t>(0, settings_.value(key).toLongLong());
    const int64_t total = Saturating::add(stored, Saturating::fromUnsigned(bytes));
    settings_.setValue(key, static_cast<qlonglong>(total));
}

void ReportModel::subtractFreed(uint64_t bytes) {
    // Both totals stop at zero instead of wrapping. For example, a stored 100 minus 150 bytes is
    // saved as 0.
    sessionFreed() -= std::min(bytes, sessionFreed());
    if (bytes == 0) return;
    const QString key = QString::fromLatin1(movedToTrashKey);
    const int64_t stored = std::max<int64_t>(0, settings_.value(key).toLongLong());
    const int64_t taken = Saturating::fromUnsigned(bytes);
    settings_.setValue(key, static_cast<qlonglong>(std::max<int64_t>(0, stored - taken)));
}

// ---- Undo

void ReportModel::setUndoStack(QUndoStack* stack) {
    undoStack_ = stack;
}

void ReportModel::registerUndo(std::vector<Landed> landed, int64_t epoch) {
    // No stack, nothing that can come back, or an epoch raised by resetUndo since the move
    // started: no command is pushed.
    if (!undoStack_ || landed.empty() || undoEpoch_ != epoch) return;
    undoStack_->push(new MoveCommand(this, std::move(landed), epoch));
}

void ReportModel::undo() {
    // Undo is ignored during a rescan, as MoveCommand::undo would also refuse it.
    if (!isRescanning_ && undoStack_) undoStack_->undo();
}

void ReportModel::resetUndo() {
    // Raising the epoch makes every MoveCommand already pushed for this report inert.
    ++undoEpoch_;
    if (undoStack_) {
        // The stack has no removal of single commands: it is cleared when it holds only this
        // report's moves; otherwise they are made inert (the epoch above) and dropped when reached.
        bool onlyOurs = true;
        for (int i = 0; i < undoStack_->count(); ++i) {
            const auto* command = dynamic_cast<const MoveCommand*>(undoStack_->command(i));
            // Any command of another kind, or of another report, keeps the stack from being
            // cleared.
            if (!command || command->report() != this) onlyOurs = false;
        }
        if (onlyOurs) undoStack_->clear();
    }
    // A Trashed notice is cleared, since its moves can no longer be undone.
    if (notice_ && std::holds_alternative<Notice::Trashed>(notice_->value)) setNotice(std::nullopt);
}

} // namespace hollowmere
