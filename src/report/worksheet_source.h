#pragma once
// Fills a worksheet page from a review source: the statistics of the selection (or of the shown
// view) in the signal's physical units, the heart rate from the recording's beats, and its
// annotations (a review file: its time-stamped segments) as the markers table, except the link
// counters a recording ends with, which get a line of their own; every signal of a recording of
// several in its lane, and the timing between them. The window, the
// comparison and somatrix-cli all build their pages here.
#include <QString>
#include <cstdint>
#include <vector>

#include "report/worksheet.h"

namespace somatrix {

class CReviewSource;

struct CWorksheetRange {
    int64_t m_nViewStart = 0;
    int64_t m_nViewEnd = -1;  // -1: to the end of the recording
    int64_t m_nSelLow = 0;    // an empty selection means the view
    int64_t m_nSelHigh = 0;
};

// The zoomed strip spans this long: four or five beats at rest.
inline constexpr double kZoomSeconds = 4.0;

// The device number an EDF+ recording's header names (the equipment subfield "TAG_NUMBER_DATE"
// of the recording field, as the recorder writes it); empty when the file is no such recording.
QString DeviceNumberOfEdf(const QString& path);

// The page keeps pointers into `source` and `beatTimes`' values: the source must outlive it. A
// recording of several signals gets a lane for each; `timing` (when given) adds the timing
// between them over the statistics' stretch.
CWorksheetRecording WorksheetOfSource(const CReviewSource& source, const QString& name,
                                      const std::vector<double>& beatTimes,
                                      const CWorksheetRange& range = {},
                                      const CRecordingTiming* timing = nullptr);

}  // namespace somatrix
