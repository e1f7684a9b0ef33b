#pragma once
// The header of an EDF, EDF+, BDF or BDF+ file, read with bounds checks from untrusted bytes by
// our own reader (used where EDFlib refuses a file the formats allow). Framework-free; the EDF
// loader and the fuzz target call it, on one thread.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace somatrix {

// Random access to a file's bytes: the file itself, or bytes in memory (tests, fuzzing).
class CEdfBytes {
public:
    virtual ~CEdfBytes() = default;
    virtual int64_t Size() const = 0;
    // Exactly `n` bytes from `offset` into `out`; false when they are not all there.
    virtual bool Read(int64_t offset, void* out, size_t n) = 0;
};

class CEdfFileBytes final : public CEdfBytes {
public:
    explicit CEdfFileBytes(const std::string& path);
    ~CEdfFileBytes() override;
    CEdfFileBytes(const CEdfFileBytes&) = delete;
    CEdfFileBytes& operator=(const CEdfFileBytes&) = delete;
    bool IsOpen() const { return m_pFile != nullptr; }
    int64_t Size() const override { return m_nSize; }
    bool Read(int64_t offset, void* out, size_t n) override;

private:
    std::FILE* m_pFile = nullptr;
    int64_t m_nSize = 0;
    int64_t m_nPosition = -1;  // where the stream stands, so that sequential reads never seek
};

class CEdfMemoryBytes final : public CEdfBytes {
public:
    CEdfMemoryBytes(const uint8_t* data, size_t size) : m_pData(data), m_nSize(size) {}
    int64_t Size() const override { return static_cast<int64_t>(m_nSize); }
    bool Read(int64_t offset, void* out, size_t n) override;

private:
    const uint8_t* m_pData;
    size_t m_nSize;
};

// Why a file is refused; the window words each for the user.
enum class EEdfRefusal {
    kNone,
    kNotEdf,     // neither "0" nor "\xFFBIOSEMI" in the version field
    kHeaderCut,  // the file ends inside its header
    kBadField,   // a header field holds a value the format does not allow: see m_strField
    kNoRecords,  // no whole data record in the file
    kTooLong,    // more than 2^32 - 1 samples in a signal, or gaps too long to hold
    kNoSignal,   // only annotation signals
    kReadError,
    kOutOfMemory,
};

struct CEdfRefusal {
    EEdfRefusal m_nKind = EEdfRefusal::kNone;
    std::string m_strField;  // the header field's name as the EDF specification calls it
    int m_nSignal = -1;      // the signal whose field it is, -1 for the file's own fields
    std::string m_strLabel;  // that signal's label
    std::string m_strValue;  // the field's text (UTF-8, trimmed)
    // English, for logs and the command line.
    std::string Text() const;
};

struct CEdfSignalHeader {
    // Text fields are trimmed UTF-8 (Latin-1 bytes, such as a "µ" of 0xB5, are converted).
    std::string m_strLabel;
    std::string m_strTransducer;
    std::string m_strUnit;
    std::string m_strPrefilter;
    double m_fPhysMin = 0;
    double m_fPhysMax = 0;
    int32_t m_nDigMin = 0;
    int32_t m_nDigMax = 0;
    int64_t m_nSamplesPerRecord = 0;
    int64_t m_nOffset = 0;  // bytes from the start of a record
    bool m_bAnnotations = false;
};

struct CEdfHeader {
    bool m_bBdf = false;   // 24-bit samples
    bool m_bPlus = false;  // EDF+ or BDF+ with an annotation signal
    bool m_bDiscontinuous = false;
    // The reserved field names EDF+/BDF+ but no signal holds annotations (as `save2gdf -f=EDF`
    // writes): read as plain EDF.
    bool m_bPlusWithoutAnnotations = false;
    int m_nSampleBytes = 2;
    std::string m_strPatient;
    std::string m_strRecording;
    std::string m_strReserved;
    int m_nYear = 1985, m_nMonth = 1, m_nDay = 1, m_nHour = 0, m_nMinute = 0, m_nSecond = 0;
    int64_t m_nHeaderBytes = 0;
    double m_fRecordSeconds = 0;
    int64_t m_nRecordBytes = 0;
    int64_t m_nRecordsInHeader = -1;  // as the header says (-1: unknown)
    int64_t m_nRecords = 0;           // whole records in the file: the ones read
    int64_t m_nCutBytes = 0;          // bytes of a last record cut short, not read
    int64_t m_nMissingRecords = 0;    // records the header counts that the file does not hold
    std::vector<CEdfSignalHeader> m_signals;
};

// Reads and checks the header; false with `refusal` set when the file cannot be read.
bool ReadEdfHeader(CEdfBytes& bytes, CEdfHeader& header, CEdfRefusal& refusal);

// A header text field as UTF-8: kept when it already is valid UTF-8, else taken as Latin-1;
// control bytes become spaces; trailing spaces go.
std::string EdfText(const char* field, size_t n);

}  // namespace somatrix
