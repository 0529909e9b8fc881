#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hollowmere {

// Paths as the file system knows them (bytes, which need not be UTF-8) carried through Qt's
// types without losing a byte: in file:// URLs every byte is percent-encoded, and text is made
// only where a shell or Qt can read the same bytes back.
namespace LocalPath {

// The file:// URL of a path; a folder's ends in "/".
QUrl url(std::string_view path, bool isDirectory = false);
// The path bytes of a local file URL, without a trailing "/" (except for "/"); empty for any
// other URL.
std::string fromUrl(const QUrl& url);
// The last component of a path.
std::string_view fileName(std::string_view path);
// The path as a POSIX shell reads it back, quoted as `ls --quoting-style=shell-escape` quotes
// names: plain when nothing needs quoting, else in single quotes, with control characters and
// bytes that are not UTF-8 as $'\ooo' (or $'\n', $'\t', ...).
QString shellQuoted(std::string_view path);
// text/uri-list data for paths: one file:// URL per line, each ended by CR LF.
QByteArray uriList(const std::vector<std::string>& paths);
// The path for a Qt file API, when Qt turns that text back into exactly these bytes; none
// otherwise (then only the bytes can reach the file).
std::optional<QString> forQt(std::string_view path);

} // namespace LocalPath

} // namespace hollowmere
