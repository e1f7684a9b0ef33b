#include "protocol/integrity_counters.h"

#include <algorithm>

namespace somatrix {

namespace {
constexpr int64_t kNsPerSecond = 1000000000;
}  // namespace

void CIntegrityCounters::Begin(const CScanStats& scan, uint64_t ringDropped, int64_t nowNs) {
    *this = CIntegrityCounters{};
    m_bCounting = true;
    m_scanBase = scan;
    m_nRingBase = ringDropped;
    m_nBeginNs = nowNs;
    m_nRunStartNs = nowNs;
}

void CIntegrityCounters::Update(const CScanStats& scan, uint64_t ringDropped) {
    if (!m_bCounting) {
        return;
    }
    m_stats.m_nChecksumErrors = scan.m_nBadChecksums - m_scanBase.m_nBadChecksums;
    m_stats.m_nSkippedBytes = scan.m_nSkippedBytes - m_scanBase.m_nSkippedBytes;
    m_stats.m_nDroppedBytes = ringDropped - m_nRingBase;
}

void CIntegrityCounters::End(const CScanStats& scan, uint64_t ringDropped) {
    Update(scan, ringDropped);
    m_bCounting = false;
}

void CIntegrityCounters::OnReconnected(int64_t nowNs) {
    if (!m_bCounting) {
        return;
    }
    ++m_stats.m_nGaps;
    // The same device keeps its period; only the timing of its arrivals starts again.
    m_nRunStartNs = nowNs;
    m_nRunFrames = 0;
    m_nDeafNs = 0;
}

void CIntegrityCounters::NotListening(int64_t fromNs, int64_t toNs) {
    if (!m_bCounting) {
        return;
    }
    // Only the part not yet counted, and nothing before the last data frame's arrival.
    fromNs = std::max({fromNs, m_nDeafUntilNs, m_nLastNs});
    if (toNs > fromNs) {
        m_nDeafNs += toNs - fromNs;
        m_nDeafUntilNs = toNs;
    }
}

void CIntegrityCounters::OnDataFrame(int64_t nowNs) {
    if (!m_bCounting) {
        return;
    }
    ++m_stats.m_nFrames;
    const int64_t second = nowNs > m_nBeginNs ? (nowNs - m_nBeginNs) / kNsPerSecond : 0;
    if (second != m_nSecond) {
        m_nLastSecond = second == m_nSecond + 1 ? m_nThisSecond : 0;
        m_nThisSecond = 0;
        m_nSecond = second;
    }
    ++m_nThisSecond;

    ++m_nRunFrames;
    const int64_t before = m_nPeriodNs;
    LearnPeriod(nowNs);
    if (m_nRunFrames > 1) {
        // Only the time the hub was listening can be a silence of the device.
        const int64_t heard = nowNs - m_nLastNs - std::min(m_nDeafNs, nowNs - m_nLastNs);
        const int64_t interval = heard > 0 ? heard : 0;
        if (IsGap(interval)) {
            ++m_stats.m_nGaps;
        } else if (m_nIntervals < kHeldIntervals && interval >= kMinGapNs) {
            m_held[m_nHeld++] = interval;
        }
        ++m_nIntervals;
    }
    if (m_nPeriodNs != before) {
        JudgeHeldAgain();
    }
    m_nLastNs = nowNs;
    m_nDeafNs = 0;
}

void CIntegrityCounters::LearnPeriod(int64_t nowNs) {
    // The first frame comes no sooner than the device's start-up after the request, and each
    // further one no sooner than a period after the one before: the mean time per frame since
    // the request is never shorter than the period, whatever stalled or arrived in a burst.
    const uint64_t intervals = m_nRunFrames - 1;
    if (intervals < kLearnIntervals || nowNs <= m_nRunStartNs) {
        return;
    }
    const int64_t mean = (nowNs - m_nRunStartNs) / static_cast<int64_t>(intervals);
    if (m_nPeriodNs == 0 || mean < m_nPeriodNs) {
        m_nPeriodNs = mean;
    }
}

bool CIntegrityCounters::IsGap(int64_t intervalNs) const {
    return m_nPeriodNs > 0 && intervalNs >= kMinGapNs &&
           intervalNs > static_cast<int64_t>(kGapPeriods) * m_nPeriodNs;
}

void CIntegrityCounters::JudgeHeldAgain() {
    size_t kept = 0;
    for (size_t i = 0; i < m_nHeld; ++i) {
        if (IsGap(m_held[i])) {
            ++m_stats.m_nGaps;
        } else {
            m_held[kept++] = m_held[i];
        }
    }
    m_nHeld = kept;
}

CIntegrityStats CIntegrityCounters::Snapshot(int64_t nowNs) const {
    CIntegrityStats stats = m_stats;
    const int64_t second = nowNs > m_nBeginNs ? (nowNs - m_nBeginNs) / kNsPerSecond : 0;
    if (!m_bCounting) {
        stats.m_nFramesPerSecond = 0;
    } else if (second == m_nSecond) {
        stats.m_nFramesPerSecond = m_nLastSecond;
    } else if (second == m_nSecond + 1) {
        stats.m_nFramesPerSecond = m_nThisSecond;
    } else {
        stats.m_nFramesPerSecond = 0;
    }
    return stats;
}

}  // namespace somatrix
