#pragma once
// The start of an EDF+ file as its header keeps it: the local date and time of the first sample
// and the part of a second after it, to the millisecond. Shared by the recorder and by saving
// from review.
#include <cstdint>

namespace somatrix {

struct CEdfStart {
    int64_t m_nSeconds = 0;   // since 1970
    int m_nMilliseconds = 0;  // 0 to 999
    bool operator==(const CEdfStart&) const = default;
};

// `seconds` since 1970 plus `fraction` of a second, rounded to the millisecond. A fraction that
// rounds to a whole second (0.9995 or more) carries into the next second.
CEdfStart EdfStartOf(int64_t seconds, double fraction);

// Sets the start of the file open under `handle` (EDFlib's, before the first write) to the
// local time of `start`.
void SetEdfStartTime(int handle, const CEdfStart& start);

}  // namespace somatrix
