#include "helper_log.h"

#include <sys/stat.h>
#include <syslog.h>
#include <systemd/sd-journal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace hollowmere {

namespace {

// systemd sets JOURNAL_STREAM to the device and inode of the stream it connected standard
// error to; a match means our standard error is the journal.
bool stderrIsJournal() {
    const char* stream = std::getenv("JOURNAL_STREAM");
    if (!stream) return false;
    unsigned long long device = 0, inode = 0;
    if (std::sscanf(stream, "%llu:%llu", &device, &inode) != 2) return false;
    struct stat status {};
    if (::fstat(STDERR_FILENO, &status) != 0) return false;
    return status.st_dev == device && status.st_ino == inode;
}

struct Allowance {
    const char* about; // for the count of lines left out
    int lines;         // per window
};

// A single line about a failing accept or a crowd says all there is to say.
constexpr std::array<Allowance, HelperLog::causedKinds> allowances = {{
    {"failed accepts", 1},
    {"crowded callers", 1},
    {"refused callers", 10},
    {"connections", 10},
    {"dropped connections", 10},
    {"requests to quit", 10},
}};

} // namespace

HelperLog::HelperLog(std::string subsystem, std::FILE* stream)
    : subsystem_(std::move(subsystem))
    , stream_(stream)
    , toJournal_(stream == stderr && stderrIsJournal()) {}

void HelperLog::error(std::initializer_list<Piece> pieces) {
    write(LOG_ERR, pieces);
}

void HelperLog::notice(std::initializer_list<Piece> pieces) {
    write(LOG_NOTICE, pieces);
}

void HelperLog::write(int priority, std::initializer_list<Piece> pieces) {
    std::string shown;
    for (const Piece& piece : pieces)
        shown += piece.isPrivate ? "<private>" : piece.text;
    if (toJournal_) {
        const int sent = ::sd_journal_send("MESSAGE=%s", shown.c_str(), "PRIORITY=%i", priority, "SYSLOG_IDENTIFIER=%s",
                                           subsystem_.c_str(), "HOLLOWMERE_CATEGORY=helper", nullptr);
        if (sent >= 0) return;
    }
    const std::string line = subsystem_ + "[" + std::to_string(::getpid()) + "]: " + shown + "\n";
    std::lock_guard lock(streamMutex_);
    std::fwrite(line.data(), 1, line.size(), stream_);
    std::fflush(stream_);
}

void HelperLog::caused(Caused kind, std::initializer_list<Piece> pieces, Clock::time_point now) {
    const size_t index = static_cast<size_t>(kind);
    {
        std::lock_guard lock(rationMutex_);
        closeWindow(kind, now);
        Ration& ration = rations_[index];
        if (ration.written >= allowances[index].lines) {
            ++ration.skipped;
            return;
        }
        ++ration.written;
    }
    write(LOG_NOTICE, pieces);
}

std::optional<HelperLog::Clock::time_point> HelperLog::summarise(Clock::time_point now) {
    std::lock_guard lock(rationMutex_);
    std::optional<Clock::time_point> due;
    for (size_t index = 0; index < causedKinds; ++index) {
        closeWindow(static_cast<Caused>(index), now);
        const Ration& ration = rations_[index];
        if (ration.skipped > 0 && (!due || ration.opened + window < *due)) due = ration.opened + window;
    }
    return due;
}

void HelperLog::closeWindow(Caused kind, Clock::time_point now) {
    const size_t index = static_cast<size_t>(kind);
    Ration& ration = rations_[index];
    if (ration.written > 0 && now - ration.opened < window) return;
    // Lines are left out only once some were written, so an unopened window has none to count.
    if (ration.skipped > 0) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(window).count();
        write(LOG_NOTICE, {"left out ", std::to_string(ration.skipped), " lines about ", allowances[index].about,
                           " in ", std::to_string(seconds), " seconds"});
    }
    ration = Ration{now, 0, 0};
}

} // namespace hollowmere
