#pragma once

#include "scankit/scan/hard_link_set.h"
#include "scankit/scan/listed_entry.h"
#include "scankit/scan/work_queue.h"
#include "scankit/tree/file_tree.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hollowmere {

// Walks one folder tree in parallel into a finished FileTree. A coordinator thread starts the
// workers (ScanWorkers chooses how many for the device); each worker lists one folder at a time and appends its entries
// to the shared store in one locked batch, so every folder's children are contiguous. Progress can be read and the scan
// cancelled from any thread.
//
// A file system that stops answering never holds the scan. Every thread of it is detached and
// shares the walk's state, so none is ever joined: a cancelled scan ends at once (after a short
// grace for workers between two calls), and a worker whose listing or status call has not
// returned within the stall timeout is abandoned and replaced, its folder closed as
// unanswered. An abandoned thread ends on its own when the kernel answers, without touching
// the walk again; what it still holds lives as long as it does.
class DiskScanner {
public:
    struct Progress {
        int64_t items = 0;
        uint64_t bytes = 0;
        std::string currentFolder;

        friend bool operator==(const Progress&, const Progress&) = default;
    };

    // The root folder could not be opened.
    class Failure : public std::exception {
    public:
        enum class Case { unreadable };

        static Failure unreadable(std::string path, int32_t code) { return Failure(std::move(path), code); }

        Case which() const { return Case::unreadable; }
        const std::string& path() const { return path_; }
        int32_t code() const { return code_; }
        // The folder, or one on its path, no longer exists.
        bool isGone() const;
        const char* what() const noexcept override { return message_.c_str(); }

        friend bool operator==(const Failure& a, const Failure& b) { return a.path_ == b.path_ && a.code_ == b.code_; }

    private:
        Failure(std::string path, int32_t code);
        std::string path_;
        int32_t code_;
        std::string message_;
    };

    // The tree would exceed the node or name limits of a FileTree.
    class TooLarge : public std::exception {
    public:
        const char* what() const noexcept override { return "the folder holds more items than a scan can keep"; }
    };

    struct Options {
        int workers = 1; // fewer than 2 means one
        // Resolves links in the root path first; without it, a root path through a link is
        // refused.
        bool resolvesLinks = false;
    };

    // `name` is the root's display name (default: the path's last component, or "/").
    DiskScanner(std::string root, std::optional<std::string> name, Options options);
    DiskScanner(const DiskScanner&) = delete;
    DiskScanner& operator=(const DiskScanner&) = delete;

    // Runs the whole scan and returns the finished tree. Throws Failure when the root cannot
    // be opened and CancellationError after cancel().
    FileTree scan();

    Progress progress() const;
    void cancel();

    const std::string& rootPath() const { return rootPath_; }
    const std::string& rootName() const { return rootName_; }
    int workerCount() const { return workerCount_; }

    // How long a listing or status call may take before its folder is left out as unanswered.
    static constexpr std::chrono::milliseconds defaultStallTimeout{30'000};
    // Set before scan().
    void setStallTimeout(std::chrono::milliseconds timeout) { stallTimeout_ = timeout; }
    std::chrono::milliseconds stallTimeout() const { return stallTimeout_; }

    // Test hook, called on a worker right before a folder is read; the watch counts it as part
    // of the read. Copied when the scan starts; it may run after scan() has returned.
    std::function<void(const std::string& path)> willRead;

private:
    struct Walk;

    std::string rootPath_;
    std::string rootName_;
    int workerCount_;
    std::chrono::milliseconds stallTimeout_ = defaultStallTimeout;
    std::shared_ptr<Walk> walk_;
};

} // namespace hollowmere
