#pragma once

#include <chrono>

namespace hollowmere {

// Wall-clock dates: scan dates, birth times and trash deletion dates are all compared in it.
using Clock = std::chrono::system_clock;
using Date = Clock::time_point;

} // namespace hollowmere
