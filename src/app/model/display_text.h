#pragma once

#include <QString>

#include <string_view>

namespace hollowmere {

// The one way a name from the file system becomes text for the screen: invalid UTF-8 is
// repaired (as the tree repairs it) and every control character is shown by a visible
// stand-in (a line break by U+23CE, a tab by U+21E5, the others by their pictures U+2400 + c
// and U+2421), so a name with a line break stays on one line and the break stays visible. The result is for showing and
// reading out only, never a path.
namespace DisplayText {

QString name(std::string_view bytes);
// Text that already is a QString (a scan target's name, say), on one line the same way.
QString oneLine(QString text);

} // namespace DisplayText

} // namespace hollowmere
