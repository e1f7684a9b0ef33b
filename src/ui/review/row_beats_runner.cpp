/*
 * Detects beats for a list of rows on one worker thread and hands each row's beats to the deliver
 * callback on the owner's thread. Each Start first cancels and joins the previous run. A
 * generation number taken at start lets deliveries from an outdated run be dropped when they
 * arrive.
 */
#include "ui/review/row_beats_runner.h"

#include <QMetaObject>

#include "analysis/data_gaps.h"

namespace somatrix {

CRowBeatsRunner::CRowBeatsRunner(QObject* parent,
                                 std::function<void(size_t, std::vector<int64_t>)> deliver)
    : QObject(parent), m_deliver(std::move(deliver)) {}

CRowBeatsRunner::~CRowBeatsRunner() {
    Cancel();
}

void CRowBeatsRunner::Cancel() {
    // Bumped before the join, so deliveries the old thread already queued fail the generation
    // check when they run.
    ++m_nGeneration;
    m_pCancel->store(true);
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void CRowBeatsRunner::Start(std::vector<CRowBeatsJob> jobs) {
    Cancel();
    if (jobs.empty()) {
        return;
    }
    // Fresh flags for each run; the thread keeps its own shared_ptr copies.
    m_pCancel = std::make_shared<std::atomic<bool>>(false);
    m_pDone = std::make_shared<std::atomic<bool>>(false);
    const uint64_t generation = m_nGeneration;
    m_thread = std::thread([generation, jobs = std::move(jobs), cancel = m_pCancel,
                            done = m_pDone, target = this]() {
        const std::function<bool(int64_t)> keepGoing = [&](int64_t) { return !cancel->load(); };
        for (const CRowBeatsJob& job : jobs) {
            if (cancel->load()) {
                break;
            }
            // Each raw sample is scaled as offset + scale × raw; keepGoing lets detection stop
            // within a row once cancelled.
            std::vector<int64_t> beats = DetectBeatsBetweenGaps(
                job.m_nCount, job.m_gaps, job.m_fRate, job.m_kind,
                [&](int64_t i) { return job.m_fOffset + job.m_fScale * job.m_pSamples[i]; },
                keepGoing);
            if (cancel->load()) {
                break;
            }
            // Handed over on the window's thread, unless a later start or a cancel came first.
            QMetaObject::invokeMethod(
                target,
                [target, generation, row = job.m_nRow, beats = std::move(beats)]() mutable {
                    // Events posted to a runner that is gone are dropped with it.
                    if (target->m_nGeneration == generation) {
                        target->m_deliver(row, std::move(beats));
                    }
                },
                Qt::QueuedConnection);
        }
        done->store(true);
    });
}

}  // namespace somatrix
