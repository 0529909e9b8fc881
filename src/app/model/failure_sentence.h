#pragma once

#include "scankit/trash/trash_mover.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace hollowmere {

// The user's sentences for why something the helper or the Trash was asked to do did not happen:
// the helper's short words, and the failures of the mover the app runs itself for the user's own
// items. The two roads share every sentence, and each sentence is translated.
namespace FailureSentence {

// The English sentence for one of the helper's words; none for a word without one.
std::optional<std::string> english(std::string_view word);
// The same sentence, translated.
std::optional<QString> forWord(std::string_view word);
// The translated sentence for a failure of the app's own mover.
QString forTrashFailure(const TrashMover::Failure& failure);

} // namespace FailureSentence

} // namespace hollowmere
