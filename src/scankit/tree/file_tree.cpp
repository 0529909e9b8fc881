/*
 * Holds a scanned folder tree in flat arrays: nodes_ with each parent before its children, names_
 * as one byte buffer sliced by each node's nameStart and nameLength, and order_, where each node's
 * children sit in the slice starting at firstChild. positions_ inverts order_, mapping a node to
 * its slot. finish() rolls sizes and counts up to the root, sorts each slice largest first, and
 * then builds positions_. Most queries walk parent links up to the root, whose parent is negative.
 */
#include "scankit/tree/file_tree.h"

#include "scankit/base/utf8.h"
#include "scankit/tree/package_rule.h"

#include <algorithm>

namespace hollowmere {

FileTree::FileTree(std::string rootPath, std::vector<Node> nodes, std::vector<uint8_t> names)
    : nodes_(std::move(nodes))
    , names_(std::move(names))
    , rootPath_(std::move(rootPath))
    , rootIsPackagePart_(PackageRule::pathHasPackageComponent(rootPath_))
    , scannedAt_(Clock::now()) {}

FileTree::FileTree(std::string rootPath, std::vector<Node> nodes, std::vector<uint8_t> names,
                   std::vector<int32_t> order)
    : FileTree(std::move(rootPath), std::move(nodes), std::move(names)) {
    // An order supplied from outside is indexed as untrusted, because it may hold out-of-range
    // entries or name one node twice.
    order_ = std::move(order);
    indexOrder(false);
}

void FileTree::indexOrder(bool trusted) {
    const size_t n = nodes_.size();
    // A value of -1 marks a node that no slot names. With no order, positions_ stays empty, so
    // position() answers nullopt for every node.
    positions_.assign(order_.empty() ? 0 : n, -1);
    if (order_.empty()) return;
    for (size_t k = 0; k < order_.size(); ++k) {
        const int32_t entry = order_[k];
        if (entry >= 0 && static_cast<size_t>(entry) < n)
            positions_[static_cast<size_t>(entry)] = static_cast<int32_t>(k);
    }
    if (trusted) return;
    // An order read from outside may name a node twice; its place among live children wins,
    // which is the place position() and the edits look for.
    for (const Node& p : nodes_) {
        if (p.childCount <= 0 || p.firstChild < 0) continue;
        const auto first = static_cast<size_t>(p.firstChild);
        // A child slice that runs past the end of order_ is cut short there instead of being read
        // beyond it.
        const size_t end = std::min(order_.size(), first + static_cast<size_t>(p.childCount));
        for (size_t k = first; k < end; ++k) {
            const int32_t entry = order_[k];
            if (entry >= 0 && static_cast<size_t>(entry) < n)
                positions_[static_cast<size_t>(entry)] = static_cast<int32_t>(k);
        }
    }
}

void FileTree::finish() {
    const auto n = nodes_.size();
    // Parents always precede their children, so walking backwards completes every node
    // before it is added to its parent.
    for (size_t i = n; i-- > 1;) {
        const Node& child = nodes_[i];
        Node& parent = nodes_[static_cast<size_t>(child.parent)];
        parent.size += child.size;
        parent.items += child.items + 1;
        // A dataless child, or one that contains dataless items, marks its parent. The parent is
        // complete before it is added in turn, so the mark climbs all the way to the root.
        constexpr auto carried = static_cast<uint8_t>(Flags::dataless | Flags::containsDataless);
        if (child.flags & carried) parent.flags |= static_cast<uint8_t>(Flags::containsDataless);
    }

    // order_ starts as the identity. A parent's slice therefore names its children only if they
    // sit consecutively at firstChild in nodes_.
    order_.resize(n);
    for (size_t k = 0; k < n; ++k)
        order_[k] = static_cast<int32_t>(k);

    const Node* data = nodes_.data();
    const auto displayOrder = [data](int32_t a, int32_t b) {
        const uint64_t sa = data[a].size, sb = data[b].size;
        // Larger comes first, and ties go to the lower index, so the result is deterministic.
        // Sizes 5, 9 and 5 at indexes 3, 4 and 5 sort to 4, 3, 5.
        return sa > sb || (sa == sb && a < b);
    };
    for (const Node& node : nodes_) {
        if (node.childCount < 2) continue;
        const auto first = order_.begin() + node.firstChild;
        std::sort(first, first + node.childCount, displayOrder);
    }
    // An identity order that has only been permuted within slices names each node at most once, so
    // the second pass is skipped.
    indexOrder(true);
}

void FileTree::markRootReadAsAdministrator() {
    nodes_[0].flags |= static_cast<uint8_t>(Flags::readAsAdministrator);
}

uint64_t FileTree::storageBytes() const {
    // An estimate of memory use: 32 bytes per node, one byte per name byte, and four bytes per
    // order entry.
    return 32 * static_cast<uint64_t>(nodes_.size()) + names_.size() + 4 * static_cast<uint64_t>(order_.size());
}

std::string_view FileTree::nameBytes(NodeID id) const {
    const Node& n = node(id);
    // These are the raw stored bytes, which need not be valid UTF-8. name() repairs them before
    // returning.
    return {reinterpret_cast<const char*>(names_.data()) + n.nameStart, n.nameLength};
}

std::string FileTree::name(NodeID id) const {
    return repairUtf8(nameBytes(id));
}

std::optional<NodeID> FileTree::parent(NodeID id) const {
    const int32_t p = node(id).parent;
    if (p < 0) return std::nullopt;
    return NodeID{p};
}

std::span<const int32_t> FileTree::childIndexes(NodeID id) const {
    const Node& n = node(id);
    if (n.childCount <= 0) return {};
    return {order_.data() + n.firstChild, static_cast<size_t>(n.childCount)};
}

std::vector<NodeID> FileTree::children(NodeID id) const {
    const auto indexes = childIndexes(id);
    std::vector<NodeID> result;
    result.reserve(indexes.size());
    for (int32_t index : indexes)
        result.push_back(NodeID{index});
    return result;
}

NodeID FileTree::child(int32_t position, NodeID of) const {
    // No bounds check is made here. `position` must be at least 0 and below the parent's
    // childCount.
    return NodeID{order_[static_cast<size_t>(node(of).firstChild + position)]};
}

std::optional<NodeID> FileTree::child(NodeID parent, int64_t row) const {
    if (parent.index < 0 || parent.index >= count() || row < 0) return std::nullopt;
    const Node& p = node(parent);
    if (row >= p.childCount) return std::nullopt;
    return NodeID{order_[static_cast<size_t>(p.firstChild + row)]};
}

std::optional<int32_t> FileTree::position(NodeID id) const {
    // The root, index 0, has no parent slice and therefore no position.
    if (id.index <= 0 || static_cast<size_t>(id.index) >= positions_.size()) return std::nullopt;
    const int32_t parent = node(id).parent;
    const int32_t k = positions_[static_cast<size_t>(id.index)];
    if (parent < 0 || k < 0) return std::nullopt;
    const Node& p = nodes_[static_cast<size_t>(parent)];
    // The recorded slot must lie inside the parent's own slice. If it does not, the node is not
    // among that parent's listed children.
    if (k < p.firstChild || int64_t{k} - p.firstChild >= p.childCount) return std::nullopt;
    // Only an order read from outside that names a node twice can leave a stale place.
    if (order_[static_cast<size_t>(k)] != id.index) return std::nullopt;
    return k - p.firstChild;
}

namespace {

// The root path, then "/" and each name below the root from the top down.
template <typename Name>
std::string joinedPath(const std::string& rootPath, const std::vector<int32_t>& chain, Name name) {
    // For a root of "/", the result starts empty, so a child named "a" yields "/a" rather than
    // "//a".
    std::string result = rootPath == "/" ? std::string() : rootPath;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        result += '/';
        result += name(NodeID{*it});
    }
    return result;
}

} // namespace

