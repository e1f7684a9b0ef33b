#pragma once
// What the class-data core tells the user (UTF-8): why a connection to the broker failed or was
// lost. The window shows these as they are; the command line prints them.
namespace somatrix::class_text {

inline constexpr char kRefusedPassword[] = "代理服务器拒绝了用户名或密码";
inline constexpr char kRefusedClientId[] = "代理服务器拒绝了客户端标识";
inline constexpr char kRefused[] = "代理服务器拒绝了连接";
inline constexpr char kTlsFailed[] = "TLS 加密连接失败：请检查 CA 证书文件和代理服务器的地址";
inline constexpr char kHostUnknown[] = "找不到代理服务器：";
inline constexpr char kUnreachable[] = "无法连接到代理服务器：";
inline constexpr char kLinkLost[] = "与代理服务器的连接已断开：";
inline constexpr char kTimedOut[] = "代理服务器没有应答：";
inline constexpr char kBadAddress[] =
    "代理服务器地址无效（应为 mqtt://主机:端口 或 mqtts://主机:端口）：";
inline constexpr char kCaUnreadable[] = "无法读取 CA 证书文件：";
inline constexpr char kClientFailed[] = "无法创建 MQTT 客户端";

}  // namespace somatrix::class_text
