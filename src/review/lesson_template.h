#pragma once
// A lesson's worksheet template: the title, the aim and the questions a teacher writes for one
// lesson, printed on the worksheet the student hands in. One plain UTF-8 text file a lesson,
// editable in any editor:
//
//     # Lines that start with '#' are notes for the teacher and are not printed.
//     标题: 脉搏传导时间：运动前后
//     目的: 测量安静时和运动后的脉搏传导时间，并加以比较。
//     问题: 运动后脉搏传导时间变长还是变短？
//     问题: 为什么？
//
// "标题:" gives the title, "目的:" the aim (several lines join into one paragraph), and every
// "问题:" line one question, in order. The colon may be the ASCII ':' or the full-width '：'.
// Other lines are ignored. The file is untrusted: it is read only up to kMaxLessonBytes, a
// line counts only its first kMaxLessonLineBytes bytes (cut at a character's boundary), the aim
// its first kMaxLessonAimBytes, and questions after the kMaxLessonQuestions-th are left out, so
// that the lesson's page always fits the paper. Framework-free.
#include <cstddef>
#include <string>
#include <vector>

namespace somatrix {

inline constexpr size_t kMaxLessonBytes = 64 * 1024;
inline constexpr size_t kMaxLessonLineBytes = 600;
inline constexpr size_t kMaxLessonQuestions = 12;
inline constexpr size_t kMaxLessonAimBytes = 1200;

struct CLessonTemplate {
    std::string m_strTitle;
    std::string m_strAim;
    std::vector<std::string> m_questions;
    // What was left out (questions past the limit, long lines cut), for a note to the teacher.
    size_t m_nQuestionsDropped = 0;
    size_t m_nLinesCut = 0;
};

// Parses a template's text. Returns false (with a reason in English, for logs and the command
// line) when the text is too large, is not UTF-8, or holds neither a title nor a question.
bool ParseLessonTemplate(const std::string& text, CLessonTemplate& out, std::string* error);
// Reads and parses the file at `path` (at most kMaxLessonBytes are read).
bool LoadLessonTemplate(const std::string& path, CLessonTemplate& out, std::string* error);

}  // namespace somatrix
