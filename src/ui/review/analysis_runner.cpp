#include "ui/review/analysis_runner.h"

#include <QCoreApplication>
#include <QEvent>

#include "analysis/source_beats.h"

namespace somatrix {

CAnalysisRunner::CAnalysisRunner(QObject* parent) : QObject(parent) {
    m_progressTimer.setInterval(100);
    connect(&m_progressTimer, &QTimer::timeout, this, [this] { emit Progress(Done()); });
}

CAnalysisRunner::~CAnalysisRunner() {
    Cancel();
}

namespace {
const QEvent::Type kLaunchEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
}  // namespace

void CAnalysisRunner::Start(const CReviewSource& source, std::optional<EBeatSource> detect) {
    Cancel();
    m_pResult.reset();
    m_pJob = std::make_shared<CJob>();
    m_pSource = &source;
    m_detect = detect;
    m_storedBeats = BeatAnnotations(source);
    m_bWaiting = true;
    // Widgets post their paint at low priority too, earlier: the paint comes first.
    QCoreApplication::postEvent(this, new QEvent(kLaunchEvent), Qt::LowEventPriority);
    m_progressTimer.start();
    emit Progress(0.0);
}

void CAnalysisRunner::customEvent(QEvent* event) {
    if (event->type() == kLaunchEvent) {
        Launch();
    }
}

void CAnalysisRunner::Launch() {
    if (!m_bWaiting || !m_pJob) {
        return;  // cancelled, or launched already by Wait
    }
    m_bWaiting = false;
    std::shared_ptr<CJob> job = m_pJob;
    const CReviewSource* pSource = m_pSource;
    const std::optional<EBeatSource> detect = m_detect;
    m_thread = std::thread([this, job, pSource, detect, stored = m_storedBeats] {
        const bool bDone = AnalyseRecording(
            *pSource, detect,
            [&job](double done) {
                job->m_nPermille.store(static_cast<int>(done * 1000));
                return !job->m_bCancel.load();
            },
            job->m_result, stored);
        if (bDone && !job->m_bCancel.load()) {
            // Handed over on the window's thread; dropped there when another job has started,
            // and by Qt when the runner is gone.
            QMetaObject::invokeMethod(
                this, [this, job] { Deliver(job); }, Qt::QueuedConnection);
        }
    });
}

void CAnalysisRunner::Cancel() {
    if (m_pJob) {
        m_pJob->m_bCancel.store(true);
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
    m_pJob.reset();
    m_bWaiting = false;
    m_progressTimer.stop();
}

void CAnalysisRunner::Wait() {
    if (!m_pJob) {
        return;
    }
    Launch();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    // The thread's own hand-over, still queued, finds its job gone and does nothing.
    Deliver(m_pJob);
}

double CAnalysisRunner::Done() const {
    return m_pJob ? m_pJob->m_nPermille.load() / 1000.0 : 1.0;
}

void CAnalysisRunner::Deliver(std::shared_ptr<CJob> job) {  // a copy: m_pJob goes below
    if (job != m_pJob) {
        return;
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
    m_pJob.reset();
    m_progressTimer.stop();
    m_pResult = std::make_unique<CRecordingAnalysis>(std::move(job->m_result));
    emit Finished();
}

}  // namespace somatrix
