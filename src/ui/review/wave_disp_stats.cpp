// The review display's statistics of the selection, shown in the free right part of the review
// bar, and their copy to the clipboard; the timing made again after the beats were edited.
#include <algorithm>
#include <map>

#include "analysis/selection_stats.h"
#include "analysis/signal_roles.h"
#include "report/number_format.h"
#include "ui/review/analysis_runner.h"
#include "ui/review/beat_overlay.h"
#include "ui/review/selection_stats_panel.h"
#include "ui/review/timing_runner.h"
#include "ui/review/timing_strip.h"
#include "ui/review/wave_data_wnd.h"
#include "ui/review/wave_disp_wnd.h"
#include "ui/review/wave_info_bar.h"

namespace somatrix {

namespace {

// The bar's boxes and buttons end at 628 dialog units (942 pixels); the statistics follow.
constexpr int kStatsLeft = 950;

}  // namespace

int CWaveDispWnd::StatsBelowHeight(int barWidth) const {
    // Right of the boxes when they fit there; on a narrow bar (a 1024-pixel screen) they go
    // under the boxes in two long rows, and the bar grows by that much.
    return barWidth - kStatsLeft >= m_pStats->WidthForFourRows() ? 0 : m_pStats->HeightFor(2);
}

void CWaveDispWnd::LayoutStats() {
    const int below = StatsBelowHeight(m_pBar->width());
    if (below == 0) {
        m_pStats->SetRowCount(4);
        m_pStats->setGeometry(kStatsLeft, 0, m_pBar->width() - kStatsLeft, m_pBar->height());
    } else {
        m_pStats->SetRowCount(2);
        m_pStats->setGeometry(0, m_pBar->height() - below, m_pBar->width(), below);
    }
    m_pStats->setVisible(m_pBar->width() > 0);
}

void CWaveDispWnd::UpdateStatistics() {
    const uint32_t count = m_source.SampleCount();
    // Until the sums are made (at once for a short recording, in the background for a long
    // one) the panel waits rather than walk every sample on each step of the view.
    if (count == 0 || m_sums.Count() != count) {
        m_pStats->Clear();
        return;
    }
    const CWaveView& view = m_pWave->View();
    const bool selected = view.SelLow() != view.SelHigh();
    CSelectionInput input;
    input.SetSamples(m_source.FullSamples());
    input.m_nBegin =
        size_t(std::clamp<int64_t>(selected ? view.SelLow() : view.ViewStart(), 0, count));
    input.m_nEnd = size_t(std::clamp<int64_t>(selected ? view.SelHigh() : view.ViewEnd(),
                                              int64_t(input.m_nBegin), count));
    input.m_dSampleRate = m_source.SampleRate();
    input.m_pBeatTimes = &m_beatTimes;
    input.m_pGaps = &m_source.Gaps();
    input.m_pTiming = &m_timing;
    m_pStats->SetStats(ComputeSelectionStats(input, m_sums, m_pBeats->Analysis().m_rhythm),
                       selected, review::ValueDecimals(input.m_dScale, input.m_dOffset),
                       QString::fromStdString(m_source.Unit()));
}

void CWaveDispWnd::CopyStatistics() {
    m_pStats->CopyToClipboard();
}

bool CWaveDispWnd::Retiming() const {
    return m_pRetime->Running() || m_bRetimeAfterAnalysis;
}

void CWaveDispWnd::RetimeBeats() {
    // The timing's R peaks are the ECG's beats: an edit of another signal's beats leaves it.
    const std::map<ESignalRole, size_t> roles = ChooseRoleSignals(m_source);
    const auto ecg = roles.find(ESignalRole::kEcg);
    if (ecg == roles.end() || ecg->second != m_source.SelectedSignal()) {
        return;
    }
    // The first analysis, still running, times the beats as they were: they are timed again
    // once it is done.
    m_bRetimeAfterAnalysis = m_pAnalysis->Running();
    if (m_bRetimeAfterAnalysis) {
        return;
    }
    std::vector<double> peaks;
    for (int64_t b : m_pBeats->Beats().Samples()) {
        peaks.push_back(m_source.SampleSeconds(static_cast<uint32_t>(std::max<int64_t>(0, b))));
    }
    m_pRetime->Start(m_source, std::move(peaks));
}

void CWaveDispWnd::TimingArrived(CRecordingTiming timing) {
    m_timing = std::move(timing);
    m_pBeats->Timing()->SetTiming(m_timing, m_source.SampleRate());
    ReserveStrips();
    UpdateStatistics();
}

}  // namespace somatrix
