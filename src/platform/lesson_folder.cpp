/*
 * Finds the lesson templates, each a readable "*.txt" file sorted by name. When the data folder is
 * missing and can be made, the shipped templates are first copied into it. The list comes from the
 * data folder if it exists and from the shipped folder otherwise, holds at most 200 entries, and
 * gives native absolute paths.
 */
#include "platform/lesson_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/program_folder.h"

namespace somatrix {

namespace {

QStringList TemplatesIn(const QDir& folder) {
    // Only readable regular files are matched; subfolders are left out.
    return folder.entryList({QStringLiteral("*.txt")}, QDir::Files | QDir::Readable, QDir::Name);
}

}  // namespace

std::string GetLessonFolder() {
    return QDir::toNativeSeparators(QString::fromStdString(GetLogFolder()) +
                                    QStringLiteral("/Lessons"))
        .toStdString();
}

std::vector<std::string> FindLessonFiles(const std::string& dataFolder,
                                         const std::string& shippedFolder) {
    const QDir data(QString::fromStdString(dataFolder.empty() ? GetLessonFolder() : dataFolder));
    const QDir shipped(QString::fromStdString(shippedFolder.empty() ? GetProgramFolder() + "Lessons"
                                                                    : shippedFolder));
    // Copying happens only when the folder is newly made, so templates shipped later never reach a
    // folder that already exists. A failed copy is ignored, and the file is then missing from the
    // list.
    if (!data.exists() && QDir().mkpath(data.absolutePath())) {
        for (const QString& name : TemplatesIn(shipped)) {
            QFile::copy(shipped.filePath(name), data.filePath(name));
        }
    }
    // If mkpath failed, the data folder is still absent, and the shipped folder is listed instead.
    const QDir& from = data.exists() ? data : shipped;
    std::vector<std::string> files;
    // A folder of thousands of files is no lesson collection: the choice lists the first ones.
    constexpr size_t kMostLessons = 200;
    for (const QString& name : TemplatesIn(from)) {
        if (files.size() == kMostLessons) {
            break;
        }
        files.push_back(QDir::toNativeSeparators(from.absoluteFilePath(name)).toStdString());
    }
    return files;
}

}  // namespace somatrix
