/*
 * Computes evenly spaced tick marks for the time and value rulers, decides which time labels fit
 * without overlapping, and formats label texts. TimeMarks produces the marks whose positions
 * TimeLabelsShown then thins, using label widths the caller has measured.
 */
#include "review/ruler_labels.h"

#include <algorithm>
#include <cstdio>

namespace somatrix {

std::vector<CRulerMark> TimeMarks(int64_t rangeStart, int64_t rangeEnd, int32_t w) {
    std::vector<CRulerMark> marks(kTimeMarks);
    for (int i = 0; i < kTimeMarks; ++i) {
        // Multiplied in 64 bits before dividing, so w * i cannot overflow; e.g. w 1000 and mark 3
        // give 3000 / 25 = 120.
        marks[i].m_nPos = static_cast<int32_t>(static_cast<int64_t>(w) * i / kTimeMarks);
        // Linear in the range: over 0..1000, mark 1 holds 40.
        marks[i].m_nValue = rangeStart + (rangeEnd - rangeStart) * i / kTimeMarks;
    }
    return marks;
}

std::vector<CRulerMark> ValueMarks(int32_t topValue, int32_t bottomValue, int32_t h) {
    std::vector<CRulerMark> marks(kValueMarks);
    const int64_t range = static_cast<int64_t>(topValue) - bottomValue;
    for (int i = 0; i < kValueMarks; ++i) {
        marks[i].m_nPos = static_cast<int32_t>(static_cast<int64_t>(h) * i / kValueMarks);
        // Counts down from the top: top 100 and bottom 0 give mark 5 the value 100 - 100 * 5 / 20
        // = 75.
        marks[i].m_nValue = topValue - range * i / kValueMarks;
    }
    return marks;
}

std::vector<bool> TimeLabelsShown(const std::vector<CRulerMark>& marks,
                                  const std::vector<int32_t>& widths, int32_t offset, int32_t gap) {
    // Marks beyond the shorter of the two vectors are never shown.
    const size_t n = std::min(marks.size(), widths.size());
    const auto fits = [&](size_t stride) {
        for (size_t i = 0; i + stride < n; i += stride) {
            const int64_t end = int64_t(marks[i].m_nPos) + offset + widths[i];
            const int64_t next = int64_t(marks[i + stride].m_nPos) + offset;
            if (end + gap > next) {
                return false;
            }
        }
        return true;
    };
    size_t stride = 1;
    // Grows the stride one step at a time; a stride of n always passes, because fits then checks
    // no pair.
    while (stride < n && !fits(stride)) {
        ++stride;
    }
    std::vector<bool> shown(marks.size(), false);
    for (size_t i = 0; i < n; i += stride) {
        shown[i] = true;
    }
    return shown;
}

std::string TimeLabel(const std::string& sampleTime) {
    return sampleTime.size() <= 6 ? sampleTime : sampleTime.substr(sampleTime.size() - 6);
}

std::string ScaleText(double scale) {
    char text[64];
    std::snprintf(text, sizeof text, "1:%.1f", scale);
    return text;
}

}  // namespace somatrix
