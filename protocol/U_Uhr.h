// The one clock of both programs: milliseconds of the steady clock, which
// never jumps with the wall clock.
#pragma once

#include <chrono>
#include <cstdint>

namespace Protokoll {

inline std::int64_t SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace Protokoll
