// A 24-bit ECG keeps every one of its steps through review: the CSV export, the statistics, the
// export to a file (read back by MNE where it is installed) and the beat detection see the
// values the tests' own writer put into the file, not the 16-bit display values.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "analysis/data_gaps.h"
#include "analysis/range_sums.h"
#include "analysis/selection_stats.h"
#include "analysis/source_beats.h"
#include "review/csv_export.h"
#include "review/edf_own_load.h"
#include "review/edf_save.h"
#include "review/edf_test_writer.h"
#include "review/source_load.h"

namespace somatrix {
namespace {

namespace fs = std::filesystem;
using test::CTestEdf;
using test::CTestSignal;

constexpr int kRate = 512;
constexpr int kSeconds = 60;
// 16777184 digital steps over 524287 µV: exactly 1/32 µV a step, every value exact in a double.
constexpr long kDigMin = -8388592;
constexpr double kPhysMin = -262144;
// One step of the header's mapping; PhysicalOf relies on it matching the header WriteEcg writes.
constexpr double kStep = 0.03125;

// The mapping is linear from the digital minimum. Digital 16 gives -262144 + 8388608 × 0.03125 = 0
// µV, and kDigMin gives -262144.
double PhysicalOf(long digital) {
    return kPhysMin + static_cast<double>(digital - kDigMin) * kStep;
}

// A small ECG (R waves of 40 µV, as from a fetal or a far lead, with a T wave, on a baseline
// wandering by 160 µV, with mains hum) at 0.03125 µV a step: the 16-bit display's 8 µV steps would
// leave it a staircase.
struct CWrittenEcg {
    // The digital value of every sample, in order, as the file holds it; the tests compare what
    // they read against these.
    std::vector<long> m_digital;
    std::vector<double> m_beatSeconds;
    CTestEdf m_file;
};

// reserved goes into the header's reserved field: "BDF+C" makes a continuous file, and "BDF+D"
// makes one whose records may be placed apart.
CWrittenEcg WriteEcg(const std::string& reserved) {
    CWrittenEcg ecg;
    // A beat every 0.8 s from 0.4 s, 75 in all.
    for (double t = 0.4; t < kSeconds - 0.2; t += 0.8) {
        ecg.m_beatSeconds.push_back(t);
    }
    for (int i = 0; i < kRate * kSeconds; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Baseline wander with a period of π s and 3 µV of 50 Hz hum; then, for each beat, an R
        // wave with a 12 ms spread and a T wave 250 ms later.
        double uv = 160.0 * std::sin(2 * t) + 3.0 * std::sin(2 * M_PI * 50 * t);
        for (double beat : ecg.m_beatSeconds) {
            const double q = (t - beat) / 0.012;
            const double w = (t - beat - 0.25) / 0.05;
            uv += 40.0 * std::exp(-0.5 * q * q) + 8.0 * std::exp(-0.5 * w * w);
        }
        // Rounds to the nearest 1/32 µV step, so PhysicalOf of the result is uv to within half a
        // step.
        ecg.m_digital.push_back(std::lround(uv / kStep) + (16));  // digital 16 is 0 µV
    }
    CTestEdf& f = ecg.m_file;
    f.m_bBdf = true;
    f.m_strReserved = reserved;
    f.m_nAnnotationBytes = 60;
    CTestSignal s;
    s.m_strLabel = "ECG";
    s.m_strUnit = "uV";
    s.m_fPhysMin = kPhysMin;
    s.m_fPhysMax = 262143;
    s.m_nDigMin = kDigMin;
    s.m_nDigMax = 8388592;
    s.m_nSamplesPerRecord = kRate;
    f.m_signals = {s};
    // One record per second of 512 samples, each carrying its onset in seconds as its annotation.
    for (int r = 0; r < kSeconds; ++r) {
        f.m_records.push_back({std::vector<long>(ecg.m_digital.begin() + r * kRate,
                                                 ecg.m_digital.begin() + (r + 1) * kRate)});
        f.m_annotations.push_back(CTestEdf::Tal(std::to_string(r)));
    }
    return ecg;
}

class BdfPrecisionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One directory per process, emptied first, so concurrent runs and leftovers share no
        // files.
        m_dir = fs::temp_directory_path() / ("somatrix_bdf24_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    fs::path m_dir;
    // Rebuilt as a continuous file for every test.
    CWrittenEcg m_ecg = WriteEcg("BDF+C");
};

TEST_F(BdfPrecisionTest, EveryStepSurvivesTheCsvExport) {
    const std::string path = Path("ecg.bdf");
    m_ecg.m_file.Save(path);
    CReviewSource source;
    ASSERT_EQ(LoadReviewSource(path, source).m_result, ESourceLoad::kLoaded);
    ASSERT_EQ(source.SampleCount(), m_ecg.m_digital.size());
    std::string error;
    ASSERT_TRUE(WriteCsvFile(Path("ecg.csv"), source, 0, source.SampleCount(), error)) << error;

    std::ifstream csv(Path("ecg.csv"));
    std::string line;
    // Skips the heading line.
    std::getline(csv, line);
    std::set<double> levels;
    size_t i = 0;
    for (; std::getline(csv, line) && i < m_ecg.m_digital.size(); ++i) {
        const double value = std::stod(line.substr(line.find(',') + 1));
        // Exact equality needs the CSV to print at least five decimals, as 0.03125 has.
        ASSERT_EQ(value, PhysicalOf(m_ecg.m_digital[i])) << "sample " << i << ": " << line;
        levels.insert(value);
    }
    EXPECT_EQ(i, m_ecg.m_digital.size());
    const std::set<long> written(m_ecg.m_digital.begin(), m_ecg.m_digital.end());
    // There must be as many distinct values as distinct digital levels, so no two steps were
    // merged on the way.
    EXPECT_EQ(levels.size(), written.size());
    EXPECT_GT(written.size(), 9000u);  // 8 µV display steps tell fewer than 50 apart
}

TEST_F(BdfPrecisionTest, StatisticsAreExactToTheStepOnEitherReader) {
    // Through our own reader too (a discontinuous file goes there): its records are contiguous.
    CWrittenEcg discontinuous = WriteEcg("BDF+D");
    const std::string bytes = discontinuous.m_file.Bytes();
    // The discontinuous file is read from memory by the own reader, and the continuous one from
    // disk by LoadReviewSource.
    CEdfMemoryBytes memory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    CReviewSource own;
    CEdfHeader header;
    CEdfRefusal refusal;
    ASSERT_TRUE(LoadEdfWithOwnReader(memory, own, header, refusal)) << refusal.Text();
    const std::string path = Path("ecg.bdf");
    m_ecg.m_file.Save(path);
    CReviewSource viaEdflib;
    ASSERT_EQ(LoadReviewSource(path, viaEdflib).m_result, ESourceLoad::kLoaded);

    // A stretch of 10 s from 3.3 s, not on block boundaries.
    const size_t begin = 1690, end = 1690 + 5120;
    long lo = m_ecg.m_digital[begin], hi = lo;
    // The reference comes from the written digital values, summed in long double.
    long double sum = 0;
    for (size_t i = begin; i < end; ++i) {
        lo = std::min(lo, m_ecg.m_digital[i]);
        hi = std::max(hi, m_ecg.m_digital[i]);
        sum += PhysicalOf(m_ecg.m_digital[i]);
    }
    const double mean = static_cast<double>(sum / (end - begin));
    for (const CReviewSource* source : {&own, &viaEdflib}) {
        ASSERT_EQ(source->SampleCount(), m_ecg.m_digital.size());
        CSelectionInput input;
        input.SetSamples(source->FullSamples());
        input.m_nBegin = begin;
        input.m_nEnd = end;
        input.m_dSampleRate = kRate;
        CRangeSums sums;
        // Both the direct computation and the prefix sums must give the exact min and max and a
        // mean within 1e-9. The sums take the input's scale and offset, so both paths convert
        // alike.
        sums.Build(source->FullSamples(), source->SampleCount());
        for (const CRangeStats& stats :
             {ComputeSelectionStats(input).m_range,
              sums.Stats(begin, end, kRate, input.m_dScale, input.m_dOffset)}) {
            EXPECT_EQ(stats.m_dMin, PhysicalOf(lo));
            EXPECT_EQ(stats.m_dMax, PhysicalOf(hi));
            EXPECT_NEAR(stats.m_dMean, mean, 1e-9);
        }
    }
}

TEST_F(BdfPrecisionTest, AnExportIsBdfPlusThatReadsBackSampleForSample) {
    const std::string path = Path("ecg.bdf");
    m_ecg.m_file.Save(path);
    CReviewSource source;
    ASSERT_EQ(LoadReviewSource(path, source).m_result, ESourceLoad::kLoaded);
    source.AddAnnotation({2.5, -1.0, "Stimulus"});
    EXPECT_EQ(FirstWideSignal(source), 0);
    const std::string saved = Path("saved.bdf");
    std::string error;
    ASSERT_TRUE(SaveEdfFile(saved, source, 0, source.SampleCount(), error)) << error;

    std::ifstream in(saved, std::ios::binary);
    char head[8] = {};
    in.read(head, 8);
    // The BDF mark is byte 0xFF followed by the text. The literal is split so the B is not read as
    // part of the hex escape.
    EXPECT_EQ(std::string(head, 8),
              "\xFF"
              "BIOSEMI");
    CReviewSource back;
    ASSERT_EQ(LoadReviewSource(saved, back).m_result, ESourceLoad::kLoaded);
    ASSERT_EQ(back.SampleCount(), m_ecg.m_digital.size());
    const CFullSamples full = back.FullSamples();
    // Every sample of the export reads back to exactly what was written.
    for (size_t i = 0; i < m_ecg.m_digital.size(); ++i) {
        ASSERT_EQ(full.Physical(i), PhysicalOf(m_ecg.m_digital[i])) << "sample " << i;
    }
    ASSERT_EQ(back.Annotations().size(), 1u);
    EXPECT_EQ(back.Annotations()[0].m_strText, "Stimulus");

    // Another reader: MNE gives the same values for the written file and the export.
    if (std::system("/usr/bin/python3 -c 'import mne' >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "MNE-Python is not installed";
    }
    const std::string script = Path("compare.py");
    // The script prints each file's sample count, then 1 if the two arrays are equal.
    std::ofstream(script) << "import sys, numpy, mne\n"
                             "a = mne.io.read_raw_bdf(sys.argv[1], verbose='error').get_data()\n"
                             "b = mne.io.read_raw_bdf(sys.argv[2], verbose='error').get_data()\n"
                             "print(a.shape[1], b.shape[1], int(numpy.array_equal(a, b)))\n";
    const std::string command =
        "/usr/bin/python3 " + script + " " + path + " " + saved + " > " + Path("mne.txt");
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream result(Path("mne.txt"));
    size_t written = 0, exported = 0;
    int same = 0;
    result >> written >> exported >> same;
    EXPECT_EQ(written, m_ecg.m_digital.size());
    EXPECT_EQ(exported, m_ecg.m_digital.size());
    EXPECT_EQ(same, 1);
}

TEST_F(BdfPrecisionTest, AnExportWithNoDataKeepsItsGapsAndItsSteps) {
    // Records at 0 s, 1 s and 3 s: the second from 2 s has no data.
    CWrittenEcg ecg = WriteEcg("BDF+D");
    // Three records are kept, with onsets 0, 1 and 3 s: they hold seconds 0, 1 and 2 of the
    // written ECG, the third placed at 3 s.
    ecg.m_file.m_records.resize(3);
    ecg.m_file.m_annotations = {CTestEdf::Tal("0"), CTestEdf::Tal("1"), CTestEdf::Tal("3")};
    const std::string path = Path("gap.bdf");
    ecg.m_file.Save(path);
    CReviewSource source;
    ASSERT_EQ(LoadReviewSource(path, source).m_result, ESourceLoad::kLoaded);
    // In samples, 2 × 512 to 3 × 512: the second from 2 s.
    const std::vector<CSampleGap> gap{{2 * kRate, 3 * kRate}};
    ASSERT_EQ(source.Gaps(), gap);
    const std::string saved = Path("saved.bdf");
    std::string error;
    ASSERT_TRUE(SaveEdfFile(saved, source, 0, source.SampleCount(), error)) << error;
    CReviewSource back;
    ASSERT_EQ(LoadReviewSource(saved, back).m_result, ESourceLoad::kLoaded);
    // 4 s of samples, the gap included.
    ASSERT_EQ(back.SampleCount(), 4u * kRate);
    EXPECT_EQ(back.Gaps(), gap);
    const CFullSamples full = back.FullSamples();
    for (size_t i = 0; i < 4u * kRate; ++i) {
        if (i < 2 * kRate || i >= 3 * kRate) {
            // After the gap, sample i holds written sample i − 512: sample 1536 holds 1024, the
            // first sample of the third record.
            const long digital = ecg.m_digital[i < 2 * kRate ? i : i - kRate];
            // Within a quarter step rather than exact, which still keeps neighbouring steps apart.
            ASSERT_NEAR(full.Physical(i), PhysicalOf(digital), kStep / 4) << "sample " << i;
        }
    }
}

TEST_F(BdfPrecisionTest, BeatDetectionSeesTheWrittenValues) {
    const std::string path = Path("ecg.bdf");
    m_ecg.m_file.Save(path);
    CReviewSource source;
    ASSERT_EQ(LoadReviewSource(path, source).m_result, ESourceLoad::kLoaded);
    // The truth is the same detector run on the written physical values with no gaps.
    const std::vector<int64_t> truth = DetectBeatsBetweenGaps(
        static_cast<int64_t>(m_ecg.m_digital.size()), {}, kRate, EBeatSource::Ecg,
        [&](int64_t i) { return PhysicalOf(m_ecg.m_digital[static_cast<size_t>(i)]); });
    // All but at most two of the 75 beats must be found.
    ASSERT_GE(truth.size(), m_ecg.m_beatSeconds.size() - 2);
    std::vector<double> expected;
    for (int64_t b : truth) {
        expected.push_back(static_cast<double>(b) / kRate);
    }
    // The detector on the loaded file must give exactly the same beats, in seconds.
    EXPECT_EQ(DetectSourceBeats(source, EBeatSource::Ecg), expected);
}

}  // namespace
}  // namespace somatrix
