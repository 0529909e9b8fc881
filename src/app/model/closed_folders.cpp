/*
 * Walks the tree's restricted folders in order, awaiting one helper scan at a time and grafting
 * each answer onto its folder. Progress is reported as (0, total) first, then after each folder.
 */
#include "closed_folders.h"

#include "scankit/base/cancellation.h"

namespace hollowmere {

QCoro::Task<> readClosedFolders(FileTree& tree, HelperClient& helper, ClosedFolderProgress progress,
                                std::stop_token stop) {
    const std::vector<NodeID> closed = tree.restrictedFolders();
    const auto total = static_cast<int64_t>(closed.size());
    if (progress) progress(0, total);
    int64_t done = 0;
    for (const NodeID folder : closed) {
        // Checked before each request, so cancelling leaves earlier grafts in place.
        if (stop.stop_requested()) throw CancellationError();
        const std::string path = tree.pathBytes(folder);
        try {
            QCoro::Task<FileTree> scan = helper.scan(path, stop);
            const FileTree read = co_await scan;
            tree.graft(read, folder, true);
        } catch (const HelperClient::Failure& failure) {
            // The helper could not open it either: not an error, the folder stays closed.
            if (failure.kind() != HelperClient::Failure::Case::refused || !failure.payload().starts_with("errno"))
                throw;
        }
        // Refused folders count as done too, so done reaches total on success.
        ++done;
        if (progress) progress(done, total);
    }
}

} // namespace hollowmere
