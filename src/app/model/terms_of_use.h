#pragma once

#include <QDateTime>

namespace hollowmere {

class Settings;

// The terms of use the user must accept before anything else, and the record of acceptance.
namespace TermsOfUse {

// A stored version other than this one counts as not accepted: the terms screen returns.
inline constexpr const char* currentVersion = "2026-12-02";

bool accepted(const Settings& settings);
// Stores the current version and the moment of acceptance.
void recordAcceptance(Settings& settings, const QDateTime& now);

} // namespace TermsOfUse

} // namespace hollowmere