std::vector<int32_t> FileTree::chainBelowRoot(NodeID id) const {
    std::vector<int32_t> chain;
    // The chain runs from the node upward and stops before the root. For root → 2 → 7 it is [7,
    // 2], which joinedPath then reads in reverse.
    for (int32_t i = id.index; i > 0; i = nodes_[static_cast<size_t>(i)].parent)
        chain.push_back(i);
    return chain;
}

std::string FileTree::path(NodeID id) const {
    if (id.index == 0) return rootPath_;
    return joinedPath(rootPath_, chainBelowRoot(id), [this](NodeID n) { return repairUtf8(nameBytes(n)); });
}

std::string FileTree::pathBytes(NodeID id) const {
    if (id.index == 0) return rootPath_;
    return joinedPath(rootPath_, chainBelowRoot(id), [this](NodeID n) { return nameBytes(n); });
}

FileTree::FileUrl FileTree::url(NodeID id) const {
    return FileUrl{path(id), isContainer(id)};
}

std::vector<NodeID> FileTree::ancestors(NodeID id) const {
    std::vector<NodeID> chain;
    // This chain includes both the root and the node itself. After the reverse, the root comes
    // first.
    for (int32_t i = id.index; i >= 0; i = nodes_[static_cast<size_t>(i)].parent)
        chain.push_back(NodeID{i});
    std::reverse(chain.begin(), chain.end());
    return chain;
}

