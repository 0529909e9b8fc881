/*
 * Tests how LocalPath turns raw byte paths into shell text, file URLs and Qt strings, and how
 * DisplayText shows names on screen. Names are std::string bytes that need not be valid UTF-8.
 * Each conversion is checked in both directions where one exists: shell text is run through bash,
 * and URLs are parsed back.
 */
#include "model/display_text.h"
#include "model/local_path.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <string>

namespace hollowmere {
namespace {

// Names as `ls --quoting-style=shell-escape` writes them (it writes "it's" where we close the
// quotes around \'; a shell reads both the same), and what the screen shows.
TEST(LocalPath, ShellTextAndDisplayOfNames) {
    const struct {
        std::string name;
        const char* shell;
        const char* shown;
    } cases[] = {
        {"plain.txt", "plain.txt", "plain.txt"},
        {"-dash", "-dash", "-dash"},
        {"caf\xc3\xa9", "caf\xc3\xa9", "caf\xc3\xa9"},
        {"sp ace", "'sp ace'", "sp ace"},
        {"back\\slash", "'back\\slash'", "back\\slash"},
        {"x$y", "'x$y'", "x$y"},
        {"it's", "'it'\\''s'", "it's"},
        {"bad\xff\xfeutf8.bin", "'bad'$'\\377\\376''utf8.bin'", "bad\xEF\xBF\xBD\xEF\xBF\xBDutf8.bin"},
        {"dir\nwith\nnl", "'dir'$'\\n''with'$'\\n''nl'", "dir\xE2\x8F\x8Ewith\xE2\x8F\x8Enl"},
        {"tab\there", "'tab'$'\\t''here'", "tab\xE2\x87\xA5here"},
        {"a\x1b"
         "b",
         "'a'$'\\033''b'",
         "a\xE2\x90\x9B"
         "b"},
        {"a\x7f"
         "b",
         "'a'$'\\177''b'",
         "a\xE2\x90\xA1"
         "b"},
        {"\xc3\xa9\xff", "'\xc3\xa9'$'\\377'", "\xc3\xa9\xEF\xBF\xBD"},
        {"line\xe2\x80\xa8sep", "line\xe2\x80\xa8sep", "line\xE2\x8F\x8Esep"},
    };
    // Names made only of harmless characters stay bare. Others are single-quoted, with a quote
    // written as 'it'\''s'. A control byte or a byte that is not UTF-8 leaves the quotes as a
    // $'...' escape; for example, \xff becomes $'\377'. A character can stay bare for the shell
    // yet still be replaced on screen.
    for (const auto& c : cases) {
        EXPECT_EQ(LocalPath::shellQuoted(c.name).toStdString(), c.shell) << c.name;
        EXPECT_EQ(DisplayText::name(c.name).toStdString(), c.shown) << c.name;
        // bash, the usual login shell, reads the very bytes back (dash lacks $'...').
        QProcess shell;
        // printf %s adds no newline, so the output must equal the path byte for byte.
        shell.start(QStringLiteral("/bin/bash"),
                    {QStringLiteral("-c"), QStringLiteral("printf %s ") + LocalPath::shellQuoted("/tmp/" + c.name)});
        // Stops this test on a five-second timeout instead of comparing the output of an
        // unfinished process.
        ASSERT_TRUE(shell.waitForFinished(5000));
        EXPECT_EQ(shell.readAllStandardOutput().toStdString(), "/tmp/" + c.name) << c.name;
    }
}

TEST(LocalPath, UrlsCarryEveryByte) {
    const struct {
        std::string path;
        bool folder;
        const char* url;
    } cases[] = {
        {"/data/a b.png", false, "file:///data/a%20b.png"},
        {"/data/bad\xff\xfe", false, "file:///data/bad%FF%FE"},
        {"/data/50%\n#?", false, "file:///data/50%25%0A%23%3F"},
        {"/data/folder", true, "file:///data/folder/"},
        {"/", true, "file:///"},
    };
    // Every byte outside the allowed set is percent-encoded, including %, newline, # and ? and
    // bytes such as \xff, and folders get a trailing slash. fromUrl must recover the original
    // bytes both from the QUrl and from its re-parsed encoded text.
    for (const auto& c : cases) {
        const QUrl url = LocalPath::url(c.path, c.folder);
        EXPECT_EQ(url.toString(QUrl::FullyEncoded).toStdString(), c.url) << c.path;
        EXPECT_EQ(LocalPath::fromUrl(url), c.path) << c.path;
        EXPECT_EQ(LocalPath::fromUrl(QUrl(url.toString(QUrl::FullyEncoded))), c.path) << c.path;
    }
    // Every entry ends with CRLF, the last one included.
    EXPECT_EQ(LocalPath::uriList({"/a", "/b\xff"}), QByteArray("file:///a\r\nfile:///b%FF\r\n"));
    // A URL that is not a file URL gives an empty path.
    EXPECT_EQ(LocalPath::fromUrl(QUrl(QStringLiteral("https://example.org/a"))), "");
    EXPECT_EQ(LocalPath::forQt("/data/caf\xc3\xa9"), QStringLiteral("/data/café"));
    // Bytes that are not valid UTF-8 give nullopt, since a QString could not carry them back
    // unchanged.
    EXPECT_EQ(LocalPath::forQt("/data/bad\xff"), std::nullopt);
}

} // namespace
} // namespace hollowmere
