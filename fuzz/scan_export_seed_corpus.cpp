// Writes a few scan exports into a folder, as seeds for scan_export_fuzz: one as ncdu writes
// them, one as gdu does, and one with every field and escape the reader knows.
#include "seed_file.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Covers an excluded mount, a folder with a read error, nested folders, two entries sharing an
// inode with hlnkc and nlink 2, a non-regular entry and escaped quotes, backslashes and a newline;
// the literal is split after the \xfe escape because a following 'b' would otherwise be read as
// one more hex digit of it.
constexpr std::string_view ncdu =
    "[1,2,{\"progname\":\"ncdu\",\"progver\":\"1.18\",\"timestamp\":1797146419},\n"
    "[{\"name\":\"/tmp/fx\",\"asize\":4096,\"dsize\":4096,\"dev\":65024},\n"
    "[{\"name\":\"mnt\",\"dev\":41,\"excluded\":\"othfs\"}],\n"
    "[{\"name\":\"closed\",\"asize\":4096,\"dsize\":4096,\"read_error\":true}],\n"
    "[{\"name\":\"a\",\"asize\":4096,\"dsize\":4096},\n"
    "[{\"name\":\"b\",\"asize\":4096,\"dsize\":4096},\n"
    "{\"name\":\"f1link\",\"asize\":6,\"dsize\":4096,\"ino\":10953882,\"hlnkc\":true,\"nlink\":2}],\n"
    "{\"name\":\"fifo\",\"notreg\":true},\n"
    "{\"name\":\"\xff\xfe"
    "bad\",\"asize\":1,\"dsize\":4096},\n"
    "{\"name\":\"f1\",\"asize\":6,\"dsize\":4096,\"ino\":10953882,\"hlnkc\":true,\"nlink\":2},\n"
    "{\"name\":\"new\\nline\",\"asize\":1,\"dsize\":4096},\n"
    "{\"name\":\"q\\\"uo\\\\te\",\"asize\":1,\"dsize\":4096}],\n"
    "{\"name\":\"big\",\"asize\":10000,\"dsize\":12288}]]\n";

// Folders carry only mtime and no sizes, and the hard-linked f1link has ino and hlnkc but no
// nlink, so the reader must cope with those fields being absent.
constexpr std::string_view gdu =
    "[1,2,{\"progname\":\"gdu\",\"progver\":\"5.22.0\",\"timestamp\":1797147000},\n"
    "[{\"name\":\"/tmp/fx\",\"mtime\":1797146419},\n"
    "[{\"name\":\"a\",\"mtime\":1797146419},\n"
    "{\"name\":\"f1\",\"asize\":6,\"dsize\":4096,\"mtime\":1797146419},\n"
    "{\"name\":\"sym\",\"asize\":2,\"mtime\":1797146419,\"notreg\":true},\n"
    "{\"name\":\"\\ufffd\\ufffdbad\",\"asize\":1,\"dsize\":4096,\"mtime\":1797146419},\n"
    "[{\"name\":\"b\",\"mtime\":1797146419},\n"
    "{\"name\":\"f1link\",\"asize\":6,\"dsize\":4096,\"mtime\":1797146419,\"ino\":1,\"hlnkc\":true}]]]]\n";

// The header's unknown extra key holds a nested array, object and null that the reader must skip;
// a name uses a surrogate-pair escape along with \t and \/ escapes, l and m share inode 5 while
// claiming three links, and unlike the other seeds this text has no trailing newline.
constexpr std::string_view extended =
    "[1,1,{\"progname\":\"x\",\"extra\":[1,{\"k\":null}]},[{\"name\":\"/\",\"uid\":0,\"gid\":0,\"mode\":16877},"
    "{\"name\":\"\\ud83d\\ude00\\u00e9\\t\\/\",\"dsize\":512,\"excluded\":\"pattern\"},"
    "[{\"name\":\"Tool.app\",\"dev\":9},{\"name\":\"l\",\"ino\":5,\"nlink\":3,\"dsize\":1},"
    "{\"name\":\"m\",\"ino\":5,\"nlink\":3,\"dsize\":1}],"
    "{\"name\":\"k\",\"excluded\":\"kernfs\"},{\"name\":\"e\",\"read_error\":true,\"dsize\":7}]]";

bool write(const std::string& folder, const char* name, std::string_view text) {
    return writeSeed(folder + "/" + name, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    // The && chain stops at the first seed that fails, so any later seeds are not written.
    const bool ok = write(folder, "ncdu", ncdu) && write(folder, "gdu", gdu) && write(folder, "extended", extended);
    if (!ok) std::fprintf(stderr, "couldn't write the seeds into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
