/*
 * Builds the problem report's system summary and its mailto link. systemSummary(bool) gathers
 * os-release and the kernel release from this machine. It then hands the raw bytes to the other
 * overload, which extracts PRETTY_NAME, passes the text through repairUtf8 and formats three
 * lines. mailUrlText percent-encodes the subject and body itself, so mailUrl can parse the result
 * in strict mode.
 */
#include "problem_report.h"

#include "model/app_version.h"
#include "model/product_site.h"
#include "scankit/base/utf8.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>

#include <sys/utsname.h>

#include <string_view>

namespace hollowmere {

namespace {

QString repaired(const QByteArray& bytes) {
    return QString::fromStdString(repairUtf8(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))));
}

// An os-release value: shell-like, optionally in double or single quotes; inside double
// quotes (and bare) a backslash takes the next character literally.
QByteArray unquoted(QByteArray value) {
    value = value.trimmed();
    // Single-quoted values are taken literally, with no backslash handling. In a double-quoted or
    // bare value, "a\"b" gives a"b.
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') return value.mid(1, value.size() - 2);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.mid(1, value.size() - 2);
    QByteArray out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A trailing lone backslash has no next character, so it is kept.
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        out += value[i];
    }
    return out;
}

std::optional<QByteArray> readFile(const char* path) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // Reads at most 64 KiB.
    return file.read(64 * 1024);
}

} // namespace

std::optional<QString> ProblemReport::prettyName(const QByteArray& osRelease) {
    std::optional<QString> name;
    for (const QByteArray& line : osRelease.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.startsWith("PRETTY_NAME=")) continue;
        // sizeof counts the terminating NUL, so subtracting 1 gives the 12-character prefix
        // length.
        const QByteArray value = unquoted(trimmed.mid(int(sizeof("PRETTY_NAME=")) - 1));
        // A later assignment wins, as in the shell.
        name = value.isEmpty() ? std::nullopt : std::optional<QString>(repaired(value));
    }
    return name;
}

QString ProblemReport::systemSummary(const QString& versionText, const std::optional<QByteArray>& osRelease,
                                     const std::optional<QByteArray>& kernelRelease, bool fullDiskAccess) {
    // With no file, or no PRETTY_NAME in it, the name is "Linux".
    QString system = (osRelease ? prettyName(*osRelease) : std::nullopt).value_or(QStringLiteral("Linux"));
    // An empty kernel release adds no parentheses.
    if (kernelRelease && !kernelRelease->isEmpty()) system += QStringLiteral(" (") + repaired(*kernelRelease) + ')';
    const QString access = fullDiskAccess
                               ? QCoreApplication::translate("ProblemReport", "Full Disk Access: allowed")
                               : QCoreApplication::translate("ProblemReport", "Full Disk Access: not allowed");
    return QStringLiteral("Hollowmere ") + versionText + '\n' + system + '\n' + access;
}

QString ProblemReport::systemSummary(bool fullDiskAccess) {
    std::optional<QByteArray> osRelease = readFile("/etc/os-release");
    // /etc/os-release is tried first, then /usr/lib/os-release.
    if (!osRelease) osRelease = readFile("/usr/lib/os-release");
    std::optional<QByteArray> kernelRelease;
    struct utsname names {};
    // If uname fails, the summary simply has no kernel release.
    if (::uname(&names) == 0) kernelRelease = QByteArray(names.release);
    return systemSummary(AppVersion::text(), osRelease, kernelRelease, fullDiskAccess);
}

QByteArray ProblemReport::percentEncoded(const QString& text) {
    // Characters outside this set are escaped, including space, '&' and '='. That keeps the
    // subject and body from splitting the query.
    static constexpr std::string_view unreserved = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    // Reserves the worst case, in which every byte becomes three.
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        if (unreserved.find(c) != std::string_view::npos) {
            out += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            // The high nibble comes first. UTF-8 "é" is C3 A9: 0xC3 >> 4 = 12 gives 'C', and 0xC3
            // & 0xF = 3 gives '3', so it is written %C3%A9.
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        }
    }
    return out;
}

QByteArray ProblemReport::mailUrlText(const QString& versionText, const QString& summary) {
    const QString subject = QCoreApplication::translate("ProblemReport", "Problem with Hollowmere ") + versionText;
    const QString body =
        QCoreApplication::translate("ProblemReport", "What happened, and what were you doing just before?") +
        QStringLiteral("\n\n\n\n") + summary + '\n';
    // The address is appended as it is; only the subject and the body go through percentEncoded.
    return QByteArray("mailto:") + ProductSite::supportAddress + "?subject=" + percentEncoded(subject) +
           "&body=" + percentEncoded(body);
}

QUrl ProblemReport::mailUrl(const QString& versionText, const QString& summary) {
    // Strict mode parses the bytes exactly as built. Every escape in them comes from
    // percentEncoded.
    return QUrl::fromEncoded(mailUrlText(versionText, summary), QUrl::StrictMode);
}

QString ProblemReport::informativeText() {
    // %1 is filled with the support address. The closing line follows after a blank line.
    return QCoreApplication::translate("ProblemReport",
                                       "Email %1 and tell us what happened and what you were doing "
                                       "just before. If you attach a screenshot, check what it shows: "
                                       "the map and the list show the names of your files and folders.")
               .arg(QString::fromLatin1(ProductSite::supportAddress)) +
           QStringLiteral("\n\n") + QCoreApplication::translate("ProblemReport", "The email already includes:");
}

} // namespace hollowmere