bool FileTree::isAncestor(NodeID ancestor, NodeID of) const {
    // The walk starts at the parent, so a node is never its own ancestor.
    for (int32_t i = node(of).parent; i >= 0; i = nodes_[static_cast<size_t>(i)].parent) {
        if (i == ancestor.index) return true;
    }
    return false;
}

bool FileTree::isLive(NodeID id) const {
    if (id.index < 0 || static_cast<size_t>(id.index) >= nodes_.size()) return false;
    // A node counts as removed when it, or any node above it, carries the removed flag.
    for (int32_t i = id.index; i >= 0; i = nodes_[static_cast<size_t>(i)].parent) {
        if (nodes_[static_cast<size_t>(i)].flags & static_cast<uint8_t>(Flags::removed)) return false;
    }
    return true;
}

bool FileTree::isInsidePackage(NodeID id) const {
    if (id.index == 0) return false;
    // If the root path already passes through a package, every node below the root lies inside
    // one.
    if (rootIsPackagePart_) return true;
    for (int32_t i = node(id).parent; i >= 0; i = nodes_[static_cast<size_t>(i)].parent) {
        if (nodes_[static_cast<size_t>(i)].kind == static_cast<uint8_t>(Kind::package)) return true;
    }
    return false;
}

bool FileTree::isReadAsAdministrator(NodeID id) const {
    for (int32_t i = id.index; i >= 0; i = nodes_[static_cast<size_t>(i)].parent) {
        if (nodes_[static_cast<size_t>(i)].flags & static_cast<uint8_t>(Flags::readAsAdministrator)) return true;
    }
    return false;
}

std::vector<NodeID> FileTree::restrictedFolders() const {
    // Parents precede children, so one forward pass knows each parent's liveness.
    std::vector<NodeID> result;
    std::vector<bool> live(nodes_.size());
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const Node& n = nodes_[i];
        const bool removed = n.flags & static_cast<uint8_t>(Flags::removed);
        // A parent's live[] entry is already set here because its index is lower than the child's.
        live[i] = !removed && (n.parent < 0 || live[static_cast<size_t>(n.parent)]);
        if (live[i] && (n.flags & static_cast<uint8_t>(Flags::restricted))) {
            result.push_back(NodeID{static_cast<int32_t>(i)});
        }
    }
    return result;
}

void FileTree::close(NodeID id, ClosedReason reason) {
    mutableNode(id).flags |= static_cast<uint8_t>(Flags::restricted);
    // The reason is stored apart from the flag. closedReason() reports it only while the
    // restricted flag is set.
    closedReasons_[id.index] = reason;
}

std::optional<FileTree::ClosedReason> FileTree::closedReason(NodeID id) const {
    if (!contains(flags(id), Flags::restricted)) return std::nullopt;
    const auto it = closedReasons_.find(id.index);
    return it == closedReasons_.end() ? std::nullopt : std::optional(it->second);
}

uint64_t FileTree::freedByTrashing(NodeID id) const {
    // Trashing a file flagged otherNames is counted as freeing 0 bytes. Every other node counts
    // its full rolled-up size.
    if (kind(id) == Kind::file && contains(flags(id), Flags::otherNames)) return 0;
    return size(id);
}

Date FileTree::scannedSince(NodeID id) const {
    if (!rescannedAt_.empty()) {
        for (int32_t i = id.index; i >= 0; i = nodes_[static_cast<size_t>(i)].parent) {
            // The nearest rescanned node at or above `id` wins. Without one, the time of the whole
            // scan applies.
            if (auto it = rescannedAt_.find(i); it != rescannedAt_.end()) return it->second;
        }
    }
    return scannedAt_;
}

bool operator==(const FileTree& a, const FileTree& b) {
    // positions_ and closedReasons_ are not compared. Two trees that differ only in those are
    // equal.
    return a.rootPath_ == b.rootPath_ && a.rootIsPackagePart_ == b.rootIsPackagePart_ && a.scannedAt_ == b.scannedAt_ &&
           a.nodes_ == b.nodes_ && a.names_ == b.names_ && a.order_ == b.order_ && a.rescannedAt_ == b.rescannedAt_;
}

} // namespace hollowmere
