#pragma once
// The topics of class data: somatrix/<class>/<station>/{status,live,result}. A class code and a
// station name are one topic level each: UTF-8, 1 to kMaxClassNameBytes bytes, no '/', '+', '#'
// and no control characters, so that a name can never reach into another station's topics or
// subscribe to more than its own. A station is known only by its topic. Framework-free.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace somatrix {

inline constexpr size_t kMaxClassNameBytes = 64;

enum class EClassTopic { kStatus, kLive, kResult };

// Empty when `name` may be a class code or a station name; otherwise why not (English, for the
// rejected list and usage errors).
std::string ClassNameProblem(std::string_view name);
inline bool IsValidClassName(std::string_view name) {
    return ClassNameProblem(name).empty();
}

// "somatrix/<class>/<station>/<kind>"; both names must be valid.
std::string ClassTopic(std::string_view classCode, std::string_view station, EClassTopic kind);
// What the teacher subscribes to: every station's messages of the class.
std::string ClassSubscription(std::string_view classCode);
const char* ClassTopicKindName(EClassTopic kind);

struct CClassTopic {
    std::string m_strClass;
    std::string m_strStation;
    EClassTopic m_kind = EClassTopic::kStatus;
};
// The parts of a received topic; nullopt with `reason` set when it is not one of ours.
std::optional<CClassTopic> ParseClassTopic(std::string_view topic, std::string& reason);

}  // namespace somatrix
