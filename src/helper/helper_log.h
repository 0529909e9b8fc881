#pragma once

#include <array>
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>

namespace hollowmere {

// The helper's log: the systemd journal when the helper runs as a service (its standard error
// is the journal stream), standard error otherwise. Paths are private: a line shows
// "<private>" in their place, at every level. They never reach the journal in clear: the adm
// group may read it, and its members are not necessarily administrators.
//
// Lines that any local user can cause (by connecting, or by asking what needs no authorisation)
// are rationed, so that nobody fills the disk or the journal through the helper: each kind may
// take a few lines in a window of some seconds, and the count of those left out is logged once
// the window is over.
class HelperLog {
public:
    using Clock = std::chrono::steady_clock;

    // The kinds of line an unprivileged caller can cause.
    enum class Caused {
        acceptFailure, // accept failed (descriptors ran out)
        crowded,       // a caller's connections, or all callers', are at their limit
        refused,       // a connection was refused (not the app, no credentials)
        connection,    // a connection came
        dropped,       // a connection was closed early (bytes that are not a request, idle)
        quit,          // a caller asked the helper to quit
    };
    static constexpr size_t causedKinds = 6;
    static constexpr Clock::duration window = std::chrono::seconds(10);

    // One part of a line; private parts are paths.
    struct Piece {
        Piece(std::string text)
            : text(std::move(text)) {}
        Piece(const char* text)
            : text(text) {}
        std::string text;
        bool isPrivate = false;
    };

    static Piece privately(std::string text) {
        Piece piece(std::move(text));
        piece.isPrivate = true;
        return piece;
    }

    static constexpr const char* defaultSubsystem = "Hollowmere Helper";

    // `stream` takes the lines when the journal does not (standard error by default).
    explicit HelperLog(std::string subsystem = defaultSubsystem, std::FILE* stream = stderr);

    // Error level, and the default level of the helper's lines (notice).
    void error(std::initializer_list<Piece> pieces);
    void notice(std::initializer_list<Piece> pieces);

    // A default-level line of the kind, or a count of it left out.
    void caused(Caused kind, std::initializer_list<Piece> pieces, Clock::time_point now = Clock::now());
    // Logs the counts of lines left out in windows that are over; returns when the next count is
    // due, or nothing when none is.
    std::optional<Clock::time_point> summarise(Clock::time_point now = Clock::now());

    bool toJournal() const { return toJournal_; }

private:
    struct Ration {
        Clock::time_point opened{}; // when the current window began
        int written = 0;
        long skipped = 0;
    };

    void write(int priority, std::initializer_list<Piece> pieces);
    // Under rationMutex_: closes the kind's window when it is over, logging what it left out.
    void closeWindow(Caused kind, Clock::time_point now);

    std::string subsystem_;
    std::FILE* stream_;
    bool toJournal_;
    std::mutex streamMutex_; // keeps lines whole
    std::mutex rationMutex_; // rations_
    std::array<Ration, causedKinds> rations_{};
};

} // namespace hollowmere
