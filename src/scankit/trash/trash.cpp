#include "scankit/trash/trash.h"

#include "scankit/trash/scan_age.h"
#include "scankit/volume/mount_table.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>

namespace hollowmere::Trash {

namespace {

std::optional<std::string> absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return std::nullopt;
    return std::string(value);
}

// One mount table serves a whole batch; the mover reads it again only for a mount made since.
TrashMover forBatch(const TrashMover::Account& self) {
    TrashMover mover = TrashMover::forOwnItems(self);
    if (std::optional<MountTable> mounts = MountTable::read()) {
        mover.mounts = std::make_shared<const MountTable>(std::move(*mounts));
    }
    return mover;
}

// The mover throws only its own failures; anything else (running out of memory) fails that one
// item, as a failed call, rather than the batch.
TrashMover::Failure unforeseen(const std::exception& error) {
    return TrashMover::Failure::system("rename", dynamic_cast<const std::bad_alloc*>(&error) ? ENOMEM : EIO);
}

} // namespace

TrashMover::Account currentUser() {
    TrashMover::Account self =
        TrashMover::systemAccount(::geteuid()).value_or(TrashMover::Account("", "", ::getegid()));
    if (std::optional<std::string> home = absoluteFromEnvironment("HOME")) self.home = std::move(*home);
    self.dataHome = absoluteFromEnvironment("XDG_DATA_HOME");
    return self;
}

Moves move(const std::vector<Item>& items) {
    return move(items, currentUser());
}

Moves move(const std::vector<Item>& items, const TrashMover::Account& self) {
    const TrashMover mover = forBatch(self);
    Moves result;
    for (const Item& item : items) {
        const std::string& path = item.path;
        // A path listed twice keeps the outcome of its first move.
        if (result.moved.count(path) || result.failures.count(path) || result.changed.count(path)) continue;
        // The mover refuses an item born after its scan (changedSinceScan), judged on the
        // item's folder descriptor.
        try {
            const TrashMover::Moved moved = mover.moveToTrash(path, ScanAge::timespec(item.scannedSince));
            result.moved[path] = moved.landed;
            if (const std::optional<FileIdentity> identity = FileIdentity::fromPath(moved.landed)) {
                result.identities[path] = *identity;
            }
        } catch (const TrashMover::Failure& failure) {
            if (failure.kind() == TrashMover::Failure::Kind::changedSinceScan) {
                result.changed.insert(path);
            } else {
                result.failures.emplace(path, failure);
            }
        } catch (const std::exception& error) {
            result.failures.emplace(path, unforeseen(error));
        }
    }
    return result;
}

std::map<std::string, Refusal> putBack(const std::vector<PutBackItem>& items) {
    return putBack(items, currentUser());
}

std::map<std::string, Refusal> putBack(const std::vector<PutBackItem>& items, const TrashMover::Account& self) {
    const TrashMover mover = forBatch(self);
    std::map<std::string, Refusal> refusals;
    for (const PutBackItem& item : items) {
        if (item.identity) {
            const std::optional<FileIdentity> now = FileIdentity::fromPath(item.inTrash);
            if (now && *now != *item.identity) {
                refusals[item.original] = Refusal::replaced();
                continue;
            }
        }
        try {
            mover.putBack(item.inTrash, item.original, item.identity);
        } catch (const TrashMover::Failure& failure) {
            refusals[item.original] =
                failure.kind() == TrashMover::Failure::Kind::replaced ? Refusal::replaced() : Refusal::failed(failure);
        } catch (const std::exception& error) {
            refusals[item.original] = Refusal::failed(unforeseen(error));
        }
    }
    return refusals;
}

} // namespace hollowmere::Trash
