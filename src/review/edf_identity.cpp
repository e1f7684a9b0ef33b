#include "review/edf_identity.h"

#include <edflib.h>

#include <array>
#include <sstream>
#include <string_view>
#include <vector>

namespace somatrix {

namespace {

std::vector<std::string> Words(const std::string& field) {
    std::istringstream in(field);
    std::vector<std::string> words;
    for (std::string w; in >> w;) {
        words.push_back(w);
    }
    return words;
}

// Words [from, end) joined by spaces.
std::string Rest(const std::vector<std::string>& words, size_t from) {
    std::string out;
    for (size_t i = from; i < words.size(); ++i) {
        out += (out.empty() ? "" : " ") + words[i];
    }
    return out;
}

// A subfield as EDFlib takes it: ASCII (anything else becomes "_"); "X" is no value.
std::string Ascii(const std::string& word) {
    if (word == "X") {
        return {};
    }
    std::string out;
    for (const char c : word) {
        const auto u = static_cast<unsigned char>(c);
        out += (u >= 0x20 && u < 0x7F) ? c : '_';
    }
    return out;
}

// "02-MAY-1951" into year, month and day; false for anything else.
bool ParseDate(const std::string& text, int& year, int& month, int& day) {
    static constexpr std::array<std::string_view, 12> kMonths = {
        "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    if (text.size() != 11 || text[2] != '-' || text[6] != '-') {
        return false;
    }
    month = 0;
    for (size_t m = 0; m < kMonths.size(); ++m) {
        if (std::string_view(text).substr(3, 3) == kMonths[m]) {
            month = static_cast<int>(m) + 1;
        }
    }
    try {
        day = std::stoi(text.substr(0, 2));
        year = std::stoi(text.substr(7, 4));
    } catch (const std::exception&) {
        return false;
    }
    return month > 0 && day >= 1 && day <= 31 && year >= 1800 && year <= 3000;
}

}  // namespace

void SetEdfIdentity(int handle, const std::string& patient, const std::string& recording,
                    bool keepEquipment) {
    // Patient: code, sex, birth date, name, then anything else.
    const std::vector<std::string> p = Words(patient);
    if (p.size() >= 4) {
        edf_set_patientcode(handle, Ascii(p[0]).c_str());
        if (p[1] == "M" || p[1] == "F") {
            edf_set_gender(handle, p[1] == "M" ? 1 : 0);
        }
        int year = 0, month = 0, day = 0;
        if (ParseDate(p[2], year, month, day)) {
            edf_set_birthdate(handle, year, month, day);
        }
        edf_set_patientname(handle, Ascii(p[3]).c_str());
        edf_set_patient_additional(handle, Ascii(Rest(p, 4)).c_str());
    } else if (!p.empty()) {
        // A plain EDF patient field: kept whole as the name's additional text.
        edf_set_patient_additional(handle, Ascii(Rest(p, 0)).c_str());
    }
    // Recording: "Startdate", the date (EDFlib writes its own), admin code, technician,
    // equipment, then anything else.
    const std::vector<std::string> r = Words(recording);
    if (r.size() >= 5 && r[0] == "Startdate") {
        edf_set_admincode(handle, Ascii(r[2]).c_str());
        edf_set_technician(handle, Ascii(r[3]).c_str());
        if (keepEquipment) {
            edf_set_equipment(handle, Ascii(r[4]).c_str());
        }
        edf_set_recording_additional(handle, Ascii(Rest(r, 5)).c_str());
    } else if (!r.empty()) {
        edf_set_recording_additional(handle, Ascii(Rest(r, 0)).c_str());
    }
}

}  // namespace somatrix
