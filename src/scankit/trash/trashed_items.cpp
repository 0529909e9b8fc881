/*
 * Keeps a report's ledger of trashed items under keys drawn from a counter that only grows, and
 * sums their sizes on request. Entries leave by key, all at once, by the folder they were placed
 * in, or when forgetGone() finds that their recorded place no longer holds the same object.
 */
#include "scankit/trash/trashed_items.h"

#include "scankit/base/saturating.h"

namespace hollowmere {

TrashedItems::Key TrashedItems::add(Item item) {
    const Key key{nextKey_++};
    items_.emplace(key, std::move(item));
    return key;
}

void TrashedItems::remove(Key key) {
    items_.erase(key);
}

void TrashedItems::removeAll() {
    items_.clear();
}

void TrashedItems::forget(std::string_view folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.remove_suffix(1);
    // Trailing slashes are trimmed, but "/" itself is kept. The prefix always ends in "/", so
    // forgetting "/T/a" drops "/T/a" and "/T/a/x" but keeps "/T/ab". Forgetting "/" drops every
    // entry that has an absolute place.
    const std::string prefix = folder == "/" ? std::string("/") : std::string(folder) + "/";
    std::erase_if(items_, [&](const auto& entry) {
        const std::optional<std::string>& place = entry.second.place;
        return place && (*place == folder || place->starts_with(prefix));
    });
}

void TrashedItems::forgetGone() {
    std::erase_if(items_, [](const auto& entry) {
        const Item& item = entry.second;
        if (!item.place || !item.identity) return false;
        const IdentityMatch match = item.identity->check(*item.place);
        return match == IdentityMatch::gone || match == IdentityMatch::different;
    });
}

uint64_t TrashedItems::bytes() const {
    uint64_t total = 0;
    for (const auto& [key, item] : items_)
        total = Saturating::add(total, item.bytes);
    return total;
}

} // namespace hollowmere
