/*
 * Serializes a FileTree as a nested JSON array: a header with the producer's name, version and
 * scan time, then each folder as an array whose first element is its own object and whose other
 * elements are its children. write walks the tree depth-first with an explicit stack instead of
 * recursion. Text goes into a single Output buffer and is flushed to the descriptor in blocks of
 * about a megabyte. writeFile opens and truncates the target path, runs write, then checks close
 * as well.
 */
#include "scankit/exchange/scan_export.h"

#include "scankit/base/unique_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace hollowmere::ScanExport {

namespace {

using Kind = FileTree::Kind;
using Flags = FileTree::Flags;

// Flush threshold; the reserve adds 4096 bytes so the item appended just past it usually fits
// without regrowing the buffer.
constexpr size_t blockBytes = 1 << 20;

class Output {
public:
    explicit Output(int fd)
        : fd_(fd) {
        buffer_.reserve(blockBytes + 4096);
    }

    std::string& text() { return buffer_; }

    // The check runs only after an item is appended, so the buffer can pass blockBytes by one
    // item's text before it drains.
    void flushIfFull() {
        if (buffer_.size() >= blockBytes) flush();
    }

    // A short write is resumed from where it stopped, e.g. 300000 bytes written leaves the rest
    // for the next call; on a non-EINTR error it throws and the buffer is not cleared.
    void flush() {
        std::string_view bytes = buffer_;
        while (!bytes.empty()) {
            const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
            if (written < 0) {
                if (errno == EINTR) continue;
                throw std::system_error(errno, std::generic_category(), "couldn't write the scan export");
            }
            bytes.remove_prefix(static_cast<size_t>(written));
        }
        buffer_.clear();
    }

private:
    int fd_;
    std::string buffer_;
};

template <typename Integer> void appendDecimal(std::string& out, Integer value) {
    // Holds the digits and sign of any 64-bit integer.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

// A JSON string of raw bytes: quotes, backslashes and control bytes escaped, every other byte
// as it is, so names that are not UTF-8 come back unchanged (the tools do the same).
void appendString(std::string& out, std::string_view bytes) {
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        default:
            if (c < 0x20 || c == 0x7f) {
                out.append("\\u00");
                out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 0xf]);
            } else {
                out.push_back(ch);
            }
        }
    }
    out.push_back('"');
}

// An item's object, without the closing brace for a folder's array to follow.
void appendInfo(std::string& out, const FileTree& tree, NodeID id, std::string_view name) {
    out.append("{\"name\":");
    appendString(out, name);
    const auto flags = tree.flags(id);
    const Kind kind = tree.kind(id);
    // Folders and empty files get no dsize key.
    if (!tree.isContainer(id) && tree.size(id) > 0) {
        out.append(",\"dsize\":");
        appendDecimal(out, tree.size(id));
    }
    if (kind == Kind::symlink || kind == Kind::other) out.append(",\"notreg\":true");
    if (contains(flags, Flags::restricted)) out.append(",\"read_error\":true");
    // The documented word: ncdu 1.18 writes "othfs" but reads only "otherfs".
    if (contains(flags, Flags::mountPoint)) out.append(",\"excluded\":\"otherfs\"");
    out.push_back('}');
}

// Stack frame for a folder whose array is still open.
struct Open {
    NodeID folder;
    int32_t next; // position of the next child to write
};

} // namespace

void write(const FileTree& tree, int fd, const Origin& producer) {
    Output output(fd);
    std::string& out = output.text();
    out.append("[1,2,{\"progname\":");
    appendString(out, producer.program);
    out.append(",\"progver\":");
    appendString(out, producer.version);
    out.append(",\"timestamp\":");
    // Seconds since the epoch of the scan time.
    appendDecimal(out, std::chrono::duration_cast<std::chrono::seconds>(tree.scannedAt().time_since_epoch()).count());
    // The bracket opens the root folder's array, which the loop closes.
    out.append("},\n[");
    appendInfo(out, tree, FileTree::root(), tree.rootPath());

    // For a root holding file a and empty folder b this emits `[{root}`, `,\n{a}`, `,\n[{b}`, then
    // `]` for b and `]` for the root.
    std::vector<Open> stack{{FileTree::root(), 0}};
    while (!stack.empty()) {
        Open& top = stack.back();
        // Fetched on each pass because the stack top changes as folders are pushed and popped.
        const auto children = tree.childIndexes(top.folder);
        if (top.next == static_cast<int32_t>(children.size())) {
            out.push_back(']');
            stack.pop_back();
            continue;
        }
        const NodeID child{children[static_cast<size_t>(top.next++)]};
        out.append(",\n");
        if (tree.isContainer(child)) {
            out.push_back('[');
            appendInfo(out, tree, child, tree.nameBytes(child));
            stack.push_back({child, 0}); // `top` is not used again
        } else {
            appendInfo(out, tree, child, tree.nameBytes(child));
        }
        // Checked once per item, so a flush never splits an item across calls.
        output.flushIfFull();
    }
    // Closes the outer array opened by `[1,2`.
    out.append("]\n");
    output.flush();
}

void writeFile(const FileTree& tree, const std::string& path, const Origin& producer) {
    // Replaces any existing file; the 0666 mode is narrowed by the process umask.
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666));
    if (!fd) throw std::system_error(errno, std::generic_category(), "couldn't open " + path);
    write(tree, fd.get(), producer);
    // A failing close can be the only sign of data lost on a network file system.
    if (::close(fd.release()) != 0 && errno != EINTR)
        throw std::system_error(errno, std::generic_category(), "couldn't write " + path);
}

} // namespace hollowmere::ScanExport
