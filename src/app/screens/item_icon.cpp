#include "screens/item_icon.h"

#include "screens/symbols.h"

namespace hollowmere::ItemIcon {

// Maps an item's kind and flags to a symbol name. Flags are tested first in a fixed order:
// restricted, then read as administrator, snapshot, mount point and dataless. Any other kind falls
// back to a dashed question mark.
std::string_view symbol(FileTree::Kind kind, FileTree::Flags flags) {
    using Flags = FileTree::Flags;
    if (contains(flags, Flags::restricted)) return "lock";
    if (contains(flags, Flags::readAsAdministrator)) return "lock.open";
    if (isSnapshot(flags)) return "clock";
    if (contains(flags, Flags::mountPoint)) return "externaldrive";
    if (contains(flags, Flags::dataless)) return "icloud";
    switch (kind) {
    case FileTree::Kind::file:
        return "doc";
    case FileTree::Kind::folder:
        return "folder";
    case FileTree::Kind::package:
        return "shippingbox";
    case FileTree::Kind::symlink:
        return "arrow.up.right.square";
    case FileTree::Kind::other:
        break;
    }
    return "questionmark.square.dashed";
}

QIcon icon(FileTree::Kind kind, FileTree::Flags flags) {
    // Looks the icon up by the same name, so the icon and symbol() always agree.
    return Symbols::icon(symbol(kind, flags));
}

} // namespace hollowmere::ItemIcon
