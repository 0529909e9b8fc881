#pragma once

#include "model/desktop_services.h"

#include <QStringList>

namespace hollowmere {

// Opens the user's terminal emulator in a folder: $TERMINAL, else x-terminal-emulator (the
// Debian alternative), else the first installed of gnome-terminal, konsole, xfce4-terminal
// and xterm. The terminal is started detached: it outlives the app. The folder reaches it as
// bytes (its working directory, and the argument some terminals need), so any name works.
class DesktopTerminal final : public TerminalOpener {
public:
    struct Environment {
        QString terminal;        // the user's choice ($TERMINAL): a program, maybe with arguments
        QStringList searchPaths; // where programs are looked for; empty: $PATH
    };

    DesktopTerminal();
    explicit DesktopTerminal(Environment environment);

    bool open(const std::string& folder) override;

private:
    Environment environment_;
};

} // namespace hollowmere
