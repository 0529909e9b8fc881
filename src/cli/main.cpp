// hollowmere-scan: the scan engine from a terminal.

#include "map_picture.h"
#include "scan_options.h"
#include "scan_report.h"

#include "corekit/byte_count.h"
#include "scankit/base/cancellation.h"
#include "scankit/exchange/scan_export.h"
#include "scankit/scan/disk_scanner.h"
#include "scankit/scan/scan_workers.h"
#include "scankit/tree/item_category.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

using namespace hollowmere;

namespace {

// Ends the process once the output is out, without running destructors: a worker abandoned
// in a system call that never returned must not be waited for.
[[noreturn]] void quit(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}

// Set by the first Ctrl+C or SIGTERM; reading an export checks it.
std::atomic<bool> interrupted{false};

// Ctrl+C and SIGTERM are taken by one thread of ours with sigwait, never by a scan thread
// (whose listing they would interrupt). The first cancels the scan, when there is one; a second
// ends the process at once. Call before any other thread starts, so that every thread inherits
// the blocked set.
void takeStopSignals(std::shared_ptr<DiskScanner> scanner) {
    sigset_t stops;
    ::sigemptyset(&stops);
    ::sigaddset(&stops, SIGINT);
    ::sigaddset(&stops, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    std::thread([stops, scanner = std::move(scanner)] {
        for (int received = 0;; ++received) {
            int signal = 0;
            if (::sigwait(&stops, &signal) != 0) continue;
            if (received > 0) {
                static constexpr char message[] = "\nhollowmere-scan: stopped\n";
                [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, sizeof message - 1);
                ::_exit(130);
            }
            interrupted = true;
            if (scanner) scanner->cancel();
        }
    }).detach();
}

size_t terminalWidth() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

// One line of progress on the terminal, rewritten in place.
void showProgress(const DiskScanner::Progress& p) {
    std::string line = cli::formatCount(static_cast<uint64_t>(p.items)) + " items  " +
                       ByteCount::of(p.bytes, ByteUnits::decimal).text();
    if (!p.currentFolder.empty()) line += "  " + p.currentFolder;
    const size_t width = terminalWidth() - 1;
    if (line.size() > width) line.resize(width);
    std::fprintf(stderr, "\r\033[K%s", line.c_str());
    std::fflush(stderr);
}

void clearProgress() {
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
}

// Draws the map through the map module: beside the program in the build tree, in
// HOLLOWMERE_MAP_MODULE_DIR (relative to the program's folder) when installed. Loaded only
// now, so that a plain scan does not load Qt.
int writeMap(const FileTree& tree, const cli::ScanOptions& options) {
    using Entry = decltype(&hollowmere_write_map_picture);
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Only a full path: a bare name would send dlopen searching the library path.
    std::string error = "can't find the program's folder";
    Entry write = nullptr;
    if (!ec && program.is_absolute()) {
        const std::filesystem::path folder = program.parent_path();
        for (const auto& dir : {folder, folder / HOLLOWMERE_MAP_MODULE_DIR}) {
            if (void* module = ::dlopen((dir / HOLLOWMERE_MAP_MODULE).c_str(), RTLD_NOW | RTLD_LOCAL)) {
                write = reinterpret_cast<Entry>(::dlsym(module, cli::mapPictureEntry));
                if (write) break;
            }
            if (const char* reason = ::dlerror()) error = reason;
        }
    }
    if (!write) {
        std::fprintf(stderr, "hollowmere-scan: --map can't load its drawing module: %s\n", error.c_str());
        return 1;
    }
    const cli::MapPicture picture{*options.mapFile, options.mapSize, options.mapDark,
                                  ByteCount::of(tree.size(FileTree::root()), ByteUnits::decimal).text()};
    if (!write(tree, picture, error)) {
        std::fprintf(stderr, "hollowmere-scan: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// Reports a failed scan or read; returns the exit status.
int failureStatus(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const CancellationError&) {
        std::fputs("hollowmere-scan: cancelled\n", stderr);
        return 130;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hollowmere-scan: %s\n", e.what());
        return 1;
    }
}

// Scans the folder with progress on the terminal; returns the exit status of a failure, or 0.
int scanFolder(const cli::ScanOptions& options, std::optional<FileTree>& tree, double& seconds) {
    const int workers = options.workers ? options.workers : ScanWorkers::forPath(options.folder);
    const auto shared = std::make_shared<DiskScanner>(options.folder, std::nullopt,
                                                      DiskScanner::Options{.workers = workers, .resolvesLinks = true});
    DiskScanner& scanner = *shared;
    if (options.stallTimeout) scanner.setStallTimeout(*options.stallTimeout);
    takeStopSignals(shared);
    const auto start = std::chrono::steady_clock::now();

    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::exception_ptr failure;
    std::thread scan([&] {
        try {
            tree.emplace(scanner.scan());
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(mutex);
        done = true;
        finished.notify_all();
    });

    const bool showsProgress = ::isatty(STDERR_FILENO);
    {
        std::unique_lock lock(mutex);
        while (!finished.wait_for(lock, std::chrono::milliseconds(125), [&] { return done; })) {
            if (showsProgress) {
                lock.unlock();
                showProgress(scanner.progress());
                lock.lock();
            }
        }
    }
    scan.join();
    if (showsProgress) clearProgress();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return failure ? failureStatus(failure) : 0;
}

// Reads a scan export instead; Ctrl+C cancels it as it cancels a scan.
int readExport(const cli::ScanOptions& options, std::optional<FileTree>& tree, double& seconds) {
    takeStopSignals(nullptr);
    const auto start = std::chrono::steady_clock::now();
    try {
        tree.emplace(ScanExport::readFile(*options.fromFile, [](uint64_t, uint64_t) { return !interrupted; }).tree);
    } catch (...) {
        return failureStatus(std::current_exception());
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return 0;
}

// Writes the export to a file, or to standard output for "-".
int writeExport(const FileTree& tree, const std::string& file) {
    const ScanExport::Origin producer{"hollowmere-scan", HOLLOWMERE_VERSION_TEXT, std::nullopt};
    try {
        if (file == "-")
            ScanExport::write(tree, STDOUT_FILENO, producer);
        else
            ScanExport::writeFile(tree, file, producer);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hollowmere-scan: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options = cli::parseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "hollowmere-scan: %s\nTry 'hollowmere-scan --help' for more information.\n",
                     error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(cli::usageText, stdout);
        return 0;
    }

    double seconds = 0;
    std::optional<FileTree> tree;
    if (const int status =
            options->fromFile ? readExport(*options, tree, seconds) : scanFolder(*options, tree, seconds))
        quit(status);

    // The export on standard output takes the report's place there.
    const bool exportsToOutput = options->exportFile == "-";
    if (exportsToOutput) {
        if (const int status = writeExport(*tree, "-")) quit(status);
    } else if (options->totalOnly) {
        std::printf("%llu\n", static_cast<unsigned long long>(tree->size(FileTree::root())));
    } else {
        // The JSON summary stays lean for scripts unless a list was asked for.
        const bool listsLargest = !options->json || options->kind || options->topGiven;
        const auto kind = options->kind ? itemCategory(*options->kind) : std::nullopt;
        const cli::ScanSummary summary = cli::summarize(*tree, seconds, listsLargest ? options->top : 0, kind);
        const std::string report = options->json ? cli::jsonReport(summary) : cli::textReport(summary);
        std::fwrite(report.data(), 1, report.size(), stdout);
    }
    std::fflush(stdout);
    if (options->exportFile && !exportsToOutput) {
        if (const int status = writeExport(*tree, *options->exportFile)) quit(status);
    }
    if (options->csvFile) {
        try {
            tree->writeCSV(FileTree::root(), *options->csvFile);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "hollowmere-scan: %s\n", e.what());
            quit(1);
        }
    }
    quit(options->mapFile ? writeMap(*tree, *options) : 0);
}
