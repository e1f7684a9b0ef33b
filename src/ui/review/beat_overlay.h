#pragma once
// The beats of an ECG or pulse recording in the review wave window: small ticks above the trace
// at every beat, and a heart-rate strip along the window's bottom edge that follows the view.
// Both lie over the wave window without taking its place or its mouse; Ctrl+click in the wave
// window adds a beat at the nearest R peak or removes the beat under the pointer. The beats are
// stored ones or detected (off the window's thread, by the review display) when a recording is
// opened, and kept with the edits until the next one. The strip of the timing between signals
// lies above the heart-rate strip and follows the view with it. Both layers paint one entry per
// pixel column (review/overlay_columns.h), whatever the number of beats in view.
#include <QObject>
#include <QWidget>
#include <optional>
#include <vector>

#include "analysis/beat_list.h"
#include "review/review_analysis.h"
#include "review/review_source.h"

namespace somatrix {

class CWaveDataWnd;
class CTimingStrip;

class CBeatOverlay : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickBand = 9;
    static constexpr int kStripHeight = 56;

    explicit CBeatOverlay(CWaveDataWnd* wave);

    // An opened source (review file or EDF+): its "R" annotations where it has them, else the
    // beats detected with the detector its shown signal's label calls for; none for a signal
    // without beats. Detects on this thread; the review display uses LoadStored and Detected.
    void LoadSource(const CReviewSource& source);
    // The stored beats of the source, or none for a signal without beats. Returns the detector
    // to run when the beats must be detected (the overlay then shows the detection's progress
    // until Detected or Clear).
    std::optional<EBeatSource> LoadStored(const CReviewSource& source);
    // Beats detected off the window's thread for `source` (as LoadStored left it).
    void Detected(const CReviewSource& source, CBeatAnalysis analysis);
    // The fraction of the detection done, shown in the strip.
    void ShowProgress(double done);
    bool Detecting() const { return m_bDetecting; }
    // Before saving as EDF+: the beats, with the edits, become the source's "R" annotations.
    void StoreInto(CReviewSource& source) const;
    // The samples moved after a cut of [start, end); `gaps` are the source's after the cut.
    void Cut(int64_t start, int64_t end, const uint16_t* samples, uint32_t count,
             std::vector<CSampleGap> gaps);
    void Clear();
    // The view changed: both layers paint again.
    void Refresh();

    CBeatList& Beats() { return m_beats; }
    const CBeatList& Beats() const { return m_beats; }
    // The beats' times, intervals and heart-rate band.
    const CBeatAnalysis& Analysis() const { return m_analysis; }
    double Progress() const { return m_dProgress; }
    QWidget* Ticks() const { return m_pTicks; }
    QWidget* Strip() const { return m_pStrip; }
    // The timing between signals per beat, above the heart-rate strip.
    CTimingStrip* Timing() const { return m_pTiming; }
    CWaveDataWnd* Wave() const { return m_pWave; }

signals:
    void BeatsEdited();
    // Detected beats arrived.
    void BeatsDetected();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The beats changed here (edit, cut, stored beats): their analysis is made again.
    void BeatsChanged();
    void ShowBeats();
    void Place();

    CWaveDataWnd* m_pWave;
    QWidget* m_pTicks;
    QWidget* m_pStrip;
    CTimingStrip* m_pTiming;
    CBeatList m_beats;
    CBeatAnalysis m_analysis;
    std::vector<CSampleGap> m_gaps;
    bool m_bDetecting = false;
    double m_dProgress = 0;
};

}  // namespace somatrix
