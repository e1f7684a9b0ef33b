/*
 * Builds the worksheet page of one recording from a review source. It takes the shown signal's raw
 * samples, rate and linear scaling, and clamps the view and selection into the recording. It
 * computes statistics over the selection when that is non-empty, else over the view, and adds the
 * timing delays over that same stretch. A recording of several EDF signals gets one lane for each
 * signal. It also adds a heart-rate series, a zoom window that opens on a whole beat, and markers
 * taken from annotations and from the segments of a review file.
 */
#include "report/worksheet_source.h"

#include <QFile>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>

#include "analysis/rhythm.h"
#include "review/review_source.h"

namespace somatrix {

namespace {

// The counters note a recording ends with: "帧 N · 校验错 N · 跳过 N 字节 · ...".
bool IsLinkQualityNote(const std::string& text) {
    // rfind at position 0 is a prefix test, so only a note that begins with the frame counter and
    // also carries the checksum counter counts as the link line.
    return text.rfind("帧 ", 0) == 0 && text.find(" · 校验错 ") != std::string::npos;
}

// The zoom: kZoomSeconds from a little before the first beat at or after `from` (so that it
// opens with a whole beat), or from `from` itself when no beat follows; inside the recording.
std::pair<int64_t, int64_t> ZoomRange(int64_t from, int64_t count, double rate,
                                      const std::vector<double>& beatTimes) {
    // lower_bound needs beatTimes to be in ascending seconds, because it finds the first beat at
    // or after the stretch's start.
    const double start = double(from) / rate;
    double zoom = start;
    const auto beat = std::lower_bound(beatTimes.begin(), beatTimes.end(), start);
    // A beat is used only when it falls inside the first kZoomSeconds. The window then opens 0.3 s
    // before that beat, but never before `start`.
    if (beat != beatTimes.end() && *beat < start + kZoomSeconds) {
        zoom = std::max(start, *beat - 0.3);
    }
    // At 250 Hz the span is 1000 samples. A zoom at 12.7 s starts at 3175 and ends at min(count,
    // 4175). Near the recording's end the start moves back to end - span, so the strip stays 1000
    // samples long, but it never goes below 0.
    const int64_t span = int64_t(std::llround(kZoomSeconds * rate));
    const int64_t end = std::min(count, int64_t(std::llround(zoom * rate)) + span);
    return {std::max<int64_t>(0, std::min(int64_t(std::llround(zoom * rate)), end - span)), end};
}

}  // namespace

QString DeviceNumberOfEdf(const QString& path) {
    // The fixed header: version (8 bytes), patient (80), recording (80) from byte 88.
    std::ifstream file(QFile::encodeName(path).toStdString(), std::ios::binary);
    // The buffer holds 168 bytes: 8 bytes of version and 80 of patient, then the 80-byte recording
    // field from byte 88. A file that is too short fails the read.
    char header[168] = {};
    if (!file.read(header, sizeof header) || std::string(header, 8) != "0       ") {
        return {};
    }
    // "Startdate dd-MMM-yyyy admincode technician equipment ...": the fifth subfield.
    std::istringstream recording(std::string(header + 88, 80));
    // The recording field is split on whitespace into five subfields. A subfield the field lacks
    // stays empty, so the checks below reject that file.
    std::string subfields[5];
    for (std::string& subfield : subfields) {
        recording >> subfield;
    }
    if (subfields[0] != "Startdate") {
        return {};
    }
    // "ECG_0A1B2C3D_2025-03-01": the number is the eight hexadecimal digits after the tag.
    const std::string& equipment = subfields[4];
    const size_t at = equipment.find('_');
    // The first '_' must be followed by exactly eight characters, then either the end or another
    // '_'. In "ECG_0A1B2C3D_2025-03-01", `at` is 3 and index 12 is '_'.
    if (at == std::string::npos || equipment.size() < at + 9 ||
        (equipment.size() > at + 9 && equipment[at + 9] != '_')) {
        return {};
    }
    const std::string number = equipment.substr(at + 1, 8);
    const bool hex = std::all_of(number.begin(), number.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
    });
    // The number contains only hexadecimal digits, so reading it as Latin-1 is exact.
    return hex ? QString::fromLatin1(number.c_str()) : QString();
}

