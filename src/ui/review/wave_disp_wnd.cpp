/*
 * The review display window: it builds its children (overview strip, value and time rulers, wave
 * window, info bar with a statistics panel inside it) and wires the bar's choices, beat edits and
 * three background runners to its own handlers. A file goes from LoadWaveFile into m_source, then
 * StartAnalysis starts the background sums, timing and beats, and ShowRecording hands samples,
 * scales, marks and the stacked rows to the children; AnalysisFinished brings the results back.
 * The runners read m_source, so the load, signal change and cut paths cancel them before the
 * samples change. Views and selections from the wave arrive through SetViewInfo and SetSelection
 * and refresh the statistics and beats. Saving writes EDF or BDF, or the review format after
 * warning of what it drops.
 */
#include "ui/review/wave_disp_wnd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/review_file_saver.h"
#include "review/csv_export.h"
#include "review/edf_load.h"
#include "review/edf_save.h"
#include "review/review_file.h"
#include "review/ruler_labels.h"
#include "review/source_load.h"
#include "ui/review/analysis_runner.h"
#include "ui/review/beat_overlay.h"
#include "ui/review/edf_open_message.h"
#include "ui/review/edf_texts.h"
#include "ui/review/file_dialog.h"
#include "ui/review/portion_wnd.h"
#include "ui/review/review_colors.h"
#include "ui/review/review_texts.h"
#include "ui/review/row_beats_runner.h"
#include "ui/review/ruler_wnd.h"
#include "ui/review/selection_stats_panel.h"
#include "ui/review/signal_kind_choice.h"
#include "ui/review/signal_stack_dialog.h"
#include "ui/review/timing_runner.h"
#include "ui/review/timing_strip.h"
#include "ui/review/wave_data_wnd.h"
#include "ui/review/wave_info_bar.h"
#include "ui/shell/message_box.h"

