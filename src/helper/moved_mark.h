#pragma once

#include "scankit/trash/trash_mover.h"

#include <string>
#include <string_view>

namespace hollowmere {

// The helper's mark on an item it moved into a Trash: the item's original path in an extended
// attribute of the trusted namespace, which only root can read or write and which a copy by
// anybody else leaves behind. Put-back takes only items that carry the mark of the place they
// go back to, so a caller cannot have the helper place an item of its own anywhere it likes.
namespace MovedMark {

inline constexpr std::string_view attribute = "trusted.org.hollowmere.original";

// The mark as the Trash mover takes it.
TrashMover::Mark forMover();

// The original path an item (an O_PATH descriptor) is marked with; empty when it has none.
std::string of(int item);

} // namespace MovedMark

} // namespace hollowmere
