#include "scankit/tree/file_tree.h"

#include "scankit/base/saturating.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace hollowmere {

namespace {

using Node = FileTree::Node;

constexpr auto removedBit = static_cast<uint8_t>(FileTree::Flags::removed);
constexpr auto datalessBits = static_cast<uint8_t>(FileTree::Flags::dataless | FileTree::Flags::containsDataless);
// On a rescanned folder these describe the folder's own entry and stay; these come from the scan.
constexpr uint8_t keptOnReplace = 0x5a;  // mountPoint, hardLink, removed, otherNames
constexpr uint8_t takenOnReplace = 0x85; // restricted, dataless, containsDataless

bool isRemoved(const Node& n) {
    return n.flags & removedBit;
}

// A change of size as magnitude and direction: sizes use the whole unsigned 64-bit range.
struct SizeChange {
    uint64_t amount = 0;
    bool shrinks = false;

    static SizeChange between(uint64_t from, uint64_t to) {
        return to >= from ? SizeChange{to - from, false} : SizeChange{from - to, true};
    }
    uint64_t applied(uint64_t size) const {
        if (shrinks) return size > amount ? size - amount : 0;
        return Saturating::add(size, amount);
    }
};

uint32_t itemsApplied(uint32_t items, int64_t change) {
    const int64_t result = int64_t{items} + change;
    return static_cast<uint32_t>(std::clamp<int64_t>(result, 0, std::numeric_limits<uint32_t>::max()));
}

// Grows to at least `needed`, and by at least half, so that a series of rescans does not copy
// the arrays every time.
template <class T> void growFor(std::vector<T>& v, size_t needed) {
    if (v.capacity() >= needed) return;
    v.reserve(std::max(needed, v.capacity() + v.capacity() / 2));
}

// The live children of a node are positions [firstChild, firstChild + childCount) of `order`,
// kept largest first; `positions` is order's inverse. These work on that run without
// allocating and keep the two arrays each other's inverse.
class Runs {
public:
    Runs(std::vector<Node>& nodes, std::vector<int32_t>& order, std::vector<int32_t>& positions,
         std::vector<NodeID>* reordered)
        : nodes_(nodes)
        , order_(order)
        , positions_(positions)
        , reordered_(reordered) {}

    // Position of x among its parent's live children, or -1 when x is not live there.
    int64_t livePosition(int32_t x) const {
        const Node& p = nodes_[static_cast<size_t>(nodes_[static_cast<size_t>(x)].parent)];
        const int64_t k = positions_[static_cast<size_t>(x)];
        const int64_t first = p.firstChild, end = first + p.childCount;
        if (k >= first && k < end && order_[static_cast<size_t>(k)] == x) return k;
        if (k >= 0 && static_cast<size_t>(k) < order_.size() && order_[static_cast<size_t>(k)] == x) return -1;
        // Only an order read from outside that names a node twice gets here: search the run.
        const auto found = std::find(order_.begin() + first, order_.begin() + end, x);
        return found == order_.begin() + end ? -1 : found - order_.begin();
    }

    void swap(size_t i, size_t j) {
        std::swap(order_[i], order_[j]);
        positions_[static_cast<size_t>(order_[i])] = static_cast<int32_t>(i);
        positions_[static_cast<size_t>(order_[j])] = static_cast<int32_t>(j);
    }

    // Moves the entry at `from` to `to` (from <= to), shifting those between one place toward
    // the front: they keep their relative order.
    void moveBack(size_t from, size_t to) {
        const auto at = order_.begin() + static_cast<ptrdiff_t>(from);
        std::rotate(at, at + 1, order_.begin() + static_cast<ptrdiff_t>(to) + 1);
        for (size_t k = from; k <= to; ++k)
            positions_[static_cast<size_t>(order_[k])] = static_cast<int32_t>(k);
    }

    // Moves the entry at `position` past strictly larger or smaller siblings, so that equal
    // sizes keep their relative order. True when it moved.
    bool moveIntoPlace(const Node& parent, size_t position) {
        const auto first = static_cast<size_t>(parent.firstChild);
        const size_t end = first + static_cast<size_t>(parent.childCount);
        const uint64_t size = sizeOf(order_[position]);
        size_t i = position;
        while (i + 1 < end && sizeOf(order_[i + 1]) > size) {
            swap(i, i + 1);
            ++i;
        }
        while (i > first && sizeOf(order_[i - 1]) < size) {
            swap(i, i - 1);
            --i;
        }
        return i != position;
    }

