/*
 * Carries path bytes through Qt's URL, string and shell-text forms without losing any byte. URLs
 * percent-encode every byte except '/'. shellQuoted splits a path into single-quoted runs and
 * $'...' escapes, using the byte tests and escaper above it. forQt gives text only when Qt's
 * file-name codec turns it back into the same bytes.
 */
#include "model/local_path.h"

#include "scankit/base/utf8.h"

#include <QFile>

namespace hollowmere::LocalPath {

namespace {

QByteArray bytesOf(std::string_view s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// Bytes a shell takes literally outside quotes (the set ls leaves bare), UTF-8 aside.
bool isBare(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("%+,-./:@_").find(static_cast<char>(c)) != std::string_view::npos;
}

bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

void appendEscaped(QByteArray& out, unsigned char c) {
    switch (c) {
    case '\a':
        out += "\\a";
        return;
    case '\b':
        out += "\\b";
        return;
    case '\t':
        out += "\\t";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\v':
        out += "\\v";
        return;
    case '\f':
        out += "\\f";
        return;
    case '\r':
        out += "\\r";
        return;
    // Any other byte becomes three octal digits. For example, 0x1B gives 0, 3, 3, so it is written
    // as \033.
    default:
        out += '\\';
        out += static_cast<char>('0' + ((c >> 6) & 7));
        out += static_cast<char>('0' + ((c >> 3) & 7));
        out += static_cast<char>('0' + (c & 7));
    }
}

} // namespace

QUrl url(std::string_view path, bool isDirectory) {
    // Only unreserved characters and '/' are left as they are. A byte that is not UTF-8, such as
    // 0xE9, still arrives as %E9.
    QByteArray encoded = bytesOf(path).toPercentEncoding("/");
    if (isDirectory && !encoded.endsWith('/')) encoded += '/';
    return QUrl::fromEncoded("file://" + encoded, QUrl::StrictMode);
}

std::string fromUrl(const QUrl& url) {
    if (!url.isLocalFile()) return {};
    // The fully encoded path keeps the %XX escapes, so decoding them gives back the raw bytes
    // rather than text that may have replaced some of them.
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    std::string path(bytes.constData(), static_cast<size_t>(bytes.size()));
    // Strips every trailing slash but never the last character: "/a//" gives "/a", and "/" stays
    // "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string_view fileName(std::string_view path) {
    const size_t slash = path.rfind('/');
    // With no slash, or for "/", the whole path comes back. A path ending in a slash, such as
    // "a/b/", gives an empty name.
    return slash == std::string_view::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

QString shellQuoted(std::string_view path) {
    bool bare = !path.empty();
    for (size_t i = 0; i < path.size() && bare;) {
        const auto c = static_cast<unsigned char>(path[i]);
        // A length of 0 (a non-bare ASCII byte, or a byte the UTF-8 test rejects) ends the scan,
        // and the path is quoted.
        const size_t n = c < 0x80 ? (isBare(c) ? 1 : 0) : utf8SequenceLength(path, i);
        bare = n > 0;
        i += n;
    }
    if (bare) return QString::fromUtf8(bytesOf(path));

    // Runs of printable text in single quotes; each control or stray byte as $'...' between.
    QByteArray out;
    bool quoted = false, escaped = false;
    // Closes the current mode before opening the next one. Consecutive escaped bytes share one
    // $'...'. Tracing "a", newline, "b" gives 'a'$'\n''b'.
    const auto enter = [&](bool wantQuoted, bool wantEscaped) {
        if (quoted && !wantQuoted) out += '\'';
        if (escaped && !wantEscaped) out += '\'';
        if (wantQuoted && !quoted) out += '\'';
        if (wantEscaped && !escaped) out += "$'";
        quoted = wantQuoted;
        escaped = wantEscaped;
    };
    for (size_t i = 0; i < path.size();) {
        const auto c = static_cast<unsigned char>(path[i]);
        const size_t n = c < 0x80 ? (isControl(c) ? 0 : 1) : utf8SequenceLength(path, i);
        if (n == 0) {
            enter(false, true);
            appendEscaped(out, c);
            ++i;
        } else if (c == '\'') {
            enter(false, false);
            out += "\\'";
            ++i;
        } else {
            enter(true, false);
            out += bytesOf(path.substr(i, n));
            i += n;
        }
    }
    // Closes whichever quote is still open.
    enter(false, false);
    return QString::fromUtf8(out);
}

QByteArray uriList(const std::vector<std::string>& paths) {
    QByteArray list;
    for (const std::string& path : paths)
        list += url(path).toEncoded() + "\r\n";
    return list;
}

std::optional<QString> forQt(std::string_view path) {
    const QByteArray bytes = bytesOf(path);
    QString text = QFile::decodeName(bytes);
    // Text is offered only if encoding it again reproduces exactly the same bytes.
    if (QFile::encodeName(text) != bytes) return std::nullopt;
    return text;
}

} // namespace hollowmere::LocalPath
