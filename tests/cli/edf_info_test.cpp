// What the commands tell of files other programs wrote: an annotation-only EDF+ (a hypnogram)
// with durations and a start within a second, and the times of a fast signal in CSV. The files
// come from the tests' own EDF writer.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "review/edf_test_writer.h"

namespace somatrix {
namespace {

class EdfInfoCliTest : public test::CCliTest {
protected:
    EdfInfoCliTest() : CCliTest("somatrix_edf_info_cli") {}
};

// The first argument of each Tal is that record's onset. The first record starts 0.25 s in, so the
// start time gets .250 and the annotations at +0.25 and +30.25 print relative to it as 0.000 and
// 30.000. The second text follows the EDF+ TAL layout: onset, 0x15 before the duration, 0x14
// around the text.
TEST_F(EdfInfoCliTest, AHypnogramListsItsStagesAndCannotBeExportedAsSignals) {
    test::CTestEdf edf;
    edf.m_strReserved = "EDF+C";
    edf.m_strDuration = "30";
    edf.m_nAnnotationBytes = 120;
    edf.m_annotations = {test::CTestEdf::Tal("0.25",
                                             "+0.25\x15"
                                             "30\x14Sleep stage W\x14"),
                         test::CTestEdf::Tal("30.25",
                                             "+30.25\x15"
                                             "30\x14Sleep stage 1\x14")};
    edf.m_records.resize(2);
    const std::string path = Path("hypnogram.edf");
    edf.Save(path);
    // TZ=UTC0 keeps the printed start time from shifting with the machine's time zone.
    const test::CRun run = RunCli("review info " + path, "TZ=UTC0 ");
    ASSERT_EQ(run.m_nStatus, 0) << run.m_strErr;
    EXPECT_EQ(run.m_strOut,
              "format edf+\nannotations only, no signal\nstart 2021-05-02 10:20:30.250\n"
              "annotation 0.000 for 30.000 Sleep stage W\n"
              "annotation 30.000 for 30.000 Sleep stage 1\n");
    const test::CRun exported = RunCli("export " + path + " --edf " + Path("out.edf"));
    // A file with no signal cannot be exported as signals, so the run fails with status 2 and says
    // why.
    EXPECT_EQ(exported.m_nStatus, 2);
    EXPECT_NE(exported.m_strErr.find("only annotations"), std::string::npos) << exported.m_strErr;
}

TEST_F(EdfInfoCliTest, CsvTimesTellEverySampleApartAtAMillionSamplesASecond) {
    test::CTestEdf edf;
    // Records of 0.001 s holding 1000 samples each give a million samples a second, so the times
    // differ only in the sixth decimal.
    edf.m_strDuration = "0.001";
    test::CTestSignal s;
    s.m_strLabel = "Probe";
    s.m_nSamplesPerRecord = 1000;
    edf.m_signals = {s};
    std::vector<long> values;
    for (long i = 0; i < 1000; ++i) {
        values.push_back(i);
    }
    edf.m_records = {{values}, {values}};
    const std::string path = Path("fast.edf");
    edf.Save(path);
    const test::CRun run = RunCli("export " + path + " --csv " + Path("fast.csv"));
    ASSERT_EQ(run.m_nStatus, 0) << run.m_strErr;
    std::istringstream csv(test::Slurp(Path("fast.csv")));
    std::string line;
    std::vector<std::string> times;
    std::getline(csv, line);
    while (std::getline(csv, line)) {
        times.push_back(line.substr(0, line.find(',')));
    }
    // Two records of 1000 samples give 2000 rows; sample 1 is at 1 µs and sample 1999 is at 1999
    // µs.
    ASSERT_EQ(times.size(), 2000u);
    EXPECT_EQ(times[1], "0.000001");
    EXPECT_EQ(times[1999], "0.001999");
}

TEST_F(EdfInfoCliTest, AnExportOfA24BitSignalKeepsEveryStepAndSaysItIsBdfPlus) {
    test::CTestEdf bdf;
    bdf.m_bBdf = true;
    test::CTestSignal s;
    s.m_strLabel = "EXG1";
    s.m_strUnit = "uV";
    s.m_nDigMin = -8388608;
    s.m_nDigMax = 8388607;
    s.m_fPhysMin = -262144;
    s.m_fPhysMax = 262143.97;
    s.m_nSamplesPerRecord = 4;
    bdf.m_signals = {s};
    bdf.m_records = {{{-3, 0, 5, 100}}};
    const std::string path = Path("exg.bdf");
    bdf.Save(path);
    test::CRun run = RunCli("export " + path + " --csv " + Path("exg.csv"));
    ASSERT_EQ(run.m_nStatus, 0) << run.m_strErr;
    EXPECT_EQ(run.m_strErr.find("warning"), std::string::npos) << run.m_strErr;
    // Steps of 0.03125 uV, not of the display's 8 uV.
    std::ifstream csv(Path("exg.csv"));
    std::string line;
    std::getline(csv, line);
    std::vector<double> values;
    while (std::getline(csv, line)) {
        values.push_back(std::stod(line.substr(line.find(',') + 1)));
    }
    // Physical span 262144 - (-262144) = 524288 over digital span 8388607 - (-8388608) = 16777215,
    // about 0.03125 uV a step.
    const double unit = 524288.0 / 16777215;  // the header holds "262144" of 262143.97
    ASSERT_EQ(values.size(), 4u);
    // The value is physical minimum + (digital - digital minimum) × unit; the differences below
    // check single steps of 3, 5 and 95 counts.
    EXPECT_NEAR(values[0], -262144 + (8388608 - 3) * unit, 1e-4);
    EXPECT_NEAR(values[1] - values[0], 3 * unit, 1e-4);
    EXPECT_NEAR(values[2] - values[1], 5 * unit, 1e-4);
    EXPECT_NEAR(values[3] - values[2], 95 * unit, 1e-4);

    run = RunCli("export " + path + " --edf " + Path("exg.edf"));
    ASSERT_EQ(run.m_nStatus, 0) << run.m_strErr;
    // EDF+ holds only 16 bits a sample, so a .edf export of a 24-bit signal is written as BDF+ and
    // warned about instead of being truncated.
    EXPECT_NE(run.m_strErr.find("written as BDF+ (24 bits a sample), not EDF+: signal 0 (EXG1) "
                                "has 24 bits, steps of 0.03125 uV"),
              std::string::npos)
        << run.m_strErr;
    EXPECT_NE(run.m_strErr.find("name it .bdf"), std::string::npos) << run.m_strErr;
}

}  // namespace
}  // namespace somatrix
