/*
 * Builds and parses the four-level class topics and checks the class and station names inside
 * them. ParseClassTopic splits a topic at '/', demands exactly four levels under the root, runs
 * ClassNameProblem on the class and station levels, and maps the last level to a kind. ClassTopic
 * and ClassSubscription build the strings the other way and check nothing. ClassNameProblem walks
 * a name one strictly formed UTF-8 sequence at a time through Utf8Sequence.
 */
#include "classroom/class_topics.h"

#include <cstdint>

namespace somatrix {

namespace {

constexpr std::string_view kRoot = "somatrix";

// Length of the UTF-8 sequence that starts at `text[i]`, 0 when it is not well formed (overlong
// forms, surrogates and code points past U+10FFFF included). `cp` receives the code point.
size_t Utf8Sequence(std::string_view text, size_t i, uint32_t& cp) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t b0 = byte(i);
    size_t n = 0;
    uint32_t min = 0;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        n = 2, cp = b0 & 0x1Fu, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3, cp = b0 & 0x0Fu, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4, cp = b0 & 0x07u, min = 0x10000;
    } else {
        return 0;
    }
    // The length is checked before any continuation byte is read, so a truncated sequence at the
    // end never reads past the text.
    if (i + n > text.size()) {
        return 0;
    }
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3Fu);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return n;
}

}  // namespace

std::string ClassNameProblem(std::string_view name) {
    if (name.empty()) {
        return "empty name";
    }
    // The length limit is in bytes and is checked before decoding, so 64 bytes may hold as few as
    // 16 four-byte characters.
    if (name.size() > kMaxClassNameBytes) {
        return "name longer than " + std::to_string(kMaxClassNameBytes) + " bytes";
    }
    for (size_t i = 0; i < name.size();) {
        uint32_t cp = 0;
        const size_t n = Utf8Sequence(name, i, cp);
        if (n == 0) {
            return "name not UTF-8";
        }
        // Refuses C0 controls, DEL, C1 controls and the Unicode line and paragraph separators.
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0) || cp == 0x2028 || cp == 0x2029) {
            return "control character in name";
        }
        // The level separator and the MQTT wildcards would let a name span levels or widen a
        // subscription.
        if (cp == '/' || cp == '+' || cp == '#') {
            return std::string("'") + static_cast<char>(cp) + "' in name";
        }
        i += n;
    }
    return {};
}

const char* ClassTopicKindName(EClassTopic kind) {
    switch (kind) {
        case EClassTopic::kStatus:
            return "status";
        case EClassTopic::kLive:
            return "live";
        case EClassTopic::kResult:
            return "result";
    }
    // Reached only for a value outside the enum.
    return "status";
}

std::string ClassTopic(std::string_view classCode, std::string_view station, EClassTopic kind) {
    std::string topic(kRoot);
    topic += '/';
    topic += classCode;
    topic += '/';
    topic += station;
    topic += '/';
    topic += ClassTopicKindName(kind);
    return topic;
}

std::string ClassSubscription(std::string_view classCode) {
    // Each '+' matches exactly one level, so "somatrix/7a/+/+" covers every station and every kind
    // of class 7a.
    return std::string(kRoot) + "/" + std::string(classCode) + "/+/+";
}

std::optional<CClassTopic> ParseClassTopic(std::string_view topic, std::string& reason) {
    std::string_view parts[4];
    size_t count = 0;
    size_t start = 0;
    while (true) {
        const size_t slash = topic.find('/', start);
        // Checked before a level is stored, so a fifth level is refused without overrunning
        // `parts`.
        if (count == 4) {
            reason = "topic has more than four levels";
            return std::nullopt;
        }
        // Empty levels are kept. For example, "somatrix//s/live" yields an empty class, which is
        // then refused as "class empty name".
        parts[count++] =
            topic.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    if (count != 4 || parts[0] != kRoot) {
        reason = "not a somatrix/<class>/<station>/<kind> topic";
        return std::nullopt;
    }
    for (int k = 1; k <= 2; ++k) {
        const std::string problem = ClassNameProblem(parts[k]);
        if (!problem.empty()) {
            reason = (k == 1 ? "class " : "station ") + problem;
            return std::nullopt;
        }
    }
    CClassTopic out;
    out.m_strClass = parts[1];
    out.m_strStation = parts[2];
    if (parts[3] == "status") {
        out.m_kind = EClassTopic::kStatus;
    } else if (parts[3] == "live") {
        out.m_kind = EClassTopic::kLive;
    } else if (parts[3] == "result") {
        out.m_kind = EClassTopic::kResult;
    } else {
        reason = "unknown message kind";
        return std::nullopt;
    }
    return out;
}

}  // namespace somatrix
