/*
 * Runs TimeRecording on one worker thread at a time. Each Start first cancels and joins the
 * previous thread, then starts a new one. The result is queued back to the owner's thread, where a
 * generation number drops the results of runs that a later start or a cancel superseded.
 */
#include "ui/review/timing_runner.h"

#include <QMetaObject>

namespace somatrix {

CTimingRunner::CTimingRunner(QObject* parent, std::function<void(CRecordingTiming)> deliver)
    : QObject(parent), m_deliver(std::move(deliver)) {}

CTimingRunner::~CTimingRunner() {
    Cancel();
}

void CTimingRunner::Cancel() {
    // Bumping the generation first makes any result the old thread already queued fail the check
    // on delivery.
    ++m_nGeneration;
    m_bAwaited = false;
    m_pCancel->store(true);
    if (m_thread.joinable()) {
        // Blocks until TimeRecording notices the flag through its callback and returns.
        m_thread.join();
    }
}

void CTimingRunner::Start(const CReviewSource& source, std::vector<double> beats) {
    Cancel();
    // A fresh flag, so the new run does not start out cancelled; the old thread kept its own copy
    // of the old one.
    m_pCancel = std::make_shared<std::atomic<bool>>(false);
    m_bAwaited = true;
    const uint64_t generation = m_nGeneration;
    m_thread = std::thread(
        [generation, &source, beats = std::move(beats), cancel = m_pCancel, target = this]() {
            CRecordingTiming timing = TimeRecording(
                source, [&] { return !cancel->load(); }, &beats);
            if (!cancel->load()) {
                // Handed over on the window's thread, unless a later start or a cancel came first.
                QMetaObject::invokeMethod(
                    target,
                    [target, generation, timing = std::move(timing)]() mutable {
                        // Runs on the owner's thread, so m_nGeneration is read where Start and
                        // Cancel change it.
                        if (target->m_nGeneration == generation) {
                            target->m_bAwaited = false;
                            target->m_deliver(std::move(timing));
                        }
                    },
                    Qt::QueuedConnection);
            }
        });
}

}  // namespace somatrix
