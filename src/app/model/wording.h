#pragma once

#include <string>
#include <string_view>

namespace hollowmere {

// The names of another system's places and tools and their Linux counterparts. The app's
// texts are written with the Linux words; this table checks that they stay so (every text of
// the catalogue is its own Linux wording) and turns a text worded for the other system into
// the words to write.
namespace Wording {

// The text with every macOS name replaced; a replacement that starts a sentence starts with
// a capital letter.
std::string forLinux(std::string_view text);

} // namespace Wording

} // namespace hollowmere
