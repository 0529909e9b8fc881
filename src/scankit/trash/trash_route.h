#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace hollowmere {

// The rules that decide whose Trash an item goes to and which free name it takes there. Pure:
// the only contact with the disk is the caller's `exists` test.
namespace TrashRoute {

// The lowest user id of an ordinary account (the usual UID_MIN); lower ids are system accounts.
inline constexpr uint32_t firstPersonUID = 1000;

// Whose Trash an item goes to: the caller's when no user's home holds the item or the item
// belongs to a system account; otherwise the user whose home holds it.
uint32_t recipient(uint32_t owner, std::optional<uint32_t> homeHolder, uint32_t caller);

// The longest file name: 255 bytes.
inline constexpr size_t nameLimit = 255;

// stem + " " + number + extension (extension empty or beginning with "."), cut to at most
// `limit` bytes by dropping whole characters from the end of the stem. When the suffix alone
// would be too long, the extension joins the stem and may be cut with it.
std::string numberedName(std::string_view stem, uint32_t number, std::string_view extension, size_t limit = nameLimit);

// `name` when it fits in `limit` bytes and `exists(name)` is false, else the first of
// "stem 2.ext" ... "stem 100000.ext" (cut to `limit` as above) that `exists` says is free; when
// every one is taken, the last (an exclusive move of it then fails rather than replace
// anything). A name longer than `limit` first tries itself cut to fit, the extension kept.
std::string freeName(std::string_view name, const std::function<bool(const std::string&)>& exists,
                     size_t limit = nameLimit);

} // namespace TrashRoute

} // namespace hollowmere
