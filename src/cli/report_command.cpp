// somatrix-cli report: the printed worksheet of a recording as a PDF, without a window. Painting
// text needs a Qt GUI application; it runs on the offscreen platform, so no display is needed.
// `--lesson FILE` prints a lesson template's title, aim and questions as the window does.
#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <cstdio>
#include <cstdlib>

#include "analysis/recording_timing.h"
#include "analysis/source_beats.h"
#include "cli/cli_args.h"
#include "cli/commands.h"
#include "cli/load_notes.h"
#include "cli/signal_choice.h"
#include "report/worksheet_source.h"
#include "review/lesson_template.h"
#include "review/source_load.h"

namespace somatrix::cli {

int RunReport(const std::vector<std::string>& args) {
    CArgReader reader(args);
    std::string input;
    std::string output;
    CWorksheetFields fields;
    CSignalChoice choice;
    std::string lessonPath;
    while (!reader.AtEnd()) {
        const std::string& arg = reader.Next();
        if (choice.Take(arg, reader)) {
        } else if (arg == "-o") {
            output = reader.Value(arg);
        } else if (arg == "--name") {
            fields.m_strStudent = QString::fromStdString(reader.Value(arg));
        } else if (arg == "--class") {
            fields.m_strClass = QString::fromStdString(reader.Value(arg));
        } else if (arg == "--lesson") {
            lessonPath = reader.Value(arg);
        } else if (arg == "--date") {
            fields.m_strDate = QString::fromStdString(reader.Value(arg));
        } else if (input.empty() && !arg.empty() && arg[0] != '-') {
            input = arg;
        } else {
            throw CUsageError("unexpected argument '" + arg + "'");
        }
    }
    if (input.empty() || output.empty()) {
        throw CUsageError("report takes FILE -o OUT.pdf");
    }
    CLessonTemplate lesson;
    if (!lessonPath.empty()) {
        std::string why;
        if (!LoadLessonTemplate(lessonPath, lesson, &why)) {
            throw CUsageError(lessonPath + ": " + why);
        }
    }
    CReviewSource source;
    const CSourceLoadOutcome outcome = LoadReviewSource(input, source);
    PrintLoadNotes(input, outcome);
    if (outcome.m_result != ESourceLoad::kLoaded || source.Empty()) {
        const std::string why = outcome.m_strError.empty() ? "not a recording" : outcome.m_strError;
        throw CUsageError(input + ": " + why);
    }
    choice.Apply(source);
    // The command shows no window: the offscreen platform serves wherever it runs.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "somatrix-cli";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    const std::vector<double> beats = SourceBeats(source);
    const CRecordingTiming timing = TimeRecording(source);
    const CWorksheetRecording page =
        WorksheetOfSource(source, QFile::decodeName(input.c_str()), beats, {}, &timing);
    QString error;
    int pages = 0;
    if (!WriteWorksheetPdf(QFile::decodeName(output.c_str()), fields, {&page}, &error,
                           lessonPath.empty() ? nullptr : &lesson, &pages)) {
        std::fprintf(stderr, "somatrix-cli report: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    std::printf("report %s pages %d\n", output.c_str(), pages);
    return 0;
}

}  // namespace somatrix::cli
