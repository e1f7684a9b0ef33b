// The lesson templates' folder: made on first use with copies of the shipped examples, which a
// teacher then edits; the shipped ones are listed as they are where it cannot be made.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/lesson_folder.h"

namespace somatrix {
namespace {

void Write(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

TEST(LessonFolder, FirstUseCopiesTheShippedExamplesAndKeepsTheTeachersEdits) {
    QTemporaryDir dir;
    const QString shipped = dir.filePath(QStringLiteral("program/Lessons"));
    ASSERT_TRUE(QDir().mkpath(shipped));
    Write(shipped + QStringLiteral("/b.txt"), "标题: B\n");
    Write(shipped + QStringLiteral("/a.txt"), "标题: A\n");
    Write(shipped + QStringLiteral("/notes.md"), "not a lesson");
    const QString data = dir.filePath(QStringLiteral("Data/Lessons"));

    const std::vector<std::string> first =
        FindLessonFiles(data.toStdString(), shipped.toStdString());
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(QString::fromStdString(first[0]), QDir::toNativeSeparators(data + "/a.txt"));
    EXPECT_EQ(QString::fromStdString(first[1]), QDir::toNativeSeparators(data + "/b.txt"));

    // The teacher edits one and removes the other: the examples are not copied again.
    Write(data + QStringLiteral("/a.txt"), "标题: 改过的 A\n");
    QFile::remove(data + QStringLiteral("/b.txt"));
    const std::vector<std::string> again =
        FindLessonFiles(data.toStdString(), shipped.toStdString());
    ASSERT_EQ(again.size(), 1u);
    QFile edited(data + QStringLiteral("/a.txt"));
    ASSERT_TRUE(edited.open(QIODevice::ReadOnly));
    EXPECT_EQ(edited.readAll(), QByteArray("标题: 改过的 A\n"));

    // A Data folder that cannot be made (a file stands in its way): the shipped ones.
    Write(dir.filePath(QStringLiteral("blocked")), "");
    const std::vector<std::string> shippedOnly = FindLessonFiles(
        dir.filePath(QStringLiteral("blocked/Lessons")).toStdString(), shipped.toStdString());
    ASSERT_EQ(shippedOnly.size(), 2u);
    EXPECT_EQ(QString::fromStdString(shippedOnly[0]), QDir::toNativeSeparators(shipped + "/a.txt"));
}

}  // namespace
}  // namespace somatrix
