#pragma once
// What review says of files other programs wrote (UTF-8): an EDF, EDF+, BDF or BDF+ file refused
// (the reason in full and what the user can do) or read with something left out, and what the
// user says a signal is where its label does not.
#include <QString>

namespace somatrix::review {

inline QString EdfRefusedTitle() {
    return QStringLiteral("无法打开文件");
}
inline QString EdfRefusedFile() {
    return QStringLiteral("无法打开文件“%1”。");
}
inline QString EdfRefusedReason() {
    return QStringLiteral("原因：%1");
}
inline QString EdfRefusedAdvice() {
    return QStringLiteral("您可以：%1");
}
inline QString EdfNotEdf() {
    return QStringLiteral("这不是 EDF、EDF+、BDF 或 BDF+ 文件。");
}
inline QString EdfNotEdfAdvice() {
    return QStringLiteral("确认所选的是记录文件；其他格式的记录可先用写出它的程序导出为 EDF。");
}
inline QString EdfHeaderCut() {
    return QStringLiteral("文件在文件头中间就结束了，其中没有数据。");
}
inline QString EdfCopyAdvice() {
    return QStringLiteral("文件可能没有复制完整，请从原来的位置重新复制一次。");
}
inline QString EdfBadField() {
    return QStringLiteral("文件头中“%1”一栏的内容“%2”不符合 EDF 格式。");
}
inline QString EdfBadSignalField() {
    return QStringLiteral("文件头中信号 %3（%4）的“%1”一栏的内容“%2”不符合 EDF 格式。");
}
inline QString EdfBadFieldAdvice() {
    return QStringLiteral("用写出该文件的程序重新导出，或用 EDF 编辑工具改正这一栏后再打开。");
}
inline QString EdfNoRecords() {
    return QStringLiteral("文件中没有一个完整的数据记录。");
}
inline QString EdfTooLong() {
    return QStringLiteral(
        "记录太长，无法全部载入（某个信号超过 4294967295 个采样，或数据记录之间的间隔太长）。");
}
inline QString EdfSplitAdvice() {
    return QStringLiteral("先用其他程序把文件分成几段，再逐段打开。");
}
inline QString EdfNoSignal() {
    return QStringLiteral("文件中只有注释，没有可显示的信号。");
}
inline QString EdfNoSignalAdvice() {
    return QStringLiteral("打开与这些注释同属一次记录的信号文件。");
}
inline QString EdfReadError() {
    return QStringLiteral("读取文件时出错。");
}
inline QString EdfReadErrorAdvice() {
    return QStringLiteral("检查文件所在的磁盘或网络位置是否可用，然后重试。");
}
inline QString EdfOutOfMemory() {
    return QStringLiteral("内存不足。");
}
inline QString EdfOutOfMemoryAdvice() {
    return QStringLiteral("关闭其他程序后重试，或先把文件分成几段。");
}
inline QString EdfNoSuchFile() {
    return QStringLiteral("文件不存在。");
}
inline QString EdfNoSuchFileAdvice() {
    return QStringLiteral("检查文件名和文件所在的文件夹。");
}
inline QString EdfOtherAdvice() {
    return QStringLiteral("用写出该文件的程序重新导出为 EDF 后再打开。");
}

// Field names of the EDF header, as the window names them.
inline QString EdfFieldName(const QString& field) {
    if (field == QLatin1String("number of signals"))
        return QStringLiteral("信号数");
    if (field == QLatin1String("startdate of recording"))
        return QStringLiteral("开始日期");
    if (field == QLatin1String("starttime of recording"))
        return QStringLiteral("开始时间");
    if (field == QLatin1String("number of data records"))
        return QStringLiteral("数据记录数");
    if (field == QLatin1String("duration of a data record"))
        return QStringLiteral("数据记录时长");
    if (field == QLatin1String("nr of samples in each data record"))
        return QStringLiteral("每个数据记录的采样数");
    if (field == QLatin1String("digital minimum"))
        return QStringLiteral("数字最小值");
    if (field == QLatin1String("digital maximum"))
        return QStringLiteral("数字最大值");
    if (field == QLatin1String("physical minimum"))
        return QStringLiteral("物理最小值");
    if (field == QLatin1String("physical maximum"))
        return QStringLiteral("物理最大值");
    return field;
}

// Read, with something left out or read differently.
inline QString EdfCutShort() {
    return QStringLiteral(
        "文件在最后一个数据记录中间就结束了：已读入 %1 个完整记录，"
        "略去了不完整记录的 %2 字节");
}
inline QString EdfMissingRecords() {
    return QStringLiteral("文件头所记的记录中有 %1 个不在文件里");
}
inline QString EdfUncounted() {
    return QStringLiteral("文件头未记录数据记录数（-1），已按文件大小算出 %1 个记录");
}
inline QString EdfPlainRead() {
    return QStringLiteral("文件头写的是“%1”，但没有注释信号，已按普通 EDF 读入");
}

// The value ruler's unit, as its tooltip.
inline QString ValueRulerUnit() {
    return QStringLiteral("单位：%1");
}

// What a signal is, in the wave window's menu.
inline QString KindByLabel() {
    return QStringLiteral("按信号名称判断类型");
}
inline QString KindEcg() {
    return QStringLiteral("此信号是心电图");
}
inline QString KindPulse() {
    return QStringLiteral("此信号是脉搏波");
}

}  // namespace somatrix::review
