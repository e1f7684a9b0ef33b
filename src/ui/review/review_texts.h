#pragma once
// The operator-facing texts of review mode, kept in one place (UTF-8).
#include <QString>
#include <QStringList>

namespace somatrix::review {

// Every kind of file review opens, one a line: its name in the dialogs and its patterns
// (separated by spaces, as the platform dialog wants them). The open and comparison dialogs'
// first filter shows all of them together.
struct COpenableKind {
    const char* m_pszName;
    const char* m_pszPatterns;
};
inline constexpr COpenableKind kOpenableKinds[] = {
    {"脑电图数据文件", "*.dat *.eeg"},
    {"EDF/BDF 文件", "*.edf *.bdf"},
};
inline QString OpenablePatterns() {
    QStringList patterns;
    for (const COpenableKind& kind : kOpenableKinds) {
        patterns << QString::fromUtf8(kind.m_pszPatterns);
    }
    return patterns.join(QLatin1Char(' '));
}
inline QString AllFilesFilter() {
    return QStringLiteral("所有文件(*.*)");
}
inline QString FileFilter() {
    QStringList filters{QStringLiteral("所有波形文件(%1)").arg(OpenablePatterns())};
    for (const COpenableKind& kind : kOpenableKinds) {
        filters << QStringLiteral("%1(%2)").arg(QString::fromUtf8(kind.m_pszName),
                                                QString::fromUtf8(kind.m_pszPatterns));
    }
    filters << AllFilesFilter();
    return filters.join(QStringLiteral(";;"));
}
// Saving offers both formats, the opened file's own first.
inline QString SaveFilter(bool edfFirst) {
    return edfFirst ? QStringLiteral("EDF+ 文件(*.edf);;脑电图数据文件(*.dat *.eeg)")
                    : QStringLiteral("脑电图数据文件(*.dat *.eeg);;EDF+ 文件(*.edf)");
}
// A recording with a signal of more than 16 bits is saved as BDF+, which keeps them.
inline QString SaveFilterBdf() {
    return QStringLiteral("BDF+ 文件(*.bdf);;脑电图数据文件(*.dat *.eeg)");
}
inline QString SavedAsBdf() {
    return QStringLiteral("已保存为 BDF+（每个样本 24 位，保留全部精度）：%1");
}
inline QString CsvFilter() {
    return QStringLiteral("CSV 文件(*.csv)");
}
inline QString ExportCsvTitle() {
    return QStringLiteral("导出 CSV");
}

// EDF+ recordings in review.
inline QString SignalCaption() {
    return QStringLiteral("信号");
}
inline QString MarksCaption() {
    return QStringLiteral("标记");
}
inline QString AddMarkText() {
    return QStringLiteral("添加标记");
}
inline QString RenameMarkText() {
    return QStringLiteral("重命名");
}
inline QString RemoveMarkText() {
    return QStringLiteral("删除标记");
}
inline QString ExportCsvText() {
    return QStringLiteral("导出 CSV");
}
inline QString MarkerName() {
    return QStringLiteral("标记 %1");
}
inline QString RenameMarkTitle() {
    return QStringLiteral("重命名标记");
}
inline QString RenameMarkLabel() {
    return QStringLiteral("标记名称：");
}
inline QString Repaired() {
    return QStringLiteral("录制文件曾被中断，已修复：%1");
}
inline QString EdfRefused() {
    return QStringLiteral("无法打开 EDF+ 文件：%1");
}
inline QString EdfReason(int code) {
    switch (code) {
        case -1:
            return QStringLiteral("内存不足");
        case -2:
            return QStringLiteral("文件不存在");
        case -3:
            return QStringLiteral("文件格式有错误");
        case -4:
            return QStringLiteral("打开的文件太多");
        case -5:
            return QStringLiteral("读取文件出错");
        case -6:
            return QStringLiteral("文件已被打开");
        case -7:
            return QStringLiteral("不是 EDF 文件");
        case -10:
            return QStringLiteral("不支持不连续的记录（EDF+D）");
        default:
            return QStringLiteral("错误代码 %1").arg(code);
    }
}
inline QString ExportFailed() {
    return QStringLiteral("导出失败：%1");
}
inline QString ReviewLossTitle() {
    return QStringLiteral("保存为脑电图数据文件");
}
inline QString ReviewLossIntro() {
    return QStringLiteral("脑电图数据文件只能保存一个每秒 200 个采样的信号，保存后将丢失：");
}
inline QString LossAnnotations() {
    return QStringLiteral("%1 个标记");
}
inline QString LossRate() {
    return QStringLiteral("采样率 %1 Hz（文件将按 200 Hz 读取，时间会改变）");
}
inline QString LossSignals() {
    return QStringLiteral("其他 %1 个信号");
}
inline QString LossGaps() {
    return QStringLiteral("无数据段（暂停、断开）");
}
inline QString LossUnits() {
    return QStringLiteral("物理单位和比例（%1）");
}
inline QString LossBits() {
    return QStringLiteral("每个样本低 %1 位的精度（%2 位只保留 16 位）");
}
inline QString ReviewLossQuestion() {
    return QStringLiteral("仍要保存吗？");
}
inline QString FileDialogTitle() {
    return QStringLiteral("打开脑电图数据文件");
}
inline QString SaveDialogTitle() {
    return QStringLiteral("保存波形文档");
}
// The status bar's word after a file is written: its path.
inline QString FileSaved() {
    return QStringLiteral("已保存：%1");
}
inline QString CsvExported() {
    return QStringLiteral("已导出 CSV：%1");
}
inline QString PdfSaved() {
    return QStringLiteral("已保存 PDF：%1");
}
// A name for a file made from a recording with no name of its own.
inline QString UnnamedRecording() {
    return QStringLiteral("波形");
}
inline QString WorksheetFileSuffix() {
    return QStringLiteral("_实验报告");
}
inline QString DefaultSuffix() {
    return QStringLiteral("dat");
}

inline QString ZoomInX() {
    return QStringLiteral("放大(横向)");
}
inline QString ZoomOutX() {
    return QStringLiteral("缩小(横向)");
}
inline QString ZoomInY() {
    return QStringLiteral("放大(纵向)");
}
inline QString ZoomOutY() {
    return QStringLiteral("缩小(纵向)");
}
inline QString ShowGrid() {
    return QStringLiteral("显示网格");
}
inline QString CutText() {
    return QStringLiteral("剪切");
}

inline QString WaveName() {
    return QStringLiteral("波形");
}
inline QString OverviewName() {
    return QStringLiteral("全程概览");
}
inline QString TimeRulerName() {
    return QStringLiteral("时间标尺");
}
inline QString ValueRulerName() {
    return QStringLiteral("数值标尺");
}

inline QString ViewCaption() {
    return QStringLiteral("查看");
}
inline QString SelectionCaption() {
    return QStringLiteral("选取");
}
inline QString XScaleCaption() {
    return QStringLiteral("X比例");
}
inline QString YScaleCaption() {
    return QStringLiteral("Y比例");
}
inline QString ViewStartName() {
    return QStringLiteral("查看起点");
}
inline QString ViewEndName() {
    return QStringLiteral("查看终点");
}
inline QString SelStartName() {
    return QStringLiteral("选取起点");
}
inline QString SelEndName() {
    return QStringLiteral("选取终点");
}
// Status bar line after opening a file that is not a review file; %1 is its name.
// A save that failed: the program's own words, then the reason on a line of its own.
inline QString SaveFailed(const QString& reason) {
    return reason.isEmpty() ? QStringLiteral("文件打开失败!")
                            : QStringLiteral("文件打开失败!\n") + reason;
}

// In the status bar while a file named at start-up opens.
inline QString Opening() {
    return QStringLiteral("正在打开 %1…");
}
inline QString NotAReviewFile() {
    return QStringLiteral("%1 不是脑电图数据文件，未打开");
}

// Measurement cursors and selection statistics.
inline QString CursorsItem() {
    return QStringLiteral("双游标\tC");
}
inline QString CursorReadoutName() {
    return QStringLiteral("游标读数");
}
inline QString CursorName(int which) {
    return which == 0 ? QStringLiteral("游标A") : QStringLiteral("游标B");
}
// One cursor's line of the readout: name, seconds from the start, value.
inline QString CursorLine(const QString& name, const QString& seconds, const QString& value) {
    return QStringLiteral("%1  %2 s  %3").arg(name, seconds, value);
}
inline QString CursorDeltaLine(const QString& ms, const QString& value, const QString& bpm) {
    return QStringLiteral("Δt %1 ms  Δ值 %2  60/Δt %3 次/分").arg(ms, value, bpm);
}
inline QString NoValue() {
    return QStringLiteral("--");
}

// Stacked signals: the rows, their chooser and the cursors' readout across rows.
// A row's accessible name; n counts from 1.
inline QString RowName(int n, const QString& label) {
    return QStringLiteral("信号 %1：%2").arg(n).arg(label);
}
// A row's accessible description: its unit and rate.
inline QString RowDescription(const QString& unit, const QString& rate) {
    return unit.isEmpty() ? QStringLiteral("%1 次/秒").arg(rate)
                          : QStringLiteral("单位 %1，%2 次/秒").arg(unit, rate);
}
inline QString ChooseSignalsItem() {
    return QStringLiteral("选择信号…");
}
inline QString ChooseSignalsTitle() {
    return QStringLiteral("选择信号");
}
inline QString ChooseSignalsHint() {
    return QStringLiteral("勾选要显示的信号（最多 %1 个），拖动或用按钮排列上下次序：");
}
inline QString SignalListName() {
    return QStringLiteral("信号列表");
}
inline QString MoveUp() {
    return QStringLiteral("上移");
}
inline QString MoveDown() {
    return QStringLiteral("下移");
}
inline QString ChooseAtLeastOne() {
    return QStringLiteral("请至少勾选一个信号。");
}
// One cursor's line when the cursors stand on rows: name, signal, seconds, value and unit.
inline QString CursorRowLine(const QString& name, const QString& label, const QString& seconds,
                             const QString& value, const QString& unit) {
    return QStringLiteral("%1  %2  %3 s  %4 %5").arg(name, label, seconds, value, unit).trimmed();
}
// The difference of two cursors on different signals, where a value difference means nothing.
inline QString CursorRowsDeltaLine(const QString& ms, const QString& bpm) {
    return QStringLiteral("Δt %1 ms  60/Δt %2 次/分").arg(ms, bpm);
}
inline QString StatsName() {
    return QStringLiteral("选取统计");
}
inline QString StatsOfSelection() {
    return QStringLiteral("选取");
}
inline QString StatsOfView() {
    return QStringLiteral("查看");
}
inline QString StatDuration() {
    return QStringLiteral("时长");
}
inline QString StatMin() {
    return QStringLiteral("最小值");
}
inline QString StatMax() {
    return QStringLiteral("最大值");
}
inline QString StatMean() {
    return QStringLiteral("平均值");
}
inline QString StatStdDev() {
    return QStringLiteral("标准差");
}
inline QString StatBeats() {
    return QStringLiteral("心搏数");
}
inline QString StatHrMean() {
    return QStringLiteral("平均心率");
}
inline QString StatSdnn() {
    return QStringLiteral("SDNN");
}
inline QString StatRmssd() {
    return QStringLiteral("RMSSD");
}
// The worksheet dialog's choice of a lesson template.
inline QString LessonField() {
    return QStringLiteral("实验模板");
}
inline QString NoLesson() {
    return QStringLiteral("无（通用实验报告）");
}
inline QString LessonUnreadable() {
    return QStringLiteral("%1（无法读取）");
}
// The timing between signals over the stretch: pulse transit time, or the delay from the R
// peak to the first heart sound.
inline QString StatTimingMean(bool firstSound) {
    return firstSound ? QStringLiteral("第一心音延迟") : QStringLiteral("脉搏传导时间");
}
inline QString StatTimingSd(bool firstSound) {
    return firstSound ? QStringLiteral("第一心音延迟SD") : QStringLiteral("脉搏传导时间SD");
}
inline QString UnitSeconds() {
    return QStringLiteral("s");
}
inline QString UnitBpm() {
    return QStringLiteral("次/分");
}
inline QString UnitMs() {
    return QStringLiteral("ms");
}

// The worksheet and the comparison of two recordings.
inline QString WorksheetTitle() {
    return QStringLiteral("打印实验报告…");
}
inline QString CompareTitle() {
    return QStringLiteral("对比两段记录…");
}
inline QString CompareWindowTitle() {
    return QStringLiteral("对比两段记录");
}
inline QString CompareOpenFirst() {
    return QStringLiteral("打开第一段记录");
}
inline QString CompareOpenSecond() {
    return QStringLiteral("打开第二段记录");
}
inline QString ComparePlotName(int which) {
    return QStringLiteral("记录%1波形").arg(which + 1);
}
inline QString CompareTableName() {
    return QStringLiteral("对比表");
}
// The button beside each recording's name, and what an empty plot says.
inline QString CompareChoose(int which) {
    return which == 0 ? QStringLiteral("选择第一段记录…") : QStringLiteral("选择第二段记录…");
}
inline QString CompareNotChosen() {
    return QStringLiteral("尚未选择");
}
inline QString CompareChooseHint(int which) {
    return QStringLiteral("尚未选择这一段记录：请点击“%1”").arg(CompareChoose(which));
}
inline QString CompareNotLoaded() {
    return QStringLiteral("不是可以打开的记录文件：%1");
}
inline QString PrintButton() {
    return QStringLiteral("打印…");
}
inline QString PreviewButton() {
    return QStringLiteral("打印预览…");
}
inline QString SavePdfButton() {
    return QStringLiteral("保存为PDF…");
}
inline QString CloseButton() {
    return QStringLiteral("关闭");
}
inline QString CompareFilter() {
    return QStringLiteral("记录文件(%1);;%2").arg(OpenablePatterns(), AllFilesFilter());
}
inline QString PdfFilter() {
    return QStringLiteral("PDF 文件(*.pdf)");
}

}  // namespace somatrix::review

namespace somatrix::review::ids {

inline constexpr int kZoomInX = 32775;
inline constexpr int kZoomOutX = 32776;
inline constexpr int kZoomInY = 32777;
inline constexpr int kZoomOutY = 32778;
inline constexpr int kGrid = 32780;
inline constexpr int kCut = 32803;
// Added to menu 312 by this program: the two measurement cursors.
inline constexpr int kCursors = 32900;

inline constexpr int kOverview = 59748;
inline constexpr int kValueRuler = 59749;
inline constexpr int kTimeRuler = 59750;
inline constexpr int kWave = 59751;

inline constexpr int kViewStart = 1029;
inline constexpr int kViewEnd = 1027;
inline constexpr int kSelStart = 1028;
inline constexpr int kSelEnd = 1030;
inline constexpr int kXScale = 1032;
inline constexpr int kYScale = 1033;

}  // namespace somatrix::review::ids
