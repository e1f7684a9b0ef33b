#pragma once
// Runs AnalyseRecording for the review display on a thread of its own, so that the first view
// shows at once and the window stays live while a long recording's beats are found. The thread
// starts once the window has painted what is waiting (its start is posted behind the paint),
// so the first view does not share the processor with the analysis. The result
// is handed over on the window's thread (Finished); a new start, Cancel or the runner's end
// stops a running analysis and waits for its thread, so the source is never read while it
// changes.
#include <QObject>
#include <QTimer>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "review/review_analysis.h"

namespace somatrix {

class CAnalysisRunner : public QObject {
    Q_OBJECT
public:
    explicit CAnalysisRunner(QObject* parent = nullptr);
    ~CAnalysisRunner() override;

    // Stops what runs, then analyses `source`, which stays unchanged until Finished or Cancel.
    void Start(const CReviewSource& source, std::optional<EBeatSource> detect);
    void Cancel();
    // Waits for the running analysis to end and hands its result over now (Finished), for a
    // command that needs the beats at once (the worksheet).
    void Wait();
    // Started and not yet handed over (also while waiting for the paint).
    bool Running() const { return m_pJob != nullptr; }
    // The fraction done of the running analysis.
    double Done() const;
    // The result after Finished (once).
    std::unique_ptr<CRecordingAnalysis> Take() { return std::move(m_pResult); }

signals:
    void Progress(double done);
    void Finished();

protected:
    void customEvent(QEvent* event) override;

private:
    struct CJob {
        std::atomic<bool> m_bCancel{false};
        std::atomic<int> m_nPermille{0};
        CRecordingAnalysis m_result;
    };
    void Deliver(std::shared_ptr<CJob> job);
    // Starts the thread of the job waiting for it.
    void Launch();

    std::shared_ptr<CJob> m_pJob;
    std::thread m_thread;
    // The job's input until its thread starts.
    const CReviewSource* m_pSource = nullptr;
    std::optional<EBeatSource> m_detect;
    std::vector<double> m_storedBeats;  // the source's "R" annotations when the job was started
    bool m_bWaiting = false;
    std::unique_ptr<CRecordingAnalysis> m_pResult;
    QTimer m_progressTimer;
};

}  // namespace somatrix
