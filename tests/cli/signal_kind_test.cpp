// An ECG that other programs label by its lead ("II", "MLII", "V5", "Lead II") or by the input
// it came in on ("EXG Channel 0"): beats, export and report find it, by its name or as the user
// says (`--signal N --as ecg`). The files come from the tests' own EDF writer, the ECG from the
// simulator, whose beats are known.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "review/edf_test_writer.h"
#include "review/review_file.h"
#include "review_writer.h"

namespace somatrix {
namespace {

class SignalKindCliTest : public test::CCliTest {
protected:
    SignalKindCliTest() : CCliTest("somatrix_signal_kind_cli") {}

    void SetUp() override {
        CCliTest::SetUp();
        m_options.m_nMinutes = 1;
        m_options.m_nSeed = 11;
        m_options.m_bEcg = true;
        const std::string dat = Path("ecg.dat");
        std::string error;
        ASSERT_TRUE(WriteReviewFile(dat, m_options, error)) << error;
        CReviewRecording recording;
        ASSERT_EQ(LoadWaveFile(dat, recording).m_result, ELoadResult::kLoaded);
        m_ecg.assign(recording.Samples(), recording.Samples() + recording.SampleCount());
        m_truth = ReviewBeatTimes(m_options);
    }

    // Signal 0 an EEG-like sine, signal 1 the ECG labelled `label`, one second a record.
    std::string Write(const std::string& label) {
        test::CTestEdf edf;
        edf.m_strReserved = "EDF+C";
        edf.m_nAnnotationBytes = 60;
        test::CTestSignal eeg;
        eeg.m_strLabel = "EEG Fpz-Cz";
        eeg.m_strUnit = "uV";
        eeg.m_nSamplesPerRecord = 200;
        test::CTestSignal ecg = eeg;
        ecg.m_strLabel = label;
        ecg.m_strUnit = "";
        ecg.m_fPhysMin = 0;  // the counts themselves
        ecg.m_fPhysMax = 65535;
        edf.m_signals = {eeg, ecg};
        for (size_t r = 0; r < m_ecg.size() / 200; ++r) {
            std::vector<long> a, b;
            for (size_t i = 0; i < 200; ++i) {
                a.push_back(std::lround(500 * std::sin(0.3 * static_cast<double>(r * 200 + i))));
                b.push_back(static_cast<long>(m_ecg[r * 200 + i]) - 32768);
            }
            edf.m_records.push_back({a, b});
            edf.m_annotations.push_back(test::CTestEdf::Tal(std::to_string(r)));
        }
        const std::string path = Path("lead.edf");
        edf.Save(path);
        return path;
    }

    // The beats `beats` prints, and how many of the true beats they find within 75 ms.
    size_t Found(const std::string& output, size_t* printed = nullptr) const {
        std::istringstream in(output);
        std::vector<double> beats;
        std::string name, value;
        while (in >> name >> value) {
            if (name == "beat") {
                beats.push_back(std::stod(value));
            }
        }
        if (printed != nullptr) {
            *printed = beats.size();
        }
        size_t matched = 0;
        for (double t : m_truth) {
            matched += std::any_of(beats.begin(), beats.end(),
                                   [&](double b) { return std::abs(b - t) <= 0.075; });
        }
        return matched;
    }

    CReviewOptions m_options;
    std::vector<uint16_t> m_ecg;
    std::vector<double> m_truth;
};

TEST_F(SignalKindCliTest, LeadNamesAreEcgAndOtherLabelsTakeAsEcg) {
    ASSERT_GT(m_truth.size(), 50u);
    for (const char* label : {"II", "MLII", "V1", "V5", "aVF", "Lead II", "EKG"}) {
        const test::CRun run = RunCli("beats " + Write(label) + " --signal 1");
        ASSERT_EQ(run.m_nStatus, 0) << label << ": " << run.m_strErr;
        size_t printed = 0;
        EXPECT_GE(Found(run.m_strOut, &printed) + 1, m_truth.size()) << label;
        EXPECT_LE(printed, m_truth.size()) << label;
    }
    // A general-purpose input says nothing of what it carries: the user says it.
    const std::string exg = Write("EXG Channel 0");
    test::CRun run = RunCli("beats " + exg + " --signal 1");
    EXPECT_EQ(run.m_nStatus, 2);
    EXPECT_NE(run.m_strErr.find("--as ecg"), std::string::npos) << run.m_strErr;
    run = RunCli("beats " + exg + " --signal 1 --as ecg");
    ASSERT_EQ(run.m_nStatus, 0) << run.m_strErr;
    EXPECT_GE(Found(run.m_strOut) + 1, m_truth.size());
    EXPECT_EQ(RunCli("beats " + exg + " --signal 1 --as eeg").m_nStatus, 2);

    // Export takes the same choice: signal 1 to CSV, and to EDF+ with the kind in its label, so
    // that the exported file needs no --as.
    run = RunCli("export " + exg + " --signal 1 --csv " + Path("ecg.csv"));
    ASSERT_EQ(run.m_nStatus, 0) << run.m_strErr;
    std::istringstream csv(test::Slurp(Path("ecg.csv")));
    std::string line;
    std::getline(csv, line);
    std::getline(csv, line);
    EXPECT_EQ(line.substr(line.find(',') + 1), std::to_string(m_ecg[0]));
    run = RunCli("export " + exg + " --signal 1 --as ecg --edf " + Path("out.edf"));
    ASSERT_EQ(run.m_nStatus, 0) << run.m_strErr;
    run = RunCli("beats " + Path("out.edf") + " --signal 1");
    ASSERT_EQ(run.m_nStatus, 0) << run.m_strErr;
    EXPECT_GE(Found(run.m_strOut) + 1, m_truth.size());
    EXPECT_EQ(RunCli("export " + exg + " --signal 2 --csv " + Path("x.csv")).m_nStatus, 2);
    EXPECT_EQ(RunCli("report " + exg + " --signal 2 -o " + Path("x.pdf")).m_nStatus, 2);
}

}  // namespace
}  // namespace somatrix
