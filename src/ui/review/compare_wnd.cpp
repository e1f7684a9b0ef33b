/*
 * Builds the two-recording comparison window. Each of the two slots gets a name label, a choose
 * button and a CComparePlot, followed by a fixed-height table of both recordings' statistics and
 * their difference, and a worksheet button. Loading a recording fills its slot (source, beats,
 * timing, whole-recording statistics), resets the shared time range to span the longest recording,
 * refills the table and hands each loaded plot a fresh worksheet page. The plots read From and To
 * from the owner and change them only through SetTimeRange, which clamps the range and calls
 * Refresh, so both plots always show the same seconds.
 */
#include "ui/review/compare_wnd.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "analysis/recording_comparison.h"
#include "analysis/source_beats.h"
#include "report/number_format.h"
#include "report/report_texts.h"
#include "report/worksheet_source.h"
#include "review/source_load.h"
#include "ui/review/file_dialog.h"
#include "ui/review/review_texts.h"
#include "ui/review/worksheet_dialog.h"
#include "ui/shell/message_box.h"
#include "ui/shell/screen_fit.h"

namespace somatrix {

namespace {

// Font size in pixels, also the unit of the plot margins in PlotRect.
constexpr int kFont = 12;
// The size the window asks for; smaller screens get what they have.
constexpr int kWantedWidth = 1000;
constexpr int kWantedHeight = 760;
// Decimals of the table's rows, in the order of ECompareRow (values: the signal's own).
int RowDecimals(int row, int valueDecimals) {
    // Row 0 gets 2 decimals, rows 6 and 7 one more than the signal's own (with valueDecimals 2,
    // that is 3), and every other row gets 1.
    return row == 0 ? 2 : row == 6 || row == 7 ? valueDecimals + 1 : 1;
}

}  // namespace

CCompareWnd::CCompareWnd(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(review::CompareWindowTitle());
    setAccessibleName(review::CompareWindowTitle());
    auto* layout = new QVBoxLayout(this);
    // The lambda captures i by value, so each button chooses its own slot.
    for (int i = 0; i < 2; ++i) {
        // Each recording's name with a button to choose (or change) it, so a second file that
        // was cancelled in the dialog can still be chosen here.
        auto* row = new QHBoxLayout;
        m_names[size_t(i)] = new QLabel(this);
        m_names[size_t(i)]->setText(QStringLiteral("%1：%2").arg(
            i == 0 ? report::CompareFirst() : report::CompareSecond(), review::CompareNotChosen()));
        row->addWidget(m_names[size_t(i)], 1);
        m_choose[size_t(i)] = new QPushButton(review::CompareChoose(i), this);
        m_choose[size_t(i)]->setAccessibleName(review::CompareChoose(i));
        connect(m_choose[size_t(i)], &QPushButton::clicked, this,
                [this, i] { ChooseRecording(i); });
        row->addWidget(m_choose[size_t(i)]);
        layout->addLayout(row);
        m_plots[size_t(i)] = new CComparePlot(this, i);
        layout->addWidget(m_plots[size_t(i)], 1);
    }
    // One row per ECompareRow and three columns: first, second, difference.
    m_pTable = new QTableWidget(kCompareRows, 3, this);
    m_pTable->setAccessibleName(review::CompareTableName());
    m_pTable->setHorizontalHeaderLabels(
        {report::CompareFirst(), report::CompareSecond(), report::CompareDifference()});
    QStringList rows;
    // Provisional labels; FillTable replaces them with names that follow the recordings' timing
    // kind.
    for (int r = 0; r < kCompareRows; ++r) {
        rows << report::CompareRowName(r);
    }
    m_pTable->setVerticalHeaderLabels(rows);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // With both scroll bars off, the fixed height set below is what keeps all rows visible.
    m_pTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every row shows: the header, the rows and the frame.
    m_pTable->setFixedHeight(m_pTable->horizontalHeader()->sizeHint().height() +
                             m_pTable->verticalHeader()->length() + 2 * m_pTable->frameWidth() + 2);
    layout->addWidget(m_pTable);
    auto* print = new QPushButton(review::WorksheetTitle(), this);
    print->setAccessibleName(review::WorksheetTitle());
    connect(print, &QPushButton::clicked, this, &CCompareWnd::PrintWorksheet);
    layout->addWidget(print, 0, Qt::AlignRight);
}

void CCompareWnd::Present() {
    // Only the first showing is sized to the screen; later calls keep the size the user left.
    if (!m_bPresented) {
        m_bPresented = true;
        ShowFitted(*this, QSize(kWantedWidth, kWantedHeight));
    } else {
        show();
    }
    // Brings a window that is already open to the front.
    raise();
    activateWindow();
}

bool CCompareWnd::ChooseRecording(int which) {
    CFileDialogRequest request;
    request.m_strTitle = which == 0 ? review::CompareOpenFirst() : review::CompareOpenSecond();
    request.m_strFilter = review::CompareFilter();
    const QString path = AskFilePath(this, request);
    // An empty path means the dialog was cancelled, and no message is shown.
    if (path.isEmpty()) {
        return false;
    }
    QString error;
    if (!LoadRecording(which, path, &error)) {
        ShowMessageBox(this, error);
        return false;
    }
    return true;
}

CCompareWnd::~CCompareWnd() = default;

// The path is converted with QFile::encodeName for the loader. A source that loads but is empty
// also counts as a failure.
bool CCompareWnd::LoadRecording(int which, const QString& path, QString* error) {
    CReviewSource source;
    const CSourceLoadOutcome outcome =
        LoadReviewSource(QFile::encodeName(path).toStdString(), source);
    if (outcome.m_result != ESourceLoad::kLoaded || source.Empty()) {
        if (error != nullptr) {
            *error = outcome.m_strError.empty() ? review::CompareNotLoaded().arg(path)
                                                : QString::fromStdString(outcome.m_strError);
        }
        return false;
    }
    SetRecording(which, std::move(source), path);
    return true;
}

void CCompareWnd::SetRecording(int which, CReviewSource source, const QString& name) {
    CSlot& slot = m_slots[size_t(which)];
    // Held by unique_ptr, so the source keeps one address for as long as it stays in the slot; a
    // previous source is destroyed here.
    slot.m_pSource = std::make_unique<CReviewSource>(std::move(source));
    slot.m_strName = name;
    slot.m_beats = SourceBeats(*slot.m_pSource);
    slot.m_timing = TimeRecording(*slot.m_pSource);
    // Statistics over a default range, kept for the table; WorksheetPages copies them onto every
    // page.
    const CWorksheetRecording whole =
        WorksheetOfSource(*slot.m_pSource, name, slot.m_beats, {}, &slot.m_timing);
    slot.m_stats = whole.m_stats;
    m_names[size_t(which)]->setText(QStringLiteral("%1：%2").arg(
        which == 0 ? report::CompareFirst() : report::CompareSecond(), QFileInfo(name).fileName()));
    // Any new recording resets the view to the whole of the longest one, and never to less than 1
    // s.
    m_dFrom = 0.0;
    m_dTo = std::max(LongestSeconds(), 1.0);
    FillTable();
    Refresh();
}

bool CCompareWnd::HasRecording(int which) const {
    return m_slots[size_t(which)].m_pSource != nullptr;
}

// Slots without a source or with a zero rate are skipped; 30000 samples at 500 Hz count as 60 s.
double CCompareWnd::LongestSeconds() const {
    double longest = 0.0;
    for (const CSlot& slot : m_slots) {
        if (slot.m_pSource && slot.m_pSource->SampleRate() > 0) {
            longest = std::max(
                longest, double(slot.m_pSource->SampleCount()) / slot.m_pSource->SampleRate());
        }
    }
    return longest;
}

// Keeps the span between 0.05 s and the longest recording, and the start within it. With a longest
// of 60 s, the range 50..70 has span 20 and is moved to 40..60.
void CCompareWnd::SetTimeRange(double from, double to) {
    const double longest = std::max(LongestSeconds(), 1.0);
    const double span = std::clamp(to - from, 0.05, longest);
    from = std::clamp(from, 0.0, longest - span);
    m_dFrom = from;
    m_dTo = from + span;
    Refresh();
}

// Pages exist only for loaded slots, so a page's index need not equal its slot's index.
std::vector<CWorksheetRecording> CCompareWnd::WorksheetPages() const {
    std::vector<CWorksheetRecording> pages;
    for (const CSlot& slot : m_slots) {
        if (!slot.m_pSource) {
            continue;
        }
        const double rate = slot.m_pSource->SampleRate();
        CWorksheetRange range;
        // Floor and ceil widen the range to whole samples; 1.23 s to 2.001 s at 500 Hz becomes
        // samples 615 to 1001.
        range.m_nViewStart = int64_t(std::floor(m_dFrom * rate));
        range.m_nViewEnd = int64_t(std::ceil(m_dTo * rate));
        CWorksheetRecording page =
            WorksheetOfSource(*slot.m_pSource, slot.m_strName, slot.m_beats, range, &slot.m_timing);
        // The table compares whole recordings; the page says so.
        page.m_stats = slot.m_stats;
        page.m_bStatsOfSelection = false;
        page.m_nViewStart = range.m_nViewStart;
        page.m_nViewEnd = range.m_nViewEnd;
        pages.push_back(std::move(page));
    }
    return pages;
}

// The caller owns the returned dialog.
CWorksheetDialog* CCompareWnd::CreateWorksheetDialog() {
    return new CWorksheetDialog(this, WorksheetPages());
}

void CCompareWnd::PrintWorksheet() {
    // The dialog is deleted once exec returns.
    std::unique_ptr<CWorksheetDialog> dialog(CreateWorksheetDialog());
    dialog->exec();
}

void CCompareWnd::FillTable() {
    // Both slots' statistics are compared even when a slot is empty; the columns without a
    // recording are left blank further down.
    const auto lines = CompareRecordings(m_slots[0].m_stats, m_slots[1].m_stats);
    // The timing rows name what the recordings hold: pulse transit time or heart-sound delay.
    const ETimingKind kind = m_slots[0].m_stats.m_nTimingKind != ETimingKind::kNone
                                 ? m_slots[0].m_stats.m_nTimingKind
                                 : m_slots[1].m_stats.m_nTimingKind;
    QStringList rows;
    for (int r = 0; r < kCompareRows; ++r) {
        rows << report::CompareRowName(r, kind == ETimingKind::kFirstSound);
    }
    m_pTable->setVerticalHeaderLabels(rows);
    const CSlot& first = m_slots[0];
    // Decimals follow the first recording's scale: the physical step of one raw unit, from
    // Physical(1) - Physical(0). Without a first recording, 0 is used.
    int valueDecimals = 0;
    if (first.m_pSource) {
        const double offset = first.m_pSource->Physical(0);
        valueDecimals = review::ValueDecimals(first.m_pSource->Physical(1) - offset, offset);
    }
    for (const CCompareLine& line : lines) {
        const int row = int(line.m_row);
        const int decimals = RowDecimals(row, valueDecimals);
        const double values[3] = {line.m_dFirst, line.m_dSecond, line.m_dDifference};
        for (int column = 0; column < 3; ++column) {
            // Columns 0 and 1 need their own recording, and the difference needs both. With only
            // the second loaded, only column 1 is filled.
            const bool present =
                HasRecording(column == 2 ? 0 : column) && (column != 2 || HasRecording(1));
            auto* item = new QTableWidgetItem(
                present ? review::FormatNumber(values[column], decimals) : QString());
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_pTable->setItem(row, column, item);
        }
    }
}

// `next` walks the pages in slot order. With only slot 1 loaded, pages[0] goes to plot 1. A plot
// without a recording keeps its old page but paints the hint instead.
void CCompareWnd::Refresh() {
    const std::vector<CWorksheetRecording> pages = WorksheetPages();
    size_t next = 0;
    for (int i = 0; i < 2; ++i) {
        if (HasRecording(i) && next < pages.size()) {
            m_plots[size_t(i)]->SetPage(pages[next++]);
        }
    }
}

// ---- The plots ---------------------------------------------------------------------------------

CComparePlot::CComparePlot(CCompareWnd* owner, int which)
    : QWidget(owner), m_pOwner(owner), m_nWhich(which) {
    setAccessibleName(review::ComparePlotName(which));
    // Two plots, the table and the buttons fit a 768-pixel-high screen.
    setMinimumHeight(110);
}

void CComparePlot::SetPage(CWorksheetRecording page) {
    m_page = std::move(page);
    update();
}

// Leaves 5 font units (60 px) on the left and 2 units plus 10 px below. A 500 by 200 widget gives
// (60, 4, 432, 166); the minimum of 1 keeps divisions by the width away from zero.
QRect CComparePlot::PlotRect() const {
    return QRect(kFont * 5, 4, std::max(width() - kFont * 5 - 8, 1),
                 std::max(height() - kFont * 2 - 10, 1));
}

void CComparePlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // With no recording in this slot, the plot shows a hint in place of the trace.
    if (!m_pOwner->HasRecording(m_nWhich)) {
        painter.setPen(Qt::darkGray);
        painter.drawText(rect(), Qt::AlignCenter, review::CompareChooseHint(m_nWhich));
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    PaintWavePanel(painter, PlotRect(), m_page, m_pOwner->From(), m_pOwner->To(), kFont);
}

void CComparePlot::wheelEvent(QWheelEvent* event) {
    const QRect plot = PlotRect();
    const double from = m_pOwner->From();
    const double span = m_pOwner->To() - from;
    // `at` is the time under the pointer, and zooming scales both sides around it so it stays put.
    // With 0..10 s and the pointer at 5 s, a wheel-up step gives 1..9.
    const double at = from + span * (event->position().x() - plot.left()) / plot.width();
    const double factor = event->angleDelta().y() > 0 ? 0.8 : 1.25;
    m_pOwner->SetTimeRange(at - (at - from) * factor, at + (from + span - at) * factor);
    event->accept();
}

void CComparePlot::mousePressEvent(QMouseEvent* event) {
    // The press position anchors the drag; the initial -1 blocks moves that come before any press.
    m_nLastX = event->position().toPoint().x();
}

void CComparePlot::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || m_nLastX < 0) {
        return;
    }
    const int x = event->position().toPoint().x();
    const double span = m_pOwner->To() - m_pOwner->From();
    // Dragging right moves the range earlier. With 10 s over 400 px, a 40 px drag shifts it by -1
    // s; SetTimeRange stops it at either end.
    const double shift = -(x - m_nLastX) * span / PlotRect().width();
    m_nLastX = x;
    m_pOwner->SetTimeRange(m_pOwner->From() + shift, m_pOwner->To() + shift);
}

}  // namespace somatrix