CWorksheetRecording WorksheetOfSource(const CReviewSource& source, const QString& name,
                                      const std::vector<double>& beatTimes,
                                      const CWorksheetRange& range,
                                      const CRecordingTiming* timing) {
    CWorksheetRecording page;
    const int64_t count = source.SampleCount();
    page.m_strName = name;
    if (source.Format() == ESourceFormat::kEdf) {
        page.m_strSensor = QString::fromStdString(source.SignalLabel(source.SelectedSignal()));
    }
    page.m_strUnit = QString::fromStdString(source.Unit());
    if (source.Format() == ESourceFormat::kEdf) {
        page.m_strDevice = DeviceNumberOfEdf(name);
    }
    page.m_pSamples = source.Samples();
    page.m_nCount = size_t(count);
    page.m_dSampleRate = source.SampleRate();
    // The offset is the physical value of raw 0, and the scale is the step for one raw unit. Lanes
    // and cursor readouts later compute raw * scale + offset.
    page.m_dOffset = source.Physical(0);
    page.m_dScale = source.Physical(1) - page.m_dOffset;
    // The view is clamped into [0, count]. An end of -1 means the whole recording. Any other end
    // is kept no earlier than the view's start.
    page.m_nViewStart = std::clamp<int64_t>(range.m_nViewStart, 0, count);
    page.m_nViewEnd = range.m_nViewEnd < 0
                          ? count
                          : std::clamp<int64_t>(range.m_nViewEnd, page.m_nViewStart, count);
    const int64_t low = std::clamp<int64_t>(range.m_nSelLow, 0, count);
    const int64_t high = std::clamp<int64_t>(range.m_nSelHigh, low, count);
    // The selection is used only when it is still non-empty after clamping. An empty or reversed
    // one falls back to the view.
    page.m_bStatsOfSelection = high > low;
    CSelectionInput input;
    input.SetSamples(source.FullSamples());  // the page draws 16 bits; its figures take all
    input.m_nBegin = size_t(page.m_bStatsOfSelection ? low : page.m_nViewStart);
    input.m_nEnd = size_t(page.m_bStatsOfSelection ? high : page.m_nViewEnd);
    input.m_dSampleRate = page.m_dSampleRate;
    input.m_pBeatTimes = &beatTimes;
    page.m_gaps = source.Gaps();
    input.m_pGaps = &page.m_gaps;
    input.m_pTiming = timing;
    page.m_stats = ComputeSelectionStats(input);
    // Delays need a positive rate, because the stretch's sample bounds are turned into seconds.
    if (timing != nullptr && page.m_dSampleRate > 0.0) {
        page.m_timing = DelaysWithin(timing->m_delays, double(input.m_nBegin) / page.m_dSampleRate,
                                     double(input.m_nEnd) / page.m_dSampleRate);
    }
    // Only an EDF with two or more signals gets lanes. Each lane points into its signal's sample
    // vector inside `source`.
    if (source.Format() == ESourceFormat::kEdf && source.Signals().size() >= 2) {
        for (const CSourceSignal& signal : source.Signals()) {
            CWorksheetRecording lane;
            lane.m_strName = QString::fromStdString(signal.m_strLabel);
            lane.m_strUnit = QString::fromStdString(signal.m_strUnit);
            lane.m_pSamples = signal.m_samples.data();
            lane.m_nCount = signal.m_samples.size();
            lane.m_dSampleRate = signal.m_fRate;
            lane.m_dScale = signal.m_fScale;
            lane.m_dOffset = signal.m_fOffset;
            lane.m_gaps = signal.m_gaps;
            page.m_lanes.push_back(std::move(lane));
        }
    }
    page.m_heartRate = HeartRateSeries(beatTimes, GapTimes(page.m_gaps, page.m_dSampleRate));
    // Without a positive rate, the zoom keeps the page's default start and end.
    if (page.m_dSampleRate > 0.0) {
        std::tie(page.m_nZoomStart, page.m_nZoomEnd) =
            ZoomRange(int64_t(input.m_nBegin), count, page.m_dSampleRate, beatTimes);
    }
    for (const CAnnotation& annotation : source.Annotations()) {
        // If more than one note matches, the last one wins.
        if (IsLinkQualityNote(annotation.m_strText)) {
            page.m_strLinkQuality = QString::fromStdString(annotation.m_strText);
        } else if (annotation.m_strText != "R") {  // beats are drawn in the strip, not listed
            page.m_markers.push_back(
                {annotation.m_fOnset, QString::fromStdString(annotation.m_strText)});
        }
    }
    // A review file's segments are its markers: where each began and at what time of day.
    const CReviewRecording& recording = source.Recording();
    // Each review segment becomes a marker at its start in seconds, labelled "TM  " and the time
    // of day of that sample.
    if (source.Format() == ESourceFormat::kReview) {
        for (uint32_t k = 0; k < recording.SegmentCount(); ++k) {
            const uint32_t start = recording.SegmentStart()[k];
            std::string clock;
            recording.FormatSampleTime(start, &clock);
            page.m_markers.push_back({double(start) / recording.SampleRate(),
                                      QStringLiteral("TM  ") + QString::fromStdString(clock)});
        }
    }
    return page;
}

}  // namespace somatrix
