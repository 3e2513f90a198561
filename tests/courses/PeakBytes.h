// The most bytes this program held through operator new at once, counted
// from Start: what a piece of code costs at its peak, not at its end.
#pragma once

#include <cstdint>

namespace PeakBytes {

void Start();
// The peak since Start, in bytes above what was held at Start.
std::int64_t Peak();

} // namespace PeakBytes