    // Puts x back in size order among its live siblings after its size changed, and notes
    // its parent as reordered when it moved.
    void reposition(int32_t x) {
        const int64_t position = livePosition(x);
        if (position < 0) return;
        const int32_t parent = nodes_[static_cast<size_t>(x)].parent;
        if (moveIntoPlace(nodes_[static_cast<size_t>(parent)], static_cast<size_t>(position)) && reordered_) {
            reordered_->push_back(NodeID{parent});
        }
    }

    // Applies a change of x's subtree to x's ancestors from `from` upwards. A removed node's
    // parent does not count it, so the walk ends at the first removed node; for a live start
    // that is the root.
    void propagate(int32_t from, SizeChange size, int64_t items) {
        if (size.amount == 0 && items == 0) return;
        for (int32_t i = from; i >= 0;) {
            Node& n = nodes_[static_cast<size_t>(i)];
            n.size = size.applied(n.size);
            n.items = itemsApplied(n.items, items);
            if (isRemoved(n) || n.parent < 0) return;
            reposition(i);
            i = n.parent;
        }
    }

private:
    uint64_t sizeOf(int32_t k) const { return nodes_[static_cast<size_t>(k)].size; }

    std::vector<Node>& nodes_;
    std::vector<int32_t>& order_;
    std::vector<int32_t>& positions_;
    std::vector<NodeID>* reordered_;
};

} // namespace

void FileTree::remove(NodeID id, std::vector<NodeID>* reordered) {
    if (id.index <= 0 || id.index >= count() || positions_.size() != nodes_.size()) return;
    Node& x = nodes_[static_cast<size_t>(id.index)];
    if (isRemoved(x) || x.parent < 0) return;
    x.flags |= removedBit;

    Runs runs(nodes_, order_, positions_, reordered);
    Node& p = nodes_[static_cast<size_t>(x.parent)];
    if (const int64_t i = runs.livePosition(id.index); i >= 0) {
        // x becomes the first of the removed tail; the live siblings keep their order.
        runs.moveBack(static_cast<size_t>(i), static_cast<size_t>(p.firstChild + p.childCount - 1));
        --p.childCount;
    }
    runs.propagate(x.parent, SizeChange{x.size, true}, -(int64_t{x.items} + 1));
}

