/*
 * Each text is a UTF-8 literal that the classroom code wraps with QString::fromUtf8, and a text
 * with %1, %2 or %3 gets its values through QString::arg where it is used. Only the dialog, the
 * publishing state and the board read these, so changing a placeholder means changing every arg
 * call that fills it.
 */
#pragma once
// Operator-facing texts of the class data: the station's settings dialog, the publishing state
// and the teacher's board.

namespace somatrix::texts {

// View menu.
inline constexpr const char* kClassDataItem = "班级数据…";
inline constexpr const char* kClassBoardItem = "班级看板";

// The settings dialog.
inline constexpr const char* kClassDataTitle = "班级数据";
// The two adjacent literals are joined by the compiler into one string, so the line break in the
// source adds no break to the shown text.
inline constexpr const char* kClassDataIntro =
    "本工位的状态、实时数值和录制结果发送到班级的 MQTT 服务器，教师在“班级看板”中查看。"
    "填写服务器地址、班级代码和工位名称后开始发送。";
inline constexpr const char* kBrokerLabel = "服务器地址";
// Shown only as placeholder text of the broker field, so it is never taken as the broker's value.
inline constexpr const char* kBrokerHint = "mqtt://主机名:1883";
inline constexpr const char* kClassLabel = "班级代码";
inline constexpr const char* kStationLabel = "工位名称";
inline constexpr const char* kUserLabel = "用户名";
inline constexpr const char* kPasswordLabel = "密码";
inline constexpr const char* kPasswordStored =
    "密码以明文保存在本机当前用户的程序设置中；请勿使用其他场合的密码。";
inline constexpr const char* kTlsCheck = "使用 TLS 加密连接";
inline constexpr const char* kCaFileLabel = "CA 证书文件";
inline constexpr const char* kBrowse = "浏览…";
inline constexpr const char* kCaFileFilter = "证书文件 (*.pem *.crt *.cer);;所有文件 (*)";
inline constexpr const char* kTestConnection = "测试连接";
inline constexpr const char* kTesting = "正在连接服务器…";
inline constexpr const char* kTestPassed = "连接成功：服务器接受了本工位的用户名和密码。";
inline constexpr const char* kTestResult = "测试结果";
// The dialog shows this whenever the fields do not make a configured setup.
inline constexpr const char* kPublishingOff =
    "未填写工位名称：本工位不发送班级数据（教师机只需服务器地址和班级代码）。";
// The dialog fills %1 with the trimmed class code and %2 with the trimmed station name.
inline constexpr const char* kPublishingOn = "已设置：本工位向班级 %1 发送数据，工位名称 %2。";
inline constexpr const char* kNameRule = "%1不能为空，也不能包含 /、+、# 或控制字符。";
inline constexpr const char* kCaFileMissing = "找不到 CA 证书文件 %1。";
inline constexpr const char* kIncomplete =
    "请同时填写服务器地址和班级代码（全部留空则不使用班级数据）。";

// Publishing, in the status bar.
inline constexpr const char* kPublishFailed = "班级数据发送失败：%1";

// The board.
inline constexpr const char* kBoardTitle = "班级看板";
inline constexpr const char* kBoardNotSet = "请先在“班级数据…”中填写服务器地址和班级代码。";
inline constexpr const char* kBoardListening = "班级 %1：%2 个工位，%3 个结果";
inline constexpr const char* kBoardConnecting = "正在连接服务器…";
inline constexpr const char* kBoardRejected = "拒收的消息：%1";
inline constexpr const char* kExportCsv = "导出CSV…";
inline constexpr const char* kCsvFilter = "CSV 文件 (*.csv)";
inline constexpr const char* kCsvWriteFailed = "无法写入文件 %1。";
inline constexpr const char* kCsvWritten = "已导出 %1 个结果到 %2";
inline constexpr const char* kStationsCaption = "工位";
inline constexpr const char* kResultsCaption = "结果";
inline constexpr const char* kChartCaption = "班级图表";
// The explicit bound makes the compiler reject a sixth initialiser, while a missing one would be
// left as a null pointer.
inline constexpr const char* kStationColumns[5] = {"工位", "状态", "传感器", "心率", "上次消息"};
// These nine headers belong to the board's result table, and the CSV export writes its own
// thirteen English column names instead.
inline constexpr const char* kResultColumns[9] = {
    "工位", "文件", "开始", "时长(秒)", "心搏", "平均心率", "SDNN(ms)", "RMSSD(ms)", "标记"};
inline constexpr const char* kStateIdle = "空闲";
inline constexpr const char* kStateMeasuring = "测量中";
inline constexpr const char* kStateRecording = "录制中";
inline constexpr const char* kStateOffline = "离线";
inline constexpr const char* kSecondsAgo = "%1 秒前";
inline constexpr const char* kMinutesAgo = "%1 分钟前";
inline constexpr const char* kChartXAxis = "第一次录制的平均心率 (次/分)";
inline constexpr const char* kChartYAxis = "最近一次录制的平均心率 (次/分)";
inline constexpr const char* kChartMean = "班级平均";
inline constexpr const char* kChartDescription = "班级平均 %1 / %2 次/分，%3 个工位";
inline constexpr const char* kChartEmpty =
    "每个工位完成两次录制后（例如安静时和运动后）显示在这里。";

}  // namespace somatrix::texts
