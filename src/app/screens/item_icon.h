#pragma once

#include "scankit/tree/file_tree.h"

#include <QIcon>
#include <string_view>

namespace hollowmere {

// The symbol of an item in the lists, the chips and the menus. A flag that tells why the item
// looks the way it does (no access, read by the helper, another disk, in the cloud) wins over
// its kind.
namespace ItemIcon {

std::string_view symbol(FileTree::Kind kind, FileTree::Flags flags);
QIcon icon(FileTree::Kind kind, FileTree::Flags flags);
inline QIcon icon(const FileTree& tree, NodeID node) {
    return icon(tree.kind(node), tree.flags(node));
}

} // namespace ItemIcon

} // namespace hollowmere