namespace somatrix {

namespace {

// The folder is left to the dialog: the last one used, or the Data folder.
CFileDialogRequest FileRequest(bool save) {
    // Holds only the open or save flavour; SaveWaveFile and ExportCsv overwrite filter, suffix,
    // title and suggested name afterwards.
    CFileDialogRequest request;
    request.m_bSave = save;
    request.m_strTitle = save ? review::SaveDialogTitle() : review::FileDialogTitle();
    request.m_strFilter = save ? review::SaveFilter(false) : review::FileFilter();
    request.m_strDefaultSuffix = review::DefaultSuffix();
    return request;
}

// Absolute path with the platform's separators, used in the message confirming a written file.
QString NativePath(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

}  // namespace

CWaveDispWnd::CWaveDispWnd(QWidget* parent) : QWidget(parent) {
    m_pPortion = new CPortionWnd(this);
    m_pPortion->setProperty("windowId", review::ids::kOverview);
    m_pValueRuler = new CRulerWnd(this);
    m_pValueRuler->setProperty("windowId", review::ids::kValueRuler);
    m_pValueRuler->SetVertical(true);
    m_pTimeRuler = new CRulerWnd(this);
    m_pTimeRuler->setProperty("windowId", review::ids::kTimeRuler);
    m_pWave = new CWaveDataWnd(this);
    m_pWave->setProperty("windowId", review::ids::kWave);
    m_pBar = new CWaveInfoBar(this);
    m_pBar->show();
    // Parented to the bar, not to this window, so LayoutStats places it in the bar's own
    // coordinates.
    m_pStats = new CSelectionStatsPanel(m_pBar);
    connect(m_pBar, &CWaveInfoBar::SignalChosen, this, &CWaveDispWnd::ChooseSignal);
    connect(m_pBar, &CWaveInfoBar::MarkChosen, this, &CWaveDispWnd::JumpToMark);
    connect(m_pBar, &CWaveInfoBar::AddMarkClicked, this, &CWaveDispWnd::AddMark);
    connect(m_pBar, &CWaveInfoBar::RenameMarkClicked, this,
            [this](int index) { RenameMark(index); });
    connect(m_pBar, &CWaveInfoBar::RemoveMarkClicked, this, &CWaveDispWnd::RemoveMark);
    connect(m_pBar, &CWaveInfoBar::ExportCsvClicked, this, &CWaveDispWnd::ExportCsv);
    // The overlay sits on the wave window; an edit first refreshes beat times and statistics, then
    // retimes if the edited signal is the ECG.
    m_pBeats = new CBeatOverlay(m_pWave);
    connect(m_pBeats, &CBeatOverlay::BeatsEdited, this, [this] {
        BeatsUpdated();
        RetimeBeats();
    });
    m_pRetime = new CTimingRunner(
        this, [this](CRecordingTiming timing) { TimingArrived(std::move(timing)); });
    m_pAnalysis = new CAnalysisRunner(this);
    connect(m_pAnalysis, &CAnalysisRunner::Progress, m_pBeats, &CBeatOverlay::ShowProgress);
    connect(m_pAnalysis, &CAnalysisRunner::Finished, this, &CWaveDispWnd::AnalysisFinished);
    // What the shown signal is, where its label does not say: chosen in the wave's menu.
    m_pRowBeats = new CRowBeatsRunner(this, [this](size_t row, std::vector<int64_t> beats) {
        m_pWave->SetRowBeats(row, std::move(beats));
    });
    // The extension adds the signal-kind items, whose choice restarts the analysis, and, only with
    // more than one signal, the stack chooser.
    m_pWave->SetMenuExtension([this](QMenu* menu) {
        AddSignalKindItems(menu, m_source, m_strPath, [this] { StartAnalysis(); });
        if (m_source.SignalCount() > 1) {
            menu->addSeparator();
            menu->addAction(review::ChooseSignalsItem(), this, [this] { ChooseSignalStack(); });
        }
    });
    Layout();
}

CWaveDispWnd::~CWaveDispWnd() {
    // The analyses read m_source, which goes before the children do.
    CancelAnalyses();
}

bool CWaveDispWnd::Analysing() const {
    // Only the main analysis counts here; row beats and retiming are not included.
    return m_pAnalysis->Running();
}

void CWaveDispWnd::CancelAnalyses() {
    // All three runners stop and a retime promised for after the analysis is dropped, so none
    // fires against the next recording.
    m_pAnalysis->Cancel();
    m_pRowBeats->Cancel();
    m_pRetime->Cancel();
    m_bRetimeAfterAnalysis = false;
}

void CWaveDispWnd::StartAnalysis() {
    m_pAnalysis->Cancel();
    m_pRetime->Cancel();
    m_bRetimeAfterAnalysis = false;
    // Clearing the sums makes UpdateStatistics blank the panel (their count no longer matches the
    // samples) until the new analysis hands fresh ones over.
    m_sums.Clear();
    m_timing = {};
    m_pBeats->Timing()->Clear();
    // The overlay takes the beats stored in the source; what it returns is passed to the analysis
    // as the kind of beats to detect.
    const std::optional<EBeatSource> detect = m_pBeats->LoadStored(m_source);
    m_pAnalysis->Start(m_source, detect);
}

void CWaveDispWnd::AnalysisFinished() {
    std::unique_ptr<CRecordingAnalysis> result = m_pAnalysis->Take();
    // Without a result there is nothing to apply; the overlay and statistics stay as they are.
    if (!result) {
        return;
    }
    m_sums = std::move(result->m_sums);
    m_timing = std::move(result->m_timing);
    // The timing goes to the strip before ReserveStrips, so the reserve under the rows counts the
    // timing strip once it is known.
    m_pBeats->Timing()->SetTiming(m_timing, m_source.SampleRate());
    ReserveStrips();
    if (result->m_bDetected) {
        // Detected beats replace the overlay's before BeatsUpdated copies their times for the
        // statistics.
        m_pBeats->Detected(m_source, std::move(result->m_beats));
    }
    BeatsUpdated();
    // A retime asked for while the analysis ran is done now, on the beats as they finally stand.
    if (m_bRetimeAfterAnalysis) {
        RetimeBeats();
    }
}

void CWaveDispWnd::BeatsUpdated() {
    m_beatTimes = m_pBeats->Analysis().m_times;
    UpdateStatistics();
}

void CWaveDispWnd::OpenWaveFile() {
    const QString path = AskFilePath(this, FileRequest(false));
    // An empty path means the dialog was cancelled.
    if (!path.isEmpty()) {
        LoadWaveFile(path);
    }
}

void CWaveDispWnd::SaveWaveFile() {
    // A review file too short to open again is refused before a file is chosen.
    std::string error;
    if (m_source.Format() != ESourceFormat::kEdf && !IsSavable(m_source.Recording(), error)) {
        ShowMessageBox(this, QString::fromStdString(error));
        return;
    }
    CFileDialogRequest request = FileRequest(true);
    // A wide signal (FirstWideSignal not negative) makes the EDF source offer BDF and the "bdf"
    // suffix; otherwise EDF. The suggested name is the base name plus suffix, so
    // "c:/data/night1.edf" gives "night1.edf".
    const bool wide = FirstWideSignal(m_source) >= 0;
    if (m_source.Format() == ESourceFormat::kEdf) {
        request.m_strFilter = wide ? review::SaveFilterBdf() : review::SaveFilter(true);
        request.m_strDefaultSuffix = wide ? QStringLiteral("bdf") : QStringLiteral("edf");
    }
    request.m_strSuggestedName = RecordingName() + QLatin1Char('.') + request.m_strDefaultSuffix;
    const QString path = AskFilePath(this, request);
    if (path.isEmpty()) {
        return;
    }
    // The path is encoded to the local file-name form for the std::string file APIs.
    const std::string file = QFile::encodeName(path).toStdString();
    // The name chosen in the dialog decides the format: EDF or BDF keeps every sample from 0 to
    // SampleCount.
    if (IsEdfPath(file) || IsBdfPath(file)) {
        // Corrected beats go into the file as "R" annotations.
        if (m_pBeats->Beats().Edited()) {
            m_pBeats->StoreInto(m_source);
        }
        if (!SaveEdfFile(file, m_source, 0, m_source.SampleCount(), error)) {
            ShowMessageBox(this, review::SaveFailed(QString::fromStdString(error)));
        } else {
            ConfirmFileWritten(
                this, (wide ? review::SavedAsBdf() : review::FileSaved()).arg(NativePath(path)));
        }
        return;
    }
    // Any other name is saved in the review format, which cannot hold what ReviewFileLosses lists;
    // any answer but Yes stops the save.
    const QStringList losses = ReviewFileLosses();
    if (!losses.isEmpty() &&
        AskMessageBox(this, review::ReviewLossTitle(),
                      review::ReviewLossIntro() + QStringLiteral("\n  ") +
                          losses.join(QStringLiteral("\n  ")) + QStringLiteral("\n") +
                          review::ReviewLossQuestion(),
                      QMessageBox::Warning,
                      QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    CReviewRecording converted;
    const CReviewRecording* recording = &m_source.Recording();
    // An EDF source is first converted over all its samples; a review source saves its own
    // recording.
    if (m_source.Format() == ESourceFormat::kEdf) {
        m_source.ToReviewRecording(0, m_source.SampleCount(), converted);
        recording = &converted;
    }
    // The savable check runs again here because the converted recording was not checked before the
    // dialog.
    if (!IsSavable(*recording, error) || !SaveReviewFile(path, *recording, error)) {
        ShowMessageBox(this, QString::fromStdString(error));
        return;
    }
    ConfirmFileWritten(this, review::FileSaved().arg(NativePath(path)));
}

QString CWaveDispWnd::RecordingName() const {
    const QString name = QFileInfo(m_strPath).completeBaseName();
    return name.isEmpty() ? review::UnnamedRecording() : name;
}

// Each entry names what the review format drops; for a non-EDF source only the annotations can be
// lost.
QStringList CWaveDispWnd::ReviewFileLosses() const {
    QStringList losses;
    if (!m_source.Annotations().empty()) {
        losses << review::LossAnnotations().arg(m_source.Annotations().size());
    }
    if (m_source.Format() != ESourceFormat::kEdf) {
        return losses;
    }
    if (m_source.SampleRate() != CReviewRecording::kSampleRate) {
        losses << review::LossRate().arg(m_source.SampleRate());
    }
    if (m_source.SignalCount() > 1) {
        losses << review::LossSignals().arg(m_source.SignalCount() - 1);
    }
    if (!m_source.Gaps().empty()) {
        losses << review::LossGaps();
    }
    // Only the shown signal goes into a review file, so only its scale, unit and bits are checked.
    // With eight dropped bits the message gets 8 and 24.
    const CSourceSignal& shown = m_source.Signals()[m_source.SelectedSignal()];
    if (shown.m_fScale != 1.0 || shown.m_fOffset != 0.0 || !shown.m_strUnit.empty()) {
        losses << review::LossUnits().arg(QString::fromStdString(shown.m_strUnit));
    }
    if (shown.m_nDroppedBits > 0) {
        losses << review::LossBits().arg(shown.m_nDroppedBits).arg(16 + shown.m_nDroppedBits);
    }
    return losses;
}

void CWaveDispWnd::LoadWaveFile(const QString& path) {
    // Nothing may read the old samples while the load replaces them.
    CancelAnalyses();
    const CSourceLoadOutcome outcome =
        LoadReviewSource(QFile::encodeName(path).toStdString(), m_source);
    if (outcome.m_result == ESourceLoad::kLoaded) {
        m_strPath = path;
        RecallSignalKinds(path, m_source);
        // The stack's top is selected before StartAnalysis and ShowRecording, so the analysis, bar
        // and rows all start on that signal.
        m_stack = RecallSignalStack(path, m_source);
        if (!m_stack.empty()) {
            m_source.SelectSignal(m_stack.front());
        }
        StartAnalysis();
        ShowRecording();
        m_pWave->setFocus(Qt::OtherFocusReason);
        if (outcome.m_bRepaired) {
            ShowStatus(review::Repaired().arg(path));
        }
        if (const QString notes = EdfReadNotesText(outcome); !notes.isEmpty()) {
            ShowMessageBox(this, notes);
        }
        return;
    }
    // The old samples are gone with the load: no window may keep showing them.
    ClearWindows();
    if (outcome.m_result == ESourceLoad::kEdfRefused) {
        // The whole reason and what to do about it, where the status bar would cut it off.
        AskMessageBox(this, review::EdfRefusedTitle(),
                      EdfRefusalMessage(QFileInfo(path).fileName(), outcome), QMessageBox::Warning,
                      QMessageBox::Ok);
    } else if (outcome.m_result == ESourceLoad::kUnreadable) {
        // The file could not be read: its error text is shown as it stands.
        ShowMessageBox(this, QString::fromStdString(outcome.m_strError));
    } else if (auto* frame = qobject_cast<QMainWindow*>(window())) {
        // No box for a file of another kind, but a word where the operator looks.
        frame->statusBar()->showMessage(review::NotAReviewFile().arg(QFileInfo(path).fileName()));
    }
}

// The load is put off: the next paint queues it on the event loop, so the window is drawn and the
// "opening" message seen before a long load starts.
void CWaveDispWnd::LoadWaveFileWhenShown(const QString& path) {
    m_strPending = path;
    if (auto* frame = qobject_cast<QMainWindow*>(window())) {
        frame->statusBar()->showMessage(review::Opening().arg(QFileInfo(path).fileName()));
    }
    update();
}

void CWaveDispWnd::ShowStatus(const QString& text) {
    // Kept in m_strStatus as well as shown in the frame's status bar, when there is a frame.
    m_strStatus = text;
    if (auto* frame = qobject_cast<QMainWindow*>(window())) {
        frame->statusBar()->showMessage(text);
    }
}

void CWaveDispWnd::ShowRecording() {
    // The rulers and the bar follow the file's own rate and start; the values carry its scale.
    m_pWave->SetGaps(m_source.Gaps());
    m_pPortion->SetTotal(m_source.SampleCount());
    // Physical(0) is the offset and Physical(1) minus it the value of one raw step: Physical(0) =
    // -5 and Physical(1) = -4.5 give step 0.5 and offset -5.
    const double offset = m_source.Physical(0);
    m_pWave->SetValueScale(m_source.SampleRate(), m_source.Physical(1) - offset, offset);
    m_pValueRuler->SetValueScale(m_source.Physical(1) - offset, offset,
                                 QString::fromStdString(m_source.Unit()));
    // A file just loaded hands over the pyramid levels its load built alongside.
    m_pWave->SetData(m_source.Samples(), m_source.SampleCount(), m_source.TakePyramidSeed());
    // New samples carry no selection: the bar's selection times would name old samples.
    m_pBar->SetSelectionTimes(QString(), QString());
    QStringList labels;
    for (size_t k = 0; k < m_source.SignalCount(); ++k) {
        labels << QString::fromStdString(m_source.SignalLabel(k));
    }
    m_pBar->SetSignals(labels, static_cast<int>(m_source.SelectedSignal()));
    ShowMarks();
    // Beat times are taken from the overlay as they now stand, before ShowStack rebuilds the rows.
    m_beatTimes = m_pBeats->Analysis().m_times;
    ShowStack();
}

// Tick positions come from each onset's sample; items read like "12.500 s  Marker". With three
// marks and the last removed, index 2 clamps to 1; with none left the bar gets -1.
void CWaveDispWnd::ShowMarks(int current) {
    CMarkTicks ticks;
    QStringList items;
    for (const CAnnotation& a : m_source.Annotations()) {
        const QString text = QString::fromStdString(a.m_strText);
        ticks.push_back({m_source.SampleAt(a.m_fOnset), text});
        items << QStringLiteral("%1 s  %2").arg(a.m_fOnset, 0, 'f', 3).arg(text);
    }
    m_pWave->SetMarks(ticks);
    m_pPortion->SetMarks(std::move(ticks));
    const int last = static_cast<int>(items.size()) - 1;
    m_pBar->SetMarks(items, items.isEmpty() ? -1 : std::clamp(current, 0, last));
}

void CWaveDispWnd::ChooseSignal(int index) {
    // A negative index or the signal already shown changes nothing.
    if (index < 0 || static_cast<size_t>(index) == m_source.SelectedSignal()) {
        return;
    }
    CancelAnalyses();
    m_source.SelectSignal(static_cast<size_t>(index));
    StartAnalysis();
    ShowRecording();
}

void CWaveDispWnd::JumpToMark(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_source.Annotations().size()) {
        return;
    }
    // The view keeps its span and centres on the annotation.
    const CWaveView& view = m_pWave->View();
    const int64_t span = view.ViewEnd() - view.ViewStart();
    const int64_t count = m_source.SampleCount();
    const int64_t at =
        m_source.SampleAt(m_source.Annotations()[static_cast<size_t>(index)].m_fOnset);
    // With span 1000, mark at sample 300 and 5000 samples, at - span/2 = -200 clamps to 0, giving
    // 0 to 1000. A recording shorter than the span has upper bound 0, so the view starts at 0.
    const int64_t start = std::clamp<int64_t>(at - span / 2, 0, std::max<int64_t>(0, count - span));
    SetView(start, start + span);
    m_pPortion->SetView(start, start + span);
}

void CWaveDispWnd::AddMark() {
    if (m_source.Empty()) {
        return;
    }
    const CWaveView& view = m_pWave->View();
    // The mark goes at the selection's start, or at the view's start when nothing is selected.
    const int64_t at = view.SelLow() != view.SelHigh() ? view.SelLow() : view.ViewStart();
    const QString text = review::MarkerName().arg(m_source.Annotations().size() + 1);
    // AddAnnotation returns where the mark was stored, which becomes the bar's current item.
    const size_t index = m_source.AddAnnotation(
        {m_source.SampleSeconds(static_cast<uint32_t>(at)), -1.0, text.toStdString()});
    ShowMarks(static_cast<int>(index));
}

void CWaveDispWnd::RenameMark(int index, const QString& given) {
    if (index < 0 || static_cast<size_t>(index) >= m_source.Annotations().size()) {
        return;
    }
    QString text = given;
    // Only a null text asks the user, pre-filled with the current text; an empty but non-null text
    // renames without asking, and a cancelled dialog keeps the name.
    if (text.isNull()) {
        bool ok = false;
        text = QInputDialog::getText(
            this, review::RenameMarkTitle(), review::RenameMarkLabel(), QLineEdit::Normal,
            QString::fromStdString(m_source.Annotations()[static_cast<size_t>(index)].m_strText),
            &ok);
        if (!ok) {
            return;
        }
    }
    m_source.RenameAnnotation(static_cast<size_t>(index), text.toStdString());
    ShowMarks(index);
}

void CWaveDispWnd::RemoveMark(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_source.Annotations().size()) {
        return;
    }
    m_source.RemoveAnnotation(static_cast<size_t>(index));
    // ShowMarks clamps the index, so the bar picks the mark that took this place, or the new last
    // one.
    ShowMarks(index);
}

void CWaveDispWnd::ExportCsv() {
    if (m_source.Empty()) {
        return;
    }
    CFileDialogRequest request = FileRequest(true);
    request.m_strTitle = review::ExportCsvTitle();
    request.m_strFilter = review::CsvFilter();
    request.m_strDefaultSuffix = QStringLiteral("csv");
    request.m_strSuggestedName = RecordingName() + QStringLiteral(".csv");
    const QString path = AskFilePath(this, request);
    if (path.isEmpty()) {
        return;
    }
    // The selection when there is one, else the whole shown signal.
    const CWaveView& view = m_pWave->View();
    const bool selected = view.SelLow() != view.SelHigh();
    // A selection exports from its low to its high sample; with none, from 0 to SampleCount.
    const auto first = static_cast<uint32_t>(selected ? view.SelLow() : 0);
    const auto last = static_cast<uint32_t>(selected ? view.SelHigh() : m_source.SampleCount());
    std::string error;
    if (!WriteCsvFile(QFile::encodeName(path).toStdString(), m_source, first, last, error)) {
        ShowMessageBox(this, review::ExportFailed().arg(QString::fromStdString(error)));
        return;
    }
    ConfirmFileWritten(this, review::CsvExported().arg(NativePath(path)));
}

void CWaveDispWnd::ClearWindows() {
    CancelAnalyses();
    // The stack is emptied before ShowStack, so the rows and their extra rulers go and the display
    // shows no stack.
    m_stack.clear();
    ShowStack();
    m_sums.Clear();
    m_pPortion->SetTotal(0);
    m_pWave->SetGaps({});
    m_pWave->SetData(nullptr, 0);
    m_pWave->SetMarks({});
    m_pPortion->SetMarks({});
    m_pBar->SetSignals({}, -1);
    m_pBar->SetMarks({}, -1);
    m_pTimeRuler->Reset();
    m_pValueRuler->Reset();
    m_pBar->Clear();
    m_beatTimes.clear();
    m_timing = {};
    m_strPath.clear();
    m_pStats->Clear();
    m_pBeats->Clear();
}

// Reports a view the wave window already took, with its scales; unlike SetView it does not move
// the wave itself.
void CWaveDispWnd::SetViewInfo(int64_t start, int64_t end, double yScale, double xScale) {
    m_pPortion->SetView(start, end);
    m_pTimeRuler->SetRange(start, end);
    m_pBar->SetViewTimes(FormatSampleTime(start), FormatSampleTime(end));
    m_pBar->SetScales(QString::fromStdString(ScaleText(xScale)),
                      QString::fromStdString(ScaleText(yScale)));
    UpdateStatistics();
    m_pBeats->Refresh();
}

// Moves the wave to the range; the overview strip is left to the caller, as JumpToMark does.
void CWaveDispWnd::SetView(int64_t start, int64_t end) {
    m_pWave->SetView(start, end);
    m_pTimeRuler->SetRange(start, end);
    m_pBar->SetViewTimes(FormatSampleTime(start), FormatSampleTime(end));
    UpdateStatistics();
    m_pBeats->Refresh();
}

void CWaveDispWnd::SetSelection(int64_t low, int64_t high) {
    m_pPortion->SetSelection(low, high);
    m_pBar->SetSelectionTimes(FormatSampleTime(low), FormatSampleTime(high));
    UpdateStatistics();
}

void CWaveDispWnd::CutSelection(int64_t start, int64_t end) {
    const int64_t count = m_source.SampleCount();
    // Clamping keeps 0 <= start <= end <= count before the casts to uint32_t.
    start = std::clamp<int64_t>(start, 0, count);
    end = std::clamp<int64_t>(end, start, count);
    // A detection cut short starts again on what is left.
    const bool bDetecting = m_pBeats->Detecting();
    CancelAnalyses();
    m_sums.Clear();
    m_timing = {};
    m_pBeats->Timing()->Clear();
    m_source.CutSamples(static_cast<uint32_t>(start), static_cast<uint32_t>(end));
    std::optional<EBeatSource> detect;
    if (bDetecting) {
        // A detection in progress reloads the stored beats and detects again on the shortened
        // samples; otherwise the overlay cuts its own beats to match.
        detect = m_pBeats->LoadStored(m_source);
    } else {
        m_pBeats->Cut(start, end, m_source.Samples(), m_source.SampleCount(), m_source.Gaps());
    }
    // The analysis is started here, not through StartAnalysis, which would reload the stored beats
    // over the cut ones.
    m_pAnalysis->Start(m_source, detect);
    ShowRecording();
}

void CWaveDispWnd::SetValueRange(int32_t top, int32_t bottom) {
    m_pValueRuler->SetValues(top, bottom);
}

QString CWaveDispWnd::FormatSampleTime(int64_t s) const {
    // A time outside the uint32_t sample range gives an empty text.
    if (s < 0 || s > UINT32_MAX) {
        return {};
    }
    std::string text;
    m_source.FormatSampleTime(static_cast<uint32_t>(s), &text);
    return QString::fromStdString(text);
}

void CWaveDispWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

// A 2-pixel margin; the overview strip is 45 high and the wave starts 50 down. The 145 is those 50
// plus the 30-pixel time ruler and the 65-pixel bar, so with height 800 and no statistics below,
// plot = 800 - 2 - 145 = 653.
void CWaveDispWnd::Layout() {
    const int l = 2;
    const int t = 2;
    const int r = width() - 2;
    const int b = height();
    const int w = std::max(r - l - 40, 0);
    const int below = StatsBelowHeight(w);  // the statistics under the bar's boxes
    const int plot = std::max(b - t - 145 - below, 0);
    m_pPortion->setGeometry(l, t, w, 45);
    m_pWave->setGeometry(l, t + 50, w, plot);
    m_pValueRuler->SetVertical(true);
    m_pValueRuler->setGeometry(r - 40, t + 50, 40, plot);
    // The ruler starts where the wave ends: b - 95 - below equals t + 50 + plot.
    m_pTimeRuler->setGeometry(l, b - 95 - below, w, 30);
    m_pBar->setGeometry(l, b - 65 - below, w, 65 + below);
    LayoutStats();
    LayoutStackRulers();
}

// The pending path is taken by value and cleared at once, so one request queues one load; the
// zero-delay timer runs it after this paint has returned.
void CWaveDispWnd::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), review::kDisplayBackground);
    if (!m_strPending.isEmpty()) {
        QTimer::singleShot(0, this, [this, path = m_strPending] {
            if (auto* frame = qobject_cast<QMainWindow*>(window())) {
                frame->statusBar()->clearMessage();
            }
            LoadWaveFile(path);
        });
        m_strPending.clear();
    }
}

}  // namespace somatrix