void FileTree::removeBatch(std::span<const NodeID> ids, std::vector<NodeID>* reordered) {
    if (positions_.size() != nodes_.size()) return;
    Runs runs(nodes_, order_, positions_, nullptr);

    // What a node loses from below. A parent's index is below its children's, so the pending
    // loss with the largest index has nothing pending under it: it is complete.
    struct Loss {
        int32_t node;
        uint64_t size;
        int64_t items;
    };
    const auto lowerNode = [](const Loss& a, const Loss& b) { return a.node < b.node; };
    std::vector<Loss> losses;
    // A child that leaves its parent's live run (`taken` >= 0: its rank in ids) or shrank and
    // must find its place again (-1).
    struct Moved {
        int32_t parent;
        int32_t position;
        int32_t node;
        int64_t taken;
    };
    std::vector<Moved> moved;

    int64_t rank = 0;
    for (const NodeID id : ids) {
        if (id.index <= 0 || id.index >= count()) continue;
        Node& x = nodes_[static_cast<size_t>(id.index)];
        if (isRemoved(x) || x.parent < 0) continue;
        if (const int64_t at = runs.livePosition(id.index); at >= 0)
            moved.push_back({x.parent, static_cast<int32_t>(at), id.index, rank++});
        x.flags |= removedBit;
        losses.push_back({x.parent, x.size, int64_t{x.items} + 1});
        std::push_heap(losses.begin(), losses.end(), lowerNode);
    }

    // Sizes and counts, each ancestor once; as in remove(), a removed node takes the loss and
    // passes it no further.
    while (!losses.empty()) {
        std::pop_heap(losses.begin(), losses.end(), lowerNode);
        Loss loss = losses.back();
        losses.pop_back();
        while (!losses.empty() && losses.front().node == loss.node) {
            std::pop_heap(losses.begin(), losses.end(), lowerNode);
            const Loss& same = losses.back();
            loss.size = SizeChange{loss.size, false}.applied(same.size);
            loss.items += same.items;
            losses.pop_back();
        }
        Node& n = nodes_[static_cast<size_t>(loss.node)];
        n.size = SizeChange{loss.size, true}.applied(n.size);
        n.items = itemsApplied(n.items, -loss.items);
        if (isRemoved(n) || n.parent < 0) continue;
        if (const int64_t at = runs.livePosition(loss.node); at >= 0)
            moved.push_back({n.parent, static_cast<int32_t>(at), loss.node, -1});
        losses.push_back({n.parent, loss.size, loss.items});
        std::push_heap(losses.begin(), losses.end(), lowerNode);
    }

    // Each touched run once, nearest parents first: the children that stay keep their order,
    // the shrunk ones are merged back in by size (ties by their old place), and those taken out
    // start the removed tail, the last taken first.
    std::sort(moved.begin(), moved.end(), [](const Moved& a, const Moved& b) {
        return a.parent != b.parent ? a.parent > b.parent : a.position < b.position;
    });
    struct Entry {
        int32_t node;
        int32_t position;
    };
    std::vector<Entry> kept, shrunk, merged;
    std::vector<Moved> taken;
    for (auto group = moved.begin(); group != moved.end();) {
        const auto groupEnd =
            std::find_if(group, moved.end(), [&](const Moved& m) { return m.parent != group->parent; });
        Node& p = nodes_[static_cast<size_t>(group->parent)];
        const auto first = static_cast<size_t>(p.firstChild);
        const size_t end = first + static_cast<size_t>(p.childCount);
        kept.clear();
        shrunk.clear();
        taken.clear();
        auto next = group;
        for (size_t k = first; k < end; ++k) {
            const Entry entry{order_[k], static_cast<int32_t>(k)};
            if (next != groupEnd && static_cast<size_t>(next->position) == k) {
                if (next->taken >= 0)
                    taken.push_back(*next);
                else
                    shrunk.push_back(entry);
                ++next;
            } else {
                kept.push_back(entry);
            }
        }
        const auto larger = [this](const Entry& a, const Entry& b) {
            const uint64_t sa = nodes_[static_cast<size_t>(a.node)].size, sb = nodes_[static_cast<size_t>(b.node)].size;
            return sa != sb ? sa > sb : a.position < b.position;
        };
        std::sort(shrunk.begin(), shrunk.end(), larger);
        merged.clear();
        std::merge(kept.begin(), kept.end(), shrunk.begin(), shrunk.end(), std::back_inserter(merged), larger);
        std::sort(taken.begin(), taken.end(), [](const Moved& a, const Moved& b) { return a.taken > b.taken; });

        size_t k = first;
        bool newOrder = false;
        for (size_t i = 0; i < merged.size(); ++i, ++k) {
            newOrder = newOrder || (i > 0 && merged[i].position < merged[i - 1].position);
            order_[k] = merged[i].node;
        }
        for (const Moved& m : taken)
            order_[k++] = m.node;
        for (k = first; k < end; ++k)
            positions_[static_cast<size_t>(order_[k])] = static_cast<int32_t>(k);
        p.childCount -= static_cast<int32_t>(taken.size());
        if (newOrder && reordered) reordered->push_back(NodeID{group->parent});
        group = groupEnd;
    }
}

bool FileTree::restore(NodeID id, std::vector<NodeID>* reordered) {
    if (id.index <= 0 || id.index >= count() || positions_.size() != nodes_.size()) return false;
    Node& x = nodes_[static_cast<size_t>(id.index)];
    if (!isRemoved(x) || x.parent < 0 || x.parent >= count()) return false;
    for (int32_t a = x.parent; a >= 0; a = nodes_[static_cast<size_t>(a)].parent) {
        if (isRemoved(nodes_[static_cast<size_t>(a)])) return false;
    }

    Node& p = nodes_[static_cast<size_t>(x.parent)];
    const auto tail = static_cast<size_t>(p.firstChild) + static_cast<size_t>(p.childCount);
    size_t k = tail;
    for (;; ++k) {
        if (k >= order_.size()) return false;
        const int32_t entry = order_[k];
        if (entry == id.index) break;
        const Node& sibling = nodes_[static_cast<size_t>(entry)];
        if (sibling.parent != x.parent || !isRemoved(sibling)) return false;
    }

    Runs runs(nodes_, order_, positions_, reordered);
    runs.swap(tail, k);
    ++p.childCount;
    x.flags &= static_cast<uint8_t>(~removedBit);
    runs.moveIntoPlace(p, tail);
    runs.propagate(x.parent, SizeChange{x.size, false}, int64_t{x.items} + 1);
    return true;
}

