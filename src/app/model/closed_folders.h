#pragma once

#include "model/helper_client.h"
#include "scankit/tree/file_tree.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <stop_token>

namespace hollowmere {

// Receives (folders handled, folders in all) while closed folders are read.
using ClosedFolderProgress = std::function<void(int64_t done, int64_t total)>;

// Lets the helper read, one request after another, every folder of `tree` the app could not
// open, and grafts each answer in, marked read as administrator. A folder the helper cannot
// read either (its refusal begins with "errno") or whose answer has another root path (it was
// replaced meanwhile) stays restricted. Throws CancellationError once `stop` is requested, and
// the helper client's failures or the transfer decoder's as they come: folders grafted before
// stay grafted. `tree` and `helper` must outlive the task.
QCoro::Task<> readClosedFolders(FileTree& tree, HelperClient& helper, ClosedFolderProgress progress = {},
                                std::stop_token stop = {});

} // namespace hollowmere
