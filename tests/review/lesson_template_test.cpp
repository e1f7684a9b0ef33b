// Lesson templates: what a teacher writes, and what a hostile or broken file must not do.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "review/lesson_template.h"

namespace somatrix {
namespace {

TEST(LessonTemplate, ReadsTitleAimAndQuestionsInOrder) {
    const std::string text =
        "\xEF\xBB\xBF# 给老师的说明，不打印\r\n"
        "标题: 脉搏传导时间：运动前后\r\n"
        "目的：测量安静时的脉搏传导时间，\n"
        "目的:  再测量运动后的。  \n"
        "\n"
        "问题: 运动后变长还是变短？\n"
        "说明文字，不是问题\n"
        "问题：为什么？\n"
        "问题:\n";
    CLessonTemplate lesson;
    std::string error;
    ASSERT_TRUE(ParseLessonTemplate(text, lesson, &error)) << error;
    EXPECT_EQ(lesson.m_strTitle, "脉搏传导时间：运动前后");
    EXPECT_EQ(lesson.m_strAim, "测量安静时的脉搏传导时间， 再测量运动后的。");
    ASSERT_EQ(lesson.m_questions.size(), 2u);
    EXPECT_EQ(lesson.m_questions[0], "运动后变长还是变短？");
    EXPECT_EQ(lesson.m_questions[1], "为什么？");
}

TEST(LessonTemplate, HostileInputsAreBoundedOrRefused) {
    CLessonTemplate lesson;
    std::string error;
    // Too large, not UTF-8 (a stray byte, a cut character, an overlong '/'), or saying nothing.
    EXPECT_FALSE(ParseLessonTemplate(std::string(kMaxLessonBytes + 1, 'a'), lesson, &error));
    EXPECT_FALSE(ParseLessonTemplate("标题: a\xFF", lesson, &error));
    EXPECT_FALSE(ParseLessonTemplate("标题: \xE8\xA1", lesson, &error));
    EXPECT_FALSE(ParseLessonTemplate("标题: \xC0\xAF", lesson, &error));
    EXPECT_FALSE(ParseLessonTemplate("", lesson, &error));
    EXPECT_FALSE(ParseLessonTemplate(std::string(5000, '\n') + "# 只有说明\n", lesson, &error));
    EXPECT_FALSE(error.empty());

    // A line far too long is cut at a character's boundary; questions past the limit are left.
    std::string longLine = "标题: ";
    while (longLine.size() < 3 * kMaxLessonLineBytes) {
        longLine += "长";
    }
    std::string text = longLine + "\n";
    for (int i = 0; i < 20; ++i) {
        text += "目的: " + longLine.substr(8) + "\n";  // the aim stops growing at its limit
    }
    for (size_t i = 0; i < kMaxLessonQuestions + 5; ++i) {
        text += "问题: 问题" + std::to_string(i) + "\n";
    }
    ASSERT_TRUE(ParseLessonTemplate(text, lesson, &error)) << error;
    EXPECT_LE(lesson.m_strTitle.size(), kMaxLessonLineBytes);
    EXPECT_EQ(lesson.m_strTitle.size() % 3, 0u);  // whole three-byte characters only
    EXPECT_LE(lesson.m_strAim.size(), kMaxLessonAimBytes);
    EXPECT_GT(lesson.m_strAim.size(), kMaxLessonAimBytes - 4);
    EXPECT_EQ(lesson.m_nLinesCut, 22u);  // the title, 20 aim lines and the aim itself
    EXPECT_EQ(lesson.m_questions.size(), kMaxLessonQuestions);
    EXPECT_EQ(lesson.m_nQuestionsDropped, 5u);

    // A huge file is read only up to the limit and refused; a folder or a missing file too.
    const auto dir = std::filesystem::temp_directory_path();
    const std::string huge = (dir / "somatrix_huge_lesson.txt").string();
    {
        std::ofstream out(huge, std::ios::binary);
        out << std::string(1 << 20, 'x');
    }
    EXPECT_FALSE(LoadLessonTemplate(huge, lesson, &error));
    std::filesystem::remove(huge);
    EXPECT_FALSE(LoadLessonTemplate(dir.string(), lesson, &error));
    EXPECT_FALSE(
        LoadLessonTemplate((dir / "somatrix_no_such_lesson.txt").string(), lesson, &error));
}

}  // namespace
}  // namespace somatrix
