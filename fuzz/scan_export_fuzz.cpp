// Reads arbitrary bytes as a scan export. What is read must be a sound tree, and writing it out
// and reading that back must give the same tree.
#include "scankit/exchange/scan_export.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <span>

using namespace hollowmere;

namespace {

void writeAndReadBack(const FileTree& tree) {
    const int fd = ::memfd_create("scan-export", MFD_CLOEXEC);
    if (fd < 0) return;
    ScanExport::write(tree, fd, {"fuzz", "1", std::nullopt});
    const off_t size = ::lseek(fd, 0, SEEK_CUR);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (::pread(fd, bytes.data(), bytes.size(), 0) != size) __builtin_trap();
    ::close(fd);
    const FileTree again = ScanExport::read(bytes).tree;
    if (again.count() != tree.count() || again.size(FileTree::root()) != tree.size(FileTree::root()) ||
        again.restrictedFolders().size() != tree.restrictedFolders().size() || again.verify())
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const FileTree tree = ScanExport::read(std::span<const uint8_t>(data, size)).tree;
        if (tree.verify()) __builtin_trap();
        for (int32_t i = 0; i < tree.count(); ++i)
            (void)tree.path(NodeID{i});
        writeAndReadBack(tree);
    } catch (const ScanExport::Error&) {
    }
    return 0;
}
