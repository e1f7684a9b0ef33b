#pragma once
// The timing between the signals per beat along the review wave window, above the heart-rate
// strip: the pulse transit time (or the delay to the first heart sound) of each timed beat,
// one entry per pixel column whatever the number of beats in view, breaking where the ECG has
// no data or a beat went untimed. Shown only for a recording that holds such timing; it lies
// over the wave window without taking its mouse. Kept in step by the beat overlay.
#include <QLine>
#include <QWidget>
#include <vector>

#include "analysis/recording_timing.h"
#include "review/overlay_columns.h"

namespace somatrix {

class CWaveDataWnd;

class CTimingStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 48;

    explicit CTimingStrip(CWaveDataWnd* wave);

    // The recording's timing on the axis of the shown signal at `sampleRate` (a copy of its
    // points is kept); a timing of kind kNone hides the strip.
    void SetTiming(const CRecordingTiming& timing, double sampleRate);
    void Clear();
    ETimingKind Kind() const { return m_nKind; }
    const CRateBand& Band() const { return m_band; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CWaveDataWnd* m_pWave;
    ETimingKind m_nKind = ETimingKind::kNone;
    CRateBand m_band;
    std::vector<CRateColumn> m_columns;
    std::vector<QLine> m_lines;
};

}  // namespace somatrix
