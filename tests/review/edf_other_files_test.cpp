// Files other programs write, which the formats allow and EDFlib refuses: written byte by byte by
// the tests' own writer and opened through the loader the window and the command line use.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "review/csv_export.h"
#include "review/edf_load.h"
#include "review/edf_own_load.h"
#include "review/edf_save.h"
#include "review/edf_test_writer.h"
#include "review/value_labels.h"

namespace somatrix {
namespace {

namespace fs = std::filesystem;
using test::CTestEdf;
using test::CTestSignal;

// One signal of 4 samples a 1 s record, 0.1 physical units a step.
CTestEdf FourPerRecord(const std::string& reserved, long annotationBytes) {
    CTestEdf edf;
    edf.m_strReserved = reserved;
    CTestSignal s;
    s.m_strLabel = "ECG";
    s.m_strUnit = "mV";
    s.m_nSamplesPerRecord = 4;
    edf.m_signals = {s};
    // Sizes the annotation signal; the tests pass 0 for files without one.
    edf.m_nAnnotationBytes = annotationBytes;
    return edf;
}

class EdfOtherFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("somatrix_edfother_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    // Loads through EDFlib first, as review does; these files must reach our own reader.
    CEdfLoadOutcome Load(const CTestEdf& edf, CReviewSource& source, size_t cutBytes = 0) {
        const std::string path = Path("f.edf");
        // cutBytes bytes are left off the end of the file.
        edf.Save(path, cutBytes);
        const CEdfLoadOutcome outcome = LoadEdfFile(path, source);
        // Non-fatal, so the outcome is still returned and the caller can check it.
        EXPECT_TRUE(outcome.m_bOwnReader);
        return outcome;
    }
    // The physical value of each sample of the selected signal, taken through its display samples.
    static std::vector<double> Values(const CReviewSource& source) {
        std::vector<double> out;
        for (uint32_t i = 0; i < source.SampleCount(); ++i) {
            out.push_back(source.Physical(source.Samples()[i]));
        }
        return out;
    }

    fs::path m_dir;
};

TEST_F(EdfOtherFilesTest, DiscontinuousRecordsArePlacedByTheirOwnStartTimes) {
    CTestEdf edf = FourPerRecord("EDF+D", 60);
    // At 0.1 a step, 10 reads as 1.0 and -10 as -1.0.
    edf.m_records = {{{10, 20, 30, 40}}, {{-10, -20, -30, -40}}, {{1, 2, 3, 4}}};
    // The second record follows 2.5 s after the first ends, the third straight after it.
    edf.m_annotations = {CTestEdf::Tal("0.25"),
                         CTestEdf::Tal("3.75",
                                       "+4.25\x15"
                                       "0.5\x14Stim\x14"),
                         CTestEdf::Tal("4.75")};
    CReviewSource source;
    const CEdfLoadOutcome outcome = Load(edf, source);
    ASSERT_TRUE(outcome.m_bLoaded) << outcome.m_strError;
    // The first record's onset is kept apart, and sample times count from it.
    EXPECT_DOUBLE_EQ(source.StartFraction(), 0.25);
    // The first record covers 0.25 to 1.25 s and the second starts at 3.75 s. The 2.5 s between
    // them at 4 Hz is 10 samples of no data, 22 samples in all.
    ASSERT_EQ(source.SampleCount(), 4u + 10u + 4u + 4u);
    EXPECT_EQ(source.Gaps(), (std::vector<CSampleGap>{{4, 14}}));
    const std::vector<double> v = Values(source);
    EXPECT_NEAR(v[0], 1.0, 1e-9);
    EXPECT_NEAR(v[3], 4.0, 1e-9);
    EXPECT_NEAR(v[14], -1.0, 1e-9);
    EXPECT_NEAR(v[21], 0.4, 1e-9);
    EXPECT_DOUBLE_EQ(source.SampleSeconds(14), 3.5);  // 3.75 s after the header's start
    ASSERT_EQ(source.Annotations().size(), 1u);
    // The TAL's onset of 4.25 and duration of 0.5, split by the standard separators 0x15 and 0x14,
    // with the onset moved back by the 0.25 s start to 4.0.
    EXPECT_EQ(source.Annotations()[0], (CAnnotation{4.0, 0.5, "Stim"}));
}

TEST_F(EdfOtherFilesTest, RecordsCutShortOrUncountedAreReadAsFarAsTheyGo) {
    CTestEdf edf = FourPerRecord("", 0);
    // Each record is 8 bytes: 4 samples of 2 bytes.
    edf.m_records = {{{1, 2, 3, 4}}, {{5, 6, 7, 8}}, {{9, 10, 11, 12}}};
    CReviewSource source;
    // The last record loses 3 of its 8 bytes.
    CEdfLoadOutcome outcome = Load(edf, source, 3);
    ASSERT_TRUE(outcome.m_bLoaded) << outcome.m_strError;
    // Only the two whole records are read; the 5 bytes left of the third are reported, not loaded.
    EXPECT_EQ(source.SampleCount(), 8u);
    EXPECT_NEAR(Values(source)[7], 0.8, 1e-9);
    EXPECT_EQ(outcome.m_header.m_nCutBytes, 5);
    EXPECT_EQ(outcome.m_header.m_nMissingRecords, 1);
    EXPECT_NE(EdfReadNotes(outcome.m_header).find("2 whole records read, 5 bytes"),
              std::string::npos);

    // A header that says -1 records: counted from the size.
    edf.m_strRecordsField = "-1";
    outcome = Load(edf, source);
    ASSERT_TRUE(outcome.m_bLoaded) << outcome.m_strError;
    EXPECT_EQ(source.SampleCount(), 12u);
    // Three records fit the data, so all 12 samples load.
    EXPECT_EQ(outcome.m_header.m_nRecords, 3);
    EXPECT_EQ(outcome.m_header.m_nCutBytes, 0);
}

TEST_F(EdfOtherFilesTest, LatinUnitsAndEdfPlusWithoutAnnotationsAreReadAsPlainEdf) {
    // As `save2gdf -f=EDF` writes: "EDF+C" in the header, no annotation signal, and a Latin-1
    // microvolt.
    CTestEdf edf = FourPerRecord("EDF+C", 0);
    edf.m_signals[0].m_strUnit = "\xB5V";
    // A gain of 2 per step (400 physical over 200 digital), so 50 reads as 100 and 100 as 200.
    edf.m_signals[0].m_nDigMin = -100;
    edf.m_signals[0].m_nDigMax = 100;
    edf.m_signals[0].m_fPhysMin = -200;
    edf.m_signals[0].m_fPhysMax = 200;
    edf.m_records = {{{-100, 0, 50, 100}}, {{1, 2, 3, 4}}};
    CReviewSource source;
    const CEdfLoadOutcome outcome = Load(edf, source);
    ASSERT_TRUE(outcome.m_bLoaded) << outcome.m_strError;
    // The header says EDF+ but holds no annotation signal; this flag records that.
    EXPECT_TRUE(outcome.m_header.m_bPlusWithoutAnnotations);
    // The Latin-1 micro sign comes back as UTF-8.
    EXPECT_EQ(source.Unit(), "\xC2\xB5V");
    // The digital minimum is a sample like any other in another program's file.
    EXPECT_TRUE(source.Gaps().empty());
    const std::vector<double> v = Values(source);
    ASSERT_EQ(v.size(), 8u);
    EXPECT_NEAR(v[0], -200, 1e-9);
    EXPECT_NEAR(v[2], 100, 1e-9);
    EXPECT_NEAR(v[3], 200, 1e-9);
    // Saved again, the unit is the ASCII "uV" that EDF allows.
    std::string error;
    ASSERT_TRUE(SaveEdfFile(Path("again.edf"), source, 0, source.SampleCount(), error)) << error;
    CReviewSource again;
    ASSERT_TRUE(LoadEdfFile(Path("again.edf"), again).m_bLoaded);
    EXPECT_EQ(again.Unit(), "uV");
}

TEST_F(EdfOtherFilesTest, TwentyMillionSamplesARecordAreStreamed) {
    CTestEdf edf = FourPerRecord("", 0);
    // 20 million samples in a 20 s record is 1 MHz, and the record alone is 40 MB.
    constexpr long kPerRecord = 20'000'000;
    edf.m_signals[0].m_nSamplesPerRecord = kPerRecord;
    edf.m_strDuration = "20";
    edf.m_strRecordsField = "1";
    const std::string path = Path("large.edf");
    {
        // Written by hand: the header, then one record of little-endian 16-bit samples counting
        // from 0 to 999 over and over.
        std::ofstream out(path, std::ios::binary);
        out << edf.Bytes();
        std::vector<char> record(2 * kPerRecord);
        for (long i = 0; i < kPerRecord; ++i) {
            const auto v = static_cast<int16_t>(i % 1000);
            record[2 * i] = static_cast<char>(v & 0xFF);
            record[2 * i + 1] = static_cast<char>(v >> 8);
        }
        out.write(record.data(), static_cast<std::streamsize>(record.size()));
    }
    CReviewSource source;
    const CEdfLoadOutcome outcome = LoadEdfFile(path, source);
    ASSERT_TRUE(outcome.m_bLoaded) << outcome.m_strError;
    ASSERT_EQ(source.SampleCount(), static_cast<uint32_t>(kPerRecord));
    // Sample 19,999,999 holds 999, giving 99.9; sample 1,234,567 holds 567, giving 56.7.
    EXPECT_NEAR(source.Physical(source.Samples()[kPerRecord - 1]), 99.9, 1e-9);
    EXPECT_NEAR(source.Physical(source.Samples()[1234567]), 56.7, 1e-9);
}

TEST(EdfOwnReader, BdfKeepsItsSignAndRefusalsNameTheField) {
    CTestEdf bdf;
    bdf.m_bBdf = true;
    bdf.m_strReserved = "BDF+C";
    bdf.m_nAnnotationBytes = 30;
    CTestSignal s;
    s.m_strLabel = "EXG1";
    s.m_strUnit = "uV";
    // The digital and physical ranges are equal, which is a gain of 1.
    s.m_nDigMin = -8388608;
    s.m_nDigMax = 8388607;
    s.m_fPhysMin = -8388608;
    s.m_fPhysMax = 8388607;
    s.m_nSamplesPerRecord = 2;
    bdf.m_signals = {s};
    // The two ends of the 24-bit range, and -1, which keeps its sign only if the third byte is
    // read as signed.
    bdf.m_records = {{{-8388608, 8388607}}, {{-1, 100}}};
    bdf.m_annotations = {CTestEdf::Tal("0"), CTestEdf::Tal("1", "+1.5\x14R\x14")};
    std::string bytes = bdf.Bytes();
    CEdfMemoryBytes memory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    CReviewSource source;
    CEdfHeader header;
    CEdfRefusal refusal;
    ASSERT_TRUE(LoadEdfWithOwnReader(memory, source, header, refusal)) << refusal.Text();
    EXPECT_TRUE(header.m_bBdf);
    EXPECT_TRUE(header.m_bPlus);
    ASSERT_EQ(source.SampleCount(), 4u);
    // The minimum maps exactly; the other samples pass through 16-bit display samples, hence the
    // tolerance of 256.
    EXPECT_NEAR(source.Physical(source.Samples()[0]), -8388608, 1e-6);
    EXPECT_NEAR(source.Physical(source.Samples()[1]), 8388607, 256);  // 16 of 24 bits
    EXPECT_NEAR(source.Physical(source.Samples()[2]), -1, 256);
    // Onset 1.5 comes from the second record's annotation; the first record starts at 0.
    EXPECT_EQ(source.Annotations(), (std::vector<CAnnotation>{{1.5, -1.0, "R"}}));

    // A digital maximum below the minimum: refused, naming the field, the signal and the value.
    CTestEdf bad = FourPerRecord("", 0);
    // Below any 16-bit digital value.
    bad.m_signals[0].m_nDigMax = -40000;
    bad.m_records = {{{1, 2, 3, 4}}};
    bytes = bad.Bytes();
    CEdfMemoryBytes badMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_FALSE(LoadEdfWithOwnReader(badMemory, source, header, refusal));
    EXPECT_EQ(refusal.m_nKind, EEdfRefusal::kBadField);
    EXPECT_EQ(refusal.m_strField, "digital maximum");
    EXPECT_EQ(refusal.m_nSignal, 0);
    EXPECT_EQ(refusal.m_strValue, "-40000");
    // A refusal leaves the source empty.
    EXPECT_TRUE(source.Empty());
}

TEST_F(EdfOtherFilesTest, RatesStayExactAndExportsKeepTheRecordDurationTheyNeed) {
    // A 0.1 Hz temperature and a 12.5 Hz respiration in 10 s records, two minutes.
    CTestEdf edf = FourPerRecord("EDF+C", 60);
    edf.m_strDuration = "10";
    edf.m_signals[0].m_strLabel = "Temp";
    // One sample per 10 s record is 0.1 Hz; the respiration's 125 is 12.5 Hz.
    edf.m_signals[0].m_nSamplesPerRecord = 1;
    CTestSignal resp = edf.m_signals[0];
    resp.m_strLabel = "Resp";
    resp.m_nSamplesPerRecord = 125;
    edf.m_signals.push_back(resp);
    for (long r = 0; r < 12; ++r) {
        std::vector<long> breaths;
        for (long i = 0; i < 125; ++i) {
            breaths.push_back(r * 125 + i);
        }
        // Temperature 360 + r reads as 36.0 + 0.1 r, so the last is 37.1; respiration counts from
        // 0 to 1499.
        edf.m_records.push_back({{360 + r}, breaths});
        edf.m_annotations.push_back(CTestEdf::Tal(std::to_string(10 * r)));
    }
    const std::string path = Path("rates.edf");
    edf.Save(path);
    CReviewSource source;
    ASSERT_TRUE(LoadEdfFile(path, source).m_bLoaded);
    // An exact comparison: the rate must come out as the same double as 0.1.
    EXPECT_EQ(source.SampleRate(), 0.1);
    EXPECT_EQ(source.SampleCount(), 12u);
    EXPECT_DOUBLE_EQ(source.SampleSeconds(11), 110.0);
    source.SelectSignal(1);
    EXPECT_EQ(source.SampleRate(), 12.5);
    ASSERT_EQ(source.SampleCount(), 1500u);
    // 499 / 12.5 = 39.92 s.
    EXPECT_DOUBLE_EQ(source.SampleSeconds(499), 39.92);
    std::string text;
    source.FormatSampleTime(1499, &text);
    EXPECT_EQ(text.substr(text.size() - 9), "22:29.920");  // 10:20:30 + 119.92 s

    std::string error;
    const std::string saved = Path("saved.edf");
    ASSERT_TRUE(SaveEdfFile(saved, source, 0, source.SampleCount(), error)) << error;
    std::ifstream in(saved, std::ios::binary);
    // The main header and three signal headers: both signals and the annotations.
    std::string header(256 + 3 * 256, '\0');
    in.read(header.data(), static_cast<std::streamsize>(header.size()));
    // Offset 244 holds the record duration. A 1 s record would hold a tenth of a temperature
    // sample.
    EXPECT_EQ(header.substr(244, 8), "10      ");  // a record holds whole samples of both
    // The samples-per-record fields start at 256 + 216 × ns, 8 bytes each, here with ns = 3.
    EXPECT_EQ(header.substr(256 + 216 * 3, 16), "1       125     ");
    CReviewSource back;
    ASSERT_TRUE(LoadEdfFile(saved, back).m_bLoaded);
    EXPECT_EQ(back.SampleRate(), 0.1);
    EXPECT_EQ(back.SampleCount(), 12u);
    EXPECT_NEAR(back.Physical(back.Samples()[11]), 37.1, 1e-9);
    back.SelectSignal(1);
    EXPECT_EQ(back.SampleRate(), 12.5);
    ASSERT_EQ(back.SampleCount(), 1500u);
    EXPECT_NEAR(back.Physical(back.Samples()[1499]), 149.9, 1e-9);
}

TEST_F(EdfOtherFilesTest, TheDigitalMinimumIsASampleExceptInOurOwnRecordings) {
    CTestEdf edf = FourPerRecord("EDF+C", 60);
    edf.m_signals[0].m_nSamplesPerRecord = 100;
    // The first record holds 100 samples of digital -32768, and the second counts from 0 to 99.
    std::vector<long> saturated(100, -32768), rising;
    for (long i = 0; i < 100; ++i) {
        rising.push_back(i);
    }
    edf.m_records = {{saturated}, {rising}};
    edf.m_annotations = {CTestEdf::Tal("0"), CTestEdf::Tal("1")};
    // The equipment word here is not a sensor tag, so the file counts as another program's.
    edf.m_strRecording = "Startdate 02-MAY-2021 X X Other_recorder";
    const std::string path = Path("saturated.edf");
    edf.Save(path);
    CReviewSource source;
    ASSERT_TRUE(LoadEdfFile(path, source).m_bLoaded);
    EXPECT_TRUE(source.Gaps().empty());
    const std::vector<double> v = Values(source);
    ASSERT_EQ(v.size(), 200u);
    // -32768 × 0.1 = -3276.8, read as data.
    EXPECT_NEAR(v[0], -3276.8, 1e-9);
    EXPECT_NEAR(v[99], -3276.8, 1e-9);
    EXPECT_NEAR(v[150], 5.0, 1e-9);
    std::string error;
    ASSERT_TRUE(WriteCsvFile(Path("s.csv"), source, 0, source.SampleCount(), error));
    std::ifstream csv(Path("s.csv"));
    std::string line;
    std::getline(csv, line);
    std::getline(csv, line);
    // The CSV's first data line holds time 0 and the saturated value.
    EXPECT_EQ(line, "0.000,-3276.8");

    // The same samples in a recording of ours (its sensor's tag as the equipment): no data.
    edf.m_strRecording = "Startdate 02-MAY-2021 X X ECG";
    edf.Save(path);
    ASSERT_TRUE(LoadEdfFile(path, source).m_bLoaded);
    // With the sensor's tag the whole first record becomes no data, while the second still reads.
    EXPECT_EQ(source.Gaps(), (std::vector<CSampleGap>{{0, 100}}));
    EXPECT_NEAR(source.Physical(source.Samples()[150]), 5.0, 1e-9);
}

TEST_F(EdfOtherFilesTest, ANegativeGainRisesWithThePhysicalValue) {
    CTestEdf edf = FourPerRecord("EDF+C", 60);
    // The physical minimum lies above the maximum, which gives a gain of -200 / 65535 per step.
    edf.m_signals[0].m_fPhysMin = 100;
    edf.m_signals[0].m_fPhysMax = -100;
    edf.m_records = {{{-32768, -1, 0, 32767}}};
    edf.m_annotations = {CTestEdf::Tal("0")};
    const std::string bytes = edf.Bytes();
    CEdfMemoryBytes memory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    CReviewSource own;
    CEdfHeader header;
    CEdfRefusal refusal;
    ASSERT_TRUE(LoadEdfWithOwnReader(memory, own, header, refusal));
    CReviewSource viaEdflib;
    const std::string path = Path("inverted.edf");
    edf.Save(path);
    ASSERT_TRUE(LoadEdfFile(path, viaEdflib).m_bLoaded);
    for (const CReviewSource* source : {&own, &viaEdflib}) {
        const double unit = -200.0 / 65535.0;
        const std::vector<double> v = Values(*source);
        ASSERT_EQ(v.size(), 4u);
        // Digital -32768 gives 100, and 32767 gives -100.
        EXPECT_NEAR(v[0], 100, 1e-9);
        EXPECT_NEAR(v[1], 100 + 32767 * unit, 1e-9);
        EXPECT_NEAR(v[3], -100, 1e-9);
        // Drawn the right way up: a larger physical value is a larger display value.
        EXPECT_GT(source->Samples()[0], source->Samples()[1]);
        EXPECT_GT(source->Samples()[2], source->Samples()[3]);
    }
    // The second argument sets the decimals shown: 0.05 gives two, 65 none, and 0.003 three.
    // -0.001 rounds to 0.0 with no minus sign, and 104615 at 11623 shows as 105k.
    EXPECT_EQ(PhysicalLabel(0.1234, 0.05), "0.12");
    EXPECT_EQ(PhysicalLabel(1234.5, 65), "1235");
    EXPECT_EQ(PhysicalLabel(-0.001, 0.1), "0.0");
    EXPECT_EQ(PhysicalLabel(-37.26, 0.003), "-37.260");
    EXPECT_EQ(PhysicalLabel(104615, 11623), "105k");
    // The span in seconds picks the format: 10 s shows seconds and milliseconds, 600 s shows
    // minutes and seconds, and 64800 s shows hours and minutes.
    EXPECT_EQ(TimeLabelForView("2021.05.02 10:20:30.250", 10), "30.250");
    EXPECT_EQ(TimeLabelForView("2021.05.02 10:20:30.250", 600), "20:30");
    EXPECT_EQ(TimeLabelForView("2021.05.02 10:20:30.250", 64800), "10:20");
}

TEST_F(EdfOtherFilesTest, AnExportKeepsThePatientRecordingTransducerAndPrefilter) {
    CTestEdf edf = FourPerRecord("EDF+C", 60);
    edf.m_strPatient = "MCH-0234567 F 02-MAY-1951 Haagse_Harry";
    edf.m_strRecording = "Startdate 02-MAY-2021 EMR-123 Tech_A BioSemi_II sitting";
    edf.m_signals[0].m_strTransducer = "AgAgCl electrode";
    edf.m_signals[0].m_strPrefilter = "HP:0.1Hz LP:75Hz";
    edf.m_records = {{{1, 2, 3, 4}}, {{5, 6, 7, 8}}};
    edf.m_annotations = {CTestEdf::Tal("0"), CTestEdf::Tal("1")};
    const std::string path = Path("identity.edf");
    edf.Save(path);
    CReviewSource source;
    ASSERT_TRUE(LoadEdfFile(path, source).m_bLoaded);
    std::string error;
    const std::string saved = Path("identity_out.edf");
    ASSERT_TRUE(SaveEdfFile(saved, source, 0, source.SampleCount(), error)) << error;
    std::ifstream in(saved, std::ios::binary);
    std::string header(3 * 256, '\0');
    in.read(header.data(), static_cast<std::streamsize>(header.size()));
    // The patient field at offset 8, 80 characters long, keeps its text and space padding.
    EXPECT_EQ(header.substr(8, 39), "MCH-0234567 F 02-MAY-1951 Haagse_Harry ");
    // The recording field starts at 88; its start date and the words after it are kept.
    EXPECT_EQ(header.substr(88, 22), "Startdate 02-MAY-2021 ");
    EXPECT_EQ(header.substr(110, 35), "EMR-123 Tech_A BioSemi_II sitting  ");
    EXPECT_EQ(header.substr(256 + 2 * 16, 17), "AgAgCl electrode ");  // 2 signals with annotations
    // Prefilters begin at 256 + 136 × ns, for the same two signals.
    EXPECT_EQ(header.substr(256 + 2 * 136, 17), "HP:0.1Hz LP:75Hz ");
}

}  // namespace
}  // namespace somatrix
