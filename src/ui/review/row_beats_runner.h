#pragma once
// Finds the beats of the stacked rows after the first (ECG and pulse rows) on a thread of its
// own, one row after the other, and hands each row's beats over on the window's thread. A new
// start, Cancel or the runner's end stops the thread and waits for it, so the samples it reads
// are never changed under it; results of a run that was stopped are dropped.
#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "analysis/beat_detector.h"
#include "review/review_source.h"

namespace somatrix {

struct CRowBeatsJob {
    size_t m_nRow = 0;
    const uint16_t* m_pSamples = nullptr;  // valid until Cancel
    uint32_t m_nCount = 0;
    std::vector<CSampleGap> m_gaps;
    double m_fRate = 0.0;
    double m_fScale = 1.0;
    double m_fOffset = 0.0;
    EBeatSource m_kind = EBeatSource::Ecg;
};

class CRowBeatsRunner : public QObject {
public:
    // `deliver` gets each row's beats (samples of its signal, ascending) on this object's thread.
    CRowBeatsRunner(QObject* parent, std::function<void(size_t, std::vector<int64_t>)> deliver);
    ~CRowBeatsRunner() override;

    void Start(std::vector<CRowBeatsJob> jobs);
    void Cancel();
    bool Running() const { return m_thread.joinable() && !m_pDone->load(); }

private:
    std::function<void(size_t, std::vector<int64_t>)> m_deliver;
    std::thread m_thread;
    std::shared_ptr<std::atomic<bool>> m_pCancel = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> m_pDone = std::make_shared<std::atomic<bool>>(true);
    uint64_t m_nGeneration = 0;
};

}  // namespace somatrix
