#pragma once
// The remaining-time estimate of a progress bar: the time since the bar was made, stretched by how
// much of the bar is still to go.

#include <chrono>
#include <cstdint>
#include <string>

namespace veliro {

// "hh:mm:ss" of the time left when `position` of lower..upper has been reached after `elapsed`.
// Whole days are dropped; "00:00:00" while nothing is done.
std::string RemainingTimeText(std::chrono::nanoseconds elapsed, int position, int lower, int upper);

}  // namespace veliro