void FileTree::replaceContents(NodeID of, const FileTree& with, bool readAsAdministrator,
                               std::vector<NodeID>* reordered) {
    if (&with == this) {
        // Appending a tree to itself would read arrays while they grow.
        const FileTree copy = with;
        replaceContents(of, copy, readAsAdministrator, reordered);
        return;
    }
    if (of.index < 0 || of.index >= count()) throw std::out_of_range("replaceContents: no such node");
    if (order_.size() != nodes_.size()) throw std::invalid_argument("replaceContents: the tree is not finished");
    if (with.order_.size() != with.nodes_.size() || with.nodes_.empty()) {
        throw std::invalid_argument("replaceContents: the new contents are not a finished tree");
    }
    const size_t added = with.nodes_.size() - 1;
    if (nodes_.size() + added > maxNodes || uint64_t{names_.size()} + with.names_.size() > maxNameBytes) {
        throw std::length_error("replaceContents: the tree would hold too many items");
    }
    // Reserve first, so a failed allocation leaves the tree as it was.
    growFor(nodes_, nodes_.size() + added);
    growFor(order_, order_.size() + added);
    growFor(positions_, positions_.size() + added);
    growFor(names_, names_.size() + with.names_.size());

    // The old subtree stops counting. Subtrees removed earlier are marked already.
    std::vector<int32_t> pending(childIndexes(of).begin(), childIndexes(of).end());
    while (!pending.empty()) {
        const int32_t k = pending.back();
        pending.pop_back();
        const auto live = childIndexes(NodeID{k});
        pending.insert(pending.end(), live.begin(), live.end());
        nodes_[static_cast<size_t>(k)].flags |= removedBit;
    }

    // Node k of `with` becomes node k + shift; its order runs line up with its node runs.
    const auto base = static_cast<int64_t>(nodes_.size());
    const int64_t shift = base - 1;
    const auto nameShift = static_cast<uint32_t>(names_.size());
    names_.insert(names_.end(), with.names_.begin(), with.names_.end());
    for (size_t k = 1; k < with.nodes_.size(); ++k) {
        Node n = with.nodes_[k];
        n.nameStart += nameShift;
        n.parent = n.parent == 0 ? of.index : static_cast<int32_t>(n.parent + shift);
        n.firstChild = static_cast<int32_t>(n.firstChild + shift);
        nodes_.push_back(n);
    }
    positions_.resize(nodes_.size(), -1);
    for (size_t j = 1; j < with.order_.size(); ++j) {
        const auto entry = static_cast<int32_t>(with.order_[j] + shift);
        order_.push_back(entry);
        // A sound tree never lists its root again; one that does must not move an old node.
        if (entry >= base && static_cast<size_t>(entry) < nodes_.size())
            positions_[static_cast<size_t>(entry)] = static_cast<int32_t>(order_.size() - 1);
    }

    rescannedAt_[of.index] = with.scannedAt_;
    for (const auto& [k, date] : with.rescannedAt_) {
        if (k > 0) rescannedAt_[static_cast<int32_t>(k + shift)] = date;
    }
    closedReasons_.erase(of.index);
    for (const auto& [k, reason] : with.closedReasons_)
        closedReasons_[k == 0 ? of.index : static_cast<int32_t>(k + shift)] = reason;

    Node& target = nodes_[static_cast<size_t>(of.index)];
    const Node& fresh = with.nodes_[0];
    const uint64_t oldSize = target.size;
    const uint32_t oldItems = target.items;
    target.size = fresh.size;
    target.childCount = fresh.childCount;
    target.items = fresh.items;
    // A childless root's firstChild means nothing; past the end no old child can be found in
    // the folder's run (restore() looks there), so the replaced children stay out for good.
    target.firstChild = added == 0 ? static_cast<int32_t>(base) : static_cast<int32_t>(fresh.firstChild + shift);
    target.flags = static_cast<uint8_t>((target.flags & keptOnReplace) | (fresh.flags & takenOnReplace) |
                                        (readAsAdministrator ? static_cast<uint8_t>(Flags::readAsAdministrator) : 0));

    if (fresh.flags & datalessBits) {
        for (int32_t a = target.parent; a >= 0; a = nodes_[static_cast<size_t>(a)].parent) {
            nodes_[static_cast<size_t>(a)].flags |= static_cast<uint8_t>(Flags::containsDataless);
        }
    }

    if (of.index == 0) return;
    Runs runs(nodes_, order_, positions_, reordered);
    runs.reposition(of.index);
    // A removed folder is not counted by its parent: its new size waits for a restore.
    if (!isRemoved(target)) {
        runs.propagate(target.parent, SizeChange::between(oldSize, target.size),
                       int64_t{target.items} - int64_t{oldItems});
    }
}

bool FileTree::graft(const FileTree& tree, NodeID at, bool readAsAdministrator, std::vector<NodeID>* reordered) {
    if (at.index < 0 || at.index >= count()) return false;
    if (pathBytes(at) != tree.rootPath_) return false;
    replaceContents(at, tree, readAsAdministrator, reordered);
    return true;
}

} // namespace hollowmere
