#pragma once
// Texts of the main frame for a measurement through a pulled cable and the demo's cable.
namespace somatrix::texts {

inline constexpr const char* kAutoReconnect = "断开后自动重连";  // View menu, kept in the settings
inline constexpr const char* kAutoReconnectKey = "AutoReconnect";
inline constexpr const char* kDemoMenu = "演示(&D)";
inline constexpr const char* kPullCable = "拔出模拟传感器的电缆";
// The simulated subject's exercise step.
inline constexpr const char* kExercise = "运动";
inline constexpr const char* kRest = "休息";
inline constexpr const char* kExerciseRate = "运动时的心率（次/分）：";
inline constexpr const char* kExercising = "模拟受试者开始运动：心率 %1 次/分";
inline constexpr const char* kResting = "模拟受试者休息：心率回到静息水平";
inline constexpr const char* kIntegrityPane = "数据完整性";  // accessible name of pane 102

}  // namespace somatrix::texts
