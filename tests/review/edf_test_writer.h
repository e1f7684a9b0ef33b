#pragma once
// A small EDF/EDF+/BDF/BDF+ writer for tests, independent of the program's recorder and of
// EDFlib: it lays the header and the records out byte by byte as the formats describe them, so
// that tests can make the files other programs write (and the odd ones they allow).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace somatrix::test {

struct CTestSignal {
    std::string m_strLabel;
    std::string m_strUnit;  // raw header bytes: "\xB5V" is a Latin-1 microvolt
    double m_fPhysMin = -3276.8;
    double m_fPhysMax = 3276.7;
    long m_nDigMin = -32768;
    long m_nDigMax = 32767;
    long m_nSamplesPerRecord = 1;
    std::string m_strTransducer;
    std::string m_strPrefilter;
};

struct CTestEdf {
    bool m_bBdf = false;
    std::string m_strReserved;  // "EDF+C", "EDF+D", "BDF+C", "24BIT", "" ...
    std::string m_strPatient = "X X X X";
    std::string m_strRecording = "Startdate X X X X";
    std::string m_strDate = "02.05.21";
    std::string m_strTime = "10.20.30";
    std::string m_strRecordsField;  // written as given when set, else the record count
    std::string m_strDuration = "1";
    std::vector<CTestSignal> m_signals;
    // An "EDF Annotations" (or "BDF Annotations") signal written last with this many bytes a
    // record (0: none).
    long m_nAnnotationBytes = 0;
    // Per record: every ordinary signal's digital samples, and the annotation area's text
    // (padded with zeros).
    std::vector<std::vector<std::vector<long>>> m_records;
    std::vector<std::string> m_annotations;

    // "+<onset>\x14\x14" then `notes`: a record's time-keeping list and what follows it.
    static std::string Tal(const std::string& onset, const std::string& notes = {}) {
        return "+" + onset + "\x14\x14" + std::string(1, '\0') + notes;
    }

    std::string Bytes() const {
        const size_t ns = m_signals.size() + (m_nAnnotationBytes > 0 ? 1 : 0);
        const int width = m_bBdf ? 3 : 2;
        std::string out;
        const auto field = [&](const std::string& text, size_t n) {
            std::string f = text.substr(0, n);
            f.resize(n, ' ');
            out += f;
        };
        if (m_bBdf) {
            out += '\xFF';
            field("BIOSEMI", 7);
        } else {
            field("0", 8);
        }
        field(m_strPatient, 80);
        field(m_strRecording, 80);
        field(m_strDate, 8);
        field(m_strTime, 8);
        field(std::to_string(256 * (ns + 1)), 8);
        field(m_strReserved, 44);
        field(m_strRecordsField.empty() ? std::to_string(m_records.size()) : m_strRecordsField, 8);
        field(m_strDuration, 8);
        field(std::to_string(ns), 4);
        std::vector<CTestSignal> all = m_signals;
        if (m_nAnnotationBytes > 0) {
            CTestSignal a;
            a.m_strLabel = m_bBdf ? "BDF Annotations" : "EDF Annotations";
            a.m_fPhysMin = -1;
            a.m_fPhysMax = 1;
            a.m_nDigMin = m_bBdf ? -8388608 : -32768;
            a.m_nDigMax = m_bBdf ? 8388607 : 32767;
            a.m_nSamplesPerRecord = m_nAnnotationBytes / width;
            all.push_back(a);
        }
        // The most digits that fit the 8-byte field.
        const auto number = [](double v) {
            char text[32];
            for (int digits = 8; digits > 1; --digits) {
                if (std::snprintf(text, sizeof text, "%.*g", digits, v) <= 8) {
                    break;
                }
            }
            return std::string(text);
        };
        for (const auto& s : all)
            field(s.m_strLabel, 16);
        for (const auto& s : all)
            field(s.m_strTransducer, 80);
        for (const auto& s : all)
            field(s.m_strUnit, 8);
        for (const auto& s : all)
            field(number(s.m_fPhysMin), 8);
        for (const auto& s : all)
            field(number(s.m_fPhysMax), 8);
        for (const auto& s : all)
            field(std::to_string(s.m_nDigMin), 8);
        for (const auto& s : all)
            field(std::to_string(s.m_nDigMax), 8);
        for (const auto& s : all)
            field(s.m_strPrefilter, 80);
        for (const auto& s : all)
            field(std::to_string(s.m_nSamplesPerRecord), 8);
        for (size_t k = 0; k < all.size(); ++k)
            field("", 32);
        for (size_t r = 0; r < m_records.size(); ++r) {
            for (size_t k = 0; k < m_signals.size(); ++k) {
                for (long v : m_records[r][k]) {
                    for (int b = 0; b < width; ++b) {
                        out += static_cast<char>((static_cast<unsigned long>(v) >> (8 * b)) & 0xFF);
                    }
                }
            }
            if (m_nAnnotationBytes > 0) {
                std::string area = r < m_annotations.size() ? m_annotations[r] : std::string();
                area.resize(static_cast<size_t>(m_nAnnotationBytes / width * width), '\0');
                out += area;
            }
        }
        return out;
    }

    void Save(const std::string& path, size_t cutBytes = 0) const {
        const std::string bytes = Bytes();
        std::ofstream(path, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size() - cutBytes));
    }
};

}  // namespace somatrix::test
