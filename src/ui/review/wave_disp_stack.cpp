// The review display's stacked signals: the rows it hands the wave window, a value ruler beside
// each, the beats of the ECG and pulse rows, and the chooser of which signals stack.
#include <algorithm>

#include "analysis/source_beats.h"
#include "review/stacked_rows.h"
#include "ui/review/beat_overlay.h"
#include "ui/review/review_texts.h"
#include "ui/review/row_beats_runner.h"
#include "ui/review/ruler_wnd.h"
#include "ui/review/signal_stack_dialog.h"
#include "ui/review/timing_strip.h"
#include "ui/review/wave_data_wnd.h"
#include "ui/review/wave_disp_wnd.h"

namespace somatrix {

namespace {

// Pixels the heart-rate strip takes under the rows while the shown signal has beats, and the
// timing strip above it once the recording's timing is known.
int StripReserve(const CReviewSource& source, const CTimingStrip& timing) {
    const int rate = BeatSourceOf(source, source.SelectedSignal()) ? CBeatOverlay::kStripHeight : 0;
    return rate + (timing.Kind() != ETimingKind::kNone ? CTimingStrip::kHeight : 0);
}

}  // namespace

void CWaveDispWnd::ReserveStrips() {
    if (m_pWave->RowCount() > 1) {
        m_pWave->SetRowsBottom(StripReserve(m_source, *m_pBeats->Timing()));
        LayoutStackRulers();
    }
}

void CWaveDispWnd::ChooseSignalStack() {
    if (m_source.Format() != ESourceFormat::kEdf || m_source.SignalCount() < 2) {
        return;
    }
    CSignalStackDialog dialog(this, m_source, m_stack);
    if (dialog.exec() == QDialog::Accepted) {
        SetSignalStack(dialog.Stack());
    }
}

void CWaveDispWnd::SetSignalStack(std::vector<size_t> stack) {
    std::erase_if(stack, [this](size_t k) { return k >= m_source.SignalCount(); });
    if (stack.empty() || m_source.Format() != ESourceFormat::kEdf) {
        return;
    }
    m_stack = std::move(stack);
    RememberSignalStack(m_strPath, m_source, m_stack);
    if (m_stack.front() != m_source.SelectedSignal()) {
        // The top row becomes the shown signal: statistics, beats and export follow it.
        ChooseSignal(static_cast<int>(m_stack.front()));
    } else {
        ShowStack();
    }
}

CRulerWnd* CWaveDispWnd::RowRuler(size_t k) const {
    if (k == 0) {
        return m_pValueRuler;
    }
    return k <= m_rowRulers.size() ? m_rowRulers[k - 1] : nullptr;
}

bool CWaveDispWnd::RowBeatsRunning() const {
    return m_pRowBeats->Running();
}

void CWaveDispWnd::ShowStack() {
    m_pRowBeats->Cancel();
    const size_t shown = m_source.SelectedSignal();
    // A signal chosen in the bar goes to the top of the stack.
    if (!m_stack.empty() && m_stack.front() != shown) {
        std::erase(m_stack, shown);
        m_stack.insert(m_stack.begin(), shown);
        if (m_stack.size() > kMaxStackRows) {
            m_stack.resize(kMaxStackRows);
        }
    }
    const std::vector<CSourceSignal>& sourceSignals = m_source.Signals();
    const bool stacked = m_source.Format() == ESourceFormat::kEdf && m_stack.size() > 1 &&
                         !m_source.Empty() &&
                         std::all_of(m_stack.begin(), m_stack.end(),
                                     [&](size_t k) { return k < sourceSignals.size(); });
    std::vector<CStackRowSignal> rows;
    std::vector<CRowBeatsJob> jobs;
    std::vector<std::pair<size_t, std::vector<int64_t>>> storedBeats;
    if (stacked) {
        const std::vector<double> stored = BeatAnnotations(m_source);
        for (size_t k : m_stack) {
            const CSourceSignal& signal = sourceSignals[k];
            CStackRowSignal row;
            row.m_nSignal = k;
            row.m_pSamples = signal.m_samples.data();
            row.m_nCount = static_cast<uint32_t>(signal.m_samples.size());
            row.m_gaps = signal.m_gaps;
            row.m_fRate = signal.m_fRate;
            row.m_fScale = signal.m_fScale;
            row.m_fOffset = signal.m_fOffset;
            row.m_strLabel = QString::fromStdString(signal.m_strLabel);
            row.m_strUnit = QString::fromStdString(signal.m_strUnit);
            const std::optional<EBeatSource> kind = BeatSourceOf(m_source, k);
            if (!rows.empty() && kind) {
                // Corrected ECG beats stored as "R" stand for every ECG row; else detect.
                if (*kind == EBeatSource::Ecg && !stored.empty()) {
                    std::vector<int64_t> beats;
                    for (double t : stored) {
                        beats.push_back(CStackAxis::RowSampleAt(t, signal.m_fRate, row.m_nCount));
                    }
                    storedBeats.emplace_back(rows.size(), std::move(beats));
                    rows.push_back(std::move(row));
                    continue;
                }
                jobs.push_back({rows.size(), row.m_pSamples, row.m_nCount, row.m_gaps, row.m_fRate,
                                row.m_fScale, row.m_fOffset, *kind});
            }
            rows.push_back(std::move(row));
        }
    }
    const size_t count = rows.size();
    m_pWave->SetRows(std::move(rows), stacked ? StripReserve(m_source, *m_pBeats->Timing()) : 0);
    for (auto& [row, beats] : storedBeats) {
        m_pWave->SetRowBeats(row, std::move(beats));
    }
    // Rulers beside the rows after the first; the first keeps the display's own.
    while (m_rowRulers.size() + 1 > std::max<size_t>(count, 1)) {
        delete m_rowRulers.back();
        m_rowRulers.pop_back();
    }
    while (m_rowRulers.size() + 1 < count) {
        auto* ruler = new CRulerWnd(this);
        ruler->SetVertical(true);
        ruler->show();
        m_rowRulers.push_back(ruler);
    }
    for (size_t k = 1; k < count; ++k) {
        const CStackRowSignal& row = m_pWave->RowSignal(k);
        const CWaveView& view = m_pWave->RowView(k);
        CRulerWnd* ruler = m_rowRulers[k - 1];
        ruler->setAccessibleName(review::ValueRulerName() + QStringLiteral("：") + row.m_strLabel);
        ruler->SetValueScale(row.m_fScale, row.m_fOffset, row.m_strUnit);
        ruler->SetValues(view.TopValue(), view.BottomValue());
    }
    LayoutStackRulers();
    m_pRowBeats->Start(std::move(jobs));
}

void CWaveDispWnd::LayoutStackRulers() {
    const QRect wave = m_pWave->geometry();
    const int x = width() - 2 - 40;
    const size_t count = m_pWave->RowCount();
    if (count < 2) {
        m_pValueRuler->setGeometry(x, wave.top(), 40, wave.height());
        return;
    }
    // The wave window's own bands, worked out from its geometry (it may not have resized yet).
    const std::vector<CRowBand> bands = StackBands(count, wave.height(), m_pWave->RowsBottom());
    for (size_t k = 0; k < count && k < bands.size(); ++k) {
        if (CRulerWnd* ruler = RowRuler(k)) {
            ruler->setGeometry(x, wave.top() + bands[k].m_nTop, 40, bands[k].m_nHeight);
        }
    }
}

}  // namespace somatrix
