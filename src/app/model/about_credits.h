#pragma once

#include <QString>

namespace hollowmere {

// The credits of the About panel.
namespace AboutCredits {

// The warranty sentence, then, when `noticesFile` reads as UTF-8, the open-source sentence and
// the notices; the sentence alone otherwise.
QString text(const QString& noticesFile = QStringLiteral(":/ThirdPartyNotices.txt"));

} // namespace AboutCredits

} // namespace hollowmere
