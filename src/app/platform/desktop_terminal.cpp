#include "desktop_terminal.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace hollowmere {

namespace {

struct Candidate {
    QString program;
    QStringList arguments;
};

// Terminals that do not simply open in their working directory get told the folder too.
QStringList folderArguments(const QString& program, const QString& folder) {
    if (program == QLatin1String("gnome-terminal") || program == QLatin1String("xfce4-terminal"))
        return {QStringLiteral("--working-directory=") + folder};
    if (program == QLatin1String("konsole")) return {QStringLiteral("--workdir"), folder};
    return {};
}

} // namespace

DesktopTerminal::DesktopTerminal()
    : DesktopTerminal(Environment{qEnvironmentVariable("TERMINAL"), {}}) {}

DesktopTerminal::DesktopTerminal(Environment environment)
    : environment_(std::move(environment)) {}

bool DesktopTerminal::open(const QString& folder) {
    if (!QFileInfo(folder).isDir()) return false;
    std::vector<Candidate> candidates;
    if (const QStringList chosen = QProcess::splitCommand(environment_.terminal); !chosen.isEmpty())
        candidates.push_back({chosen.first(), chosen.mid(1)});
    for (const char* name : {"x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal", "xterm"})
        candidates.push_back({QString::fromLatin1(name), {}});

    for (const Candidate& candidate : candidates) {
        const QString program = QStandardPaths::findExecutable(candidate.program, environment_.searchPaths);
        if (program.isEmpty()) continue;
        const QString name = QFileInfo(candidate.program).fileName();
        if (QProcess::startDetached(program, candidate.arguments + folderArguments(name, folder), folder)) return true;
    }
    return false;
}

} // namespace hollowmere
