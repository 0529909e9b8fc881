#pragma once

#include "scankit/base/clock.h"
#include "scankit/tree/file_tree.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace hollowmere {

// The JSON scan export that disk-usage tools on servers write and read (format 1.0 to 1.2):
// `[1, minor, {metadata}, [{root}, item, [{folder}, item, ...], ...]]`. A folder is an array
// whose first element describes it; every other item is an object.
namespace ScanExport {

// Where an opened scan came from, as its metadata tell.
struct Origin {
    std::string program; // as written, not necessarily UTF-8
    std::string version;
    std::optional<Date> date;

    friend bool operator==(const Origin&, const Origin&) = default;
};

struct Opened {
    FileTree tree;
    Origin origin;
};

// A file that is not a complete scan export. The message names what was expected and where,
// "expected ':' after a name at byte 81,234"; a file cut short says so.
class Error : public std::exception {
public:
    Error(std::string message, uint64_t offset)
        : message_(std::move(message))
        , offset_(offset) {}

    const std::string& message() const { return message_; }
    uint64_t offset() const { return offset_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
    uint64_t offset_;
};

// Told the bytes read so far and the total now and then; returning false cancels the read.
using Progress = std::function<bool(uint64_t done, uint64_t total)>;

// Builds a finished tree in one pass, with the scanner's rules: `dsize` is the allocated size,
// a folder's own size is not counted, a hard-linked file (dev and ino) is counted at its first
// name, a folder with `read_error` is restricted, a folder excluded as another file system is a
// closed mount point. Names stay the bytes written. Throws Error, or CancellationError when
// `progress` returned false; nothing of a tree survives either.
Opened read(std::span<const uint8_t> bytes, const Progress& progress = {});
// read() over a file, mapped rather than copied; throws std::system_error when it can't be read.
Opened readFile(const std::string& path, const Progress& progress = {});

// Writes the live tree in the same format (minor version 2). The tree keeps no inode numbers,
// so a hard-linked file's further names are written with the size 0 they count for; totals stay
// the same in every reader. Throws std::system_error when a write fails.
void write(const FileTree& tree, int fd, const Origin& producer);
// write() into a new file at `path`, replacing it.
void writeFile(const FileTree& tree, const std::string& path, const Origin& producer);

} // namespace ScanExport

} // namespace hollowmere
