#pragma once
// Times the recording again after its beats were edited by hand (TimeRecording with the edited R
// peaks) on a thread of its own, and hands the timing over on the window's thread. A new start,
// Cancel or the runner's end stops the thread and waits for it, so the source it reads is never
// changed under it; the timing of a run that was stopped is dropped.
#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "analysis/recording_timing.h"

namespace somatrix {

class CTimingRunner : public QObject {
public:
    // `deliver` gets the timing on this object's thread.
    CTimingRunner(QObject* parent, std::function<void(CRecordingTiming)> deliver);
    ~CTimingRunner() override;

    // `source` stays unchanged until the timing is delivered or Cancel; `beats` are the R peaks
    // in seconds from the first sample.
    void Start(const CReviewSource& source, std::vector<double> beats);
    void Cancel();
    // Started and its timing not yet delivered.
    bool Running() const { return m_bAwaited; }

private:
    std::function<void(CRecordingTiming)> m_deliver;
    std::thread m_thread;
    std::shared_ptr<std::atomic<bool>> m_pCancel = std::make_shared<std::atomic<bool>>(false);
    uint64_t m_nGeneration = 0;  // of the run whose timing is awaited
    bool m_bAwaited = false;
};

}  // namespace somatrix
