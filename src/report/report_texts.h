#pragma once
// The operator-facing texts of the printed worksheet and of the comparison table (UTF-8).
#include <QString>

namespace somatrix::report {

inline QString Title() {
    return QStringLiteral("生理学实验报告");
}
inline QString StudentField() {
    return QStringLiteral("姓名");
}
inline QString ClassField() {
    return QStringLiteral("班级");
}
inline QString DateField() {
    return QStringLiteral("日期");
}
inline QString RecordingField() {
    return QStringLiteral("记录");
}
inline QString SensorField() {
    return QStringLiteral("传感器");
}
inline QString DeviceField() {
    return QStringLiteral("设备编号");
}
inline QString PlotCaption() {
    return QStringLiteral("波形（%1 s 至 %2 s）");
}
inline QString HeartRateCaption() {
    return QStringLiteral("心率（次/分）");
}
inline QString NoBeats() {
    return QStringLiteral("没有检出心搏");
}
inline QString StatsCaptionSelection() {
    return QStringLiteral("统计（选取）");
}
inline QString StatsCaptionView() {
    return QStringLiteral("统计（显示范围）");
}
// The zoomed strip of a few beats: its time span and the speed it prints at.
inline QString ZoomCaption() {
    return QStringLiteral("放大（%1 s 至 %2 s，%3 mm/s）");
}
// The measurement's counters noted at the end of a recording.
inline QString LinkQualityField() {
    return QStringLiteral("链路质量");
}
inline QString MarkersCaption() {
    return QStringLiteral("标记");
}
inline QString NoMarkers() {
    return QStringLiteral("无标记");
}
inline QString MoreMarkers() {
    return QStringLiteral("另有 %1 条标记");
}
inline QString CompareCaption() {
    return QStringLiteral("两段记录对比");
}
inline QString PageText() {
    return QStringLiteral("第 %1 页，共 %2 页");
}
inline QString SecondsAxis() {
    return QStringLiteral("时间 (s)");
}
inline QString CannotWrite() {
    return QStringLiteral("无法写入文件 %1");
}
inline QString Unknown() {
    return QStringLiteral("—");
}

// The aligned strip of a recording of several signals and its timing per beat.
inline QString LanesCaption() {
    return QStringLiteral("各信号对齐（%1 s 至 %2 s）");
}
inline QString TimingCaption() {
    return QStringLiteral("逐搏%1");
}
inline QString TimingBeat() {
    return QStringLiteral("心搏");
}
inline QString TimingRPeak() {
    return QStringLiteral("R 波 (s)");
}
inline QString TimingMs() {
    return QStringLiteral("时间 (ms)");
}
inline QString TimingSummary() {
    return QStringLiteral("平均值：%1    标准差：%2    心搏数：%3");
}
inline QString NotesCaption() {
    return QStringLiteral("记录与分析");
}
inline QString MoreBeats() {
    return QStringLiteral("另有 %1 拍未列出");
}
// The lesson's page.
inline QString LessonAim() {
    return QStringLiteral("目的");
}
inline QString LessonFigures() {
    return QStringLiteral("结果");
}
inline QString LessonQuestions() {
    return QStringLiteral("问题");
}
inline QString LessonRecording() {
    return QStringLiteral("记录%1（%2）：");
}
inline QString LessonBeats() {
    return QStringLiteral("心搏数 %1，平均心率 %2 次/分");
}
// Name, mean, SD, beats.
inline QString LessonTiming() {
    return QStringLiteral("，%1 %2 ms（标准差 %3 ms，%4 拍）");
}

// The comparison table's headings and rows.
inline QString CompareItem() {
    return QStringLiteral("项目");
}
inline QString CompareFirst() {
    return QStringLiteral("记录1");
}
inline QString CompareSecond() {
    return QStringLiteral("记录2");
}
inline QString CompareDifference() {
    return QStringLiteral("差值(2−1)");
}
// Rows 8 and 9 are the timing between signals: the pulse transit time, or with `firstSound`
// the delay from the R peak to the first heart sound.
inline QString CompareRowName(int row, bool firstSound = false) {
    static const char* const kNames[] = {"时长 (s)",         "平均心率 (次/分)", "最低心率 (次/分)",
                                         "最高心率 (次/分)", "SDNN (ms)",        "RMSSD (ms)",
                                         "数值平均",         "数值范围"};
    if (row == 8) {
        return firstSound ? QStringLiteral("第一心音延迟 平均 (ms)")
                          : QStringLiteral("脉搏传导时间 平均 (ms)");
    }
    if (row == 9) {
        return firstSound ? QStringLiteral("第一心音延迟 SD (ms)")
                          : QStringLiteral("脉搏传导时间 SD (ms)");
    }
    return row >= 0 && row < 8 ? QString::fromUtf8(kNames[row]) : QString();
}
// The timing between signals by name, for the statistics and the worksheet.
inline QString PulseTransitName() {
    return QStringLiteral("脉搏传导时间");
}
inline QString FirstSoundName() {
    return QStringLiteral("第一心音延迟");
}

}  // namespace somatrix::report
