/*
 * Turns a lesson template's text into a CLessonTemplate: LoadLessonTemplate reads at most one byte
 * over the size limit and hands the bytes to ParseLessonTemplate. ParseLessonTemplate checks size
 * and UTF-8 validity first, then walks the text line by line, matching each trimmed line against
 * the three keys through TakeKey. Over-long lines and an over-long aim are shortened with
 * CutAtCharacter, which relies on the UTF-8 check having passed.
 */
#include "review/lesson_template.h"

#include <cstdint>
#include <fstream>

namespace somatrix {

namespace {

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsUtf8(const std::string& text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const auto c = static_cast<uint8_t>(text[i]);
        size_t extra = 0;
        uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            code = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            code = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            code = c & 0x07u;
        } else {
            return false;
        }
        // i is the lead byte's position, so the sequence needs i + extra < n; a two-byte lead in
        // the last position fails here.
        if (n - i <= extra) {
            return false;
        }
        for (size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<uint8_t>(text[i + k]);
            if ((d & 0xC0u) != 0x80u) {
                return false;
            }
            code = (code << 6) | (d & 0x3Fu);
        }
        // Indexed by extra: a code below the smallest value its length can carry is an overlong
        // form, e.g. E0 80 80 decodes to 0 and is refused.
        const uint32_t lowest[] = {0, 0x80, 0x800, 0x10000};
        if (code < lowest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

// `line` cut to at most `bytes` bytes without splitting a character.
std::string CutAtCharacter(const std::string& line, size_t bytes) {
    size_t end = bytes;
    // Reads line[bytes], so bytes must be below line.size(), as both callers ensure; steps back
    // over continuation bytes so the cut lands on a lead byte, e.g. a three-byte character at
    // bytes 599 to 601 gives a cut at 599.
    while (end > 0 && (static_cast<uint8_t>(line[end]) & 0xC0u) == 0x80u) {
        --end;
    }
    return line.substr(0, end);
}

std::string Trim(const std::string& text) {
    const char* const space = " \t\r\v\f";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// When `line` starts with `key` and a colon (ASCII or full-width), the rest after it.
bool TakeKey(const std::string& line, const std::string& key, std::string& rest) {
    if (line.compare(0, key.size(), key) != 0) {
        return false;
    }
    std::string after = Trim(line.substr(key.size()));
    static const std::string kWideColon = "\xEF\xBC\x9A";  // '：'
    if (after.compare(0, 1, ":") == 0) {
        rest = Trim(after.substr(1));
        return true;
    }
    if (after.compare(0, kWideColon.size(), kWideColon) == 0) {
        rest = Trim(after.substr(kWideColon.size()));
        return true;
    }
    return false;
}

}  // namespace

bool ParseLessonTemplate(const std::string& text, CLessonTemplate& out, std::string* error) {
    // Cleared first, and again by fail, so a false return always leaves out empty and no field of
    // an earlier parse survives.
    out = CLessonTemplate{};
    const auto fail = [&](const char* reason) {
        if (error != nullptr) {
            *error = reason;
        }
        out = CLessonTemplate{};
        return false;
    };
    if (text.size() > kMaxLessonBytes) {
        return fail("the lesson template is larger than 64 KiB");
    }
    if (!IsUtf8(text)) {
        return fail("the lesson template is not UTF-8 text");
    }
    size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;  // a byte-order mark
    bool bAimFull = false;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(at, end - at);
        // A final newline moves at to text.size() and ends the loop, so it adds no empty line.
        at = end + 1;
        // The cut counts leading spaces too, as it comes before Trim.
        if (line.size() > kMaxLessonLineBytes) {
            line = CutAtCharacter(line, kMaxLessonLineBytes);
            ++out.m_nLinesCut;
        }
        line = Trim(line);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::string value;
        if (TakeKey(line, "标题", value)) {
            out.m_strTitle = value;
        } else if (TakeKey(line, "目的", value)) {
            // Once the aim has been cut, later aim lines are dropped rather than joined.
            if (!value.empty() && !bAimFull) {
                out.m_strAim += out.m_strAim.empty() ? value : " " + value;
                if (out.m_strAim.size() > kMaxLessonAimBytes) {
                    out.m_strAim = CutAtCharacter(out.m_strAim, kMaxLessonAimBytes);
                    bAimFull = true;  // what follows is left out
                    ++out.m_nLinesCut;
                }
            }
        } else if (TakeKey(line, "问题", value) && !value.empty()) {
            if (out.m_questions.size() < kMaxLessonQuestions) {
                out.m_questions.push_back(value);
            } else {
                ++out.m_nQuestionsDropped;
            }
        }
    }
    if (out.m_strTitle.empty() && out.m_questions.empty()) {
        return fail("the lesson template has neither a title nor a question");
    }
    return true;
}

bool LoadLessonTemplate(const std::string& path, CLessonTemplate& out, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error != nullptr) {
            *error = "cannot read " + path;
        }
        return false;
    }
    // One byte past the limit tells a file that is too large from one that just fits.
    std::string text(kMaxLessonBytes + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A short file stops the read early; gcount keeps just the bytes read, and a full 65537-byte
    // buffer makes the parse fail on size.
    text.resize(static_cast<size_t>(file.gcount()));
    return ParseLessonTemplate(text, out, error);
}

}  // namespace somatrix
