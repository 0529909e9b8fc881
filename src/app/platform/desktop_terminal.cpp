#include "desktop_terminal.h"

#include "scankit/base/unique_fd.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace hollowmere {

namespace {

struct Candidate {
    QString program;
    QStringList arguments;
};

std::string bytesOf(const QString& text) {
    return QFile::encodeName(text).toStdString();
}

// Terminals that do not simply open in their working directory get told the folder too.
std::vector<std::string> folderArguments(const QString& program, const std::string& folder) {
    if (program == QLatin1String("gnome-terminal") || program == QLatin1String("xfce4-terminal"))
        return {"--working-directory=" + folder};
    if (program == QLatin1String("konsole")) return {"--workdir", folder};
    return {};
}

// Starts `arguments` (the program first) in `folder`, detached: in a session of its own and
// not our child. QProcess would pass the folder through a QString, which only holds UTF-8.
// Between fork and exec only async-signal-safe calls; true once the program runs.
bool startDetached(const std::vector<std::string>& arguments, const std::string& folder) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return false;
    const UniqueFd reading(report[0]);
    UniqueFd writing(report[1]);
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        ::setsid();
        if (const pid_t grandchild = ::fork(); grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
        int error = 0;
        if (::chdir(folder.c_str()) == 0) ::execv(argv[0], argv.data());
        error = errno;
        [[maybe_unused]] const ssize_t told = ::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    writing.reset();
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes on a successful exec; an error number arrives otherwise.
    int error = 0;
    ssize_t got;
    while ((got = ::read(reading.get(), &error, sizeof error)) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0;
}

} // namespace

DesktopTerminal::DesktopTerminal()
    : DesktopTerminal(Environment{qEnvironmentVariable("TERMINAL"), {}}) {}

DesktopTerminal::DesktopTerminal(Environment environment)
    : environment_(std::move(environment)) {}

bool DesktopTerminal::open(const std::string& folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
    std::vector<Candidate> candidates;
    if (const QStringList chosen = QProcess::splitCommand(environment_.terminal); !chosen.isEmpty())
        candidates.push_back({chosen.first(), chosen.mid(1)});
    for (const char* name : {"x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal", "xterm"})
        candidates.push_back({QString::fromLatin1(name), {}});

    for (const Candidate& candidate : candidates) {
        const QString program = QStandardPaths::findExecutable(candidate.program, environment_.searchPaths);
        if (program.isEmpty()) continue;
        std::vector<std::string> arguments{bytesOf(program)};
        for (const QString& argument : candidate.arguments)
            arguments.push_back(bytesOf(argument));
        for (std::string& argument : folderArguments(QFileInfo(candidate.program).fileName(), folder))
            arguments.push_back(std::move(argument));
        if (startDetached(arguments, folder)) return true;
    }
    return false;
}

} // namespace hollowmere
