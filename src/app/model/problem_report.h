#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace hollowmere {

// What a problem report carries: a short summary of the system and a mail draft to the
// project's support address.
namespace ProblemReport {

// Three lines: "Hollowmere VERSION", the distribution's name with the kernel release in
// parentheses, and whether the app has full disk access. `osRelease` is the text of
// os-release; absent or without PRETTY_NAME the distribution reads "Linux". Without a kernel
// release the second line ends after the name.
QString systemSummary(const QString& versionText, const std::optional<QByteArray>& osRelease,
                      const std::optional<QByteArray>& kernelRelease, bool fullDiskAccess);
// The same for this system and build.
QString systemSummary(bool fullDiskAccess);

// PRETTY_NAME from the text of an os-release file, unquoted; absent when it has none.
std::optional<QString> prettyName(const QByteArray& osRelease);

// Every byte of the UTF-8 text outside A-Z a-z 0-9 - . _ ~ as %XX (upper-case hexadecimal).
QByteArray percentEncoded(const QString& text);
// "mailto:ADDRESS?subject=...&body=..." with the subject "Problem with Hollowmere VERSION" and
// the body asking what happened, then `summary`.
QByteArray mailUrlText(const QString& versionText, const QString& summary);
QUrl mailUrl(const QString& versionText, const QString& summary);

// The alert's informative text, naming the support address.
QString informativeText();

} // namespace ProblemReport

} // namespace hollowmere
