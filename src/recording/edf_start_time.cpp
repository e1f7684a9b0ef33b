#include "recording/edf_start_time.h"

#include <edflib.h>

#include <cmath>
#include <ctime>

namespace somatrix {

CEdfStart EdfStartOf(int64_t seconds, double fraction) {
    if (!std::isfinite(fraction) || std::fabs(fraction) > 1e6) {
        fraction = 0.0;  // not a part of a second
    }
    const long long milliseconds = std::llround(fraction * 1000.0);
    // Floor division, so that a negative fraction borrows from the seconds.
    long long carry = milliseconds / 1000;
    long long rest = milliseconds % 1000;
    if (rest < 0) {
        rest += 1000;
        --carry;
    }
    return {seconds + carry, static_cast<int>(rest)};
}

void SetEdfStartTime(int handle, const CEdfStart& start) {
    const auto when = static_cast<std::time_t>(start.m_nSeconds);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &when);
#else
    localtime_r(&when, &local);
#endif
    edf_set_startdatetime(handle, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                          local.tm_hour, local.tm_min, local.tm_sec);
    // The header counts the part of a second in units of 100 ns.
    edf_set_subsecond_starttime(handle, start.m_nMilliseconds * 10000);
}

}  // namespace somatrix
