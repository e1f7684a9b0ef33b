/*
 * Holds the live session's interface texts as UTF-8 literals, which the dialog code turns into
 * QString with QString::fromUtf8. Texts with %1 or %2 are templates that QString::arg fills in, as
 * OnScanDone does with the sensor count. The strings of the choice section match the dialog's
 * rules: two to four sensors, one per port.
 */
#pragma once
// Texts of the live session: the choice of sensors and the channels window (UTF-8).
namespace somatrix::texts {

// Menu entry, caption and tip for starting a session; the window title follows.
inline constexpr const char* kMultiChannel = "多通道测量…";
inline constexpr const char* kMultiChannelCaption = "多通道";
inline constexpr const char* kMultiChannelTip =
    "多通道测量：两到四个传感器同时测量，共用一条时间轴";
inline constexpr const char* kSessionTitle = "多通道测量";

// The choice.
inline constexpr const char* kScanAllPorts = "扫描全部端口";
inline constexpr const char* kSessionStart = "开始";
inline constexpr const char* kChoiceHint = "勾选两到四个传感器（一个端口测一个传感器）";
inline constexpr const char* kColumnPort = "端口";
inline constexpr const char* kColumnSensor = "传感器";
inline constexpr const char* kColumnNumber = "设备号";
inline constexpr const char* kScanningPorts = "正在扫描全部端口…";
// %1 receives the number of sensor rows listed after a scan.
inline constexpr const char* kFoundSensors = "找到 %1 个传感器";
inline constexpr const char* kFoundNone = "没有找到传感器";
inline constexpr const char* kSensorList = "找到的传感器";

// The channels.
inline constexpr const char* kChannelName = "通道 %1：%2";
inline constexpr const char* kValuesName = "通道 %1 数值：%2";
// The four channel states: idle, measuring, waiting to reconnect, and lost.
inline constexpr const char* kStateIdle = "未测量";
inline constexpr const char* kStateMeasuring = "测量中";
inline constexpr const char* kStateWaiting = "已断开，正在等待重新连接…";
inline constexpr const char* kStateLost = "已断开";
inline constexpr const char* kLockScale = "锁定刻度";
// %1 receives the transit time in milliseconds; the next text is shown when there is none.
inline constexpr const char* kTransitTime = "脉搏传导时间: %1 ms";
inline constexpr const char* kTransitNone = "脉搏传导时间: --";
inline constexpr const char* kSessionStop = "停止";
inline constexpr const char* kSessionRecord = "录制";
inline constexpr const char* kSessionStopRecord = "停止录制";
inline constexpr const char* kSessionMarker = "标记";
// %1 is the marker's number.
inline constexpr const char* kSessionMarkerName = "标记 %1";
// Each recording message takes one argument in %1.
inline constexpr const char* kSessionRecording = "录制中：%1";
inline constexpr const char* kSessionSaved = "波形已保存：%1";
inline constexpr const char* kSessionFailed = "波形录制失败：%1";
inline constexpr const char* kSessionNotStarted = "有传感器未能开始测量：%1";

}  // namespace somatrix::texts
