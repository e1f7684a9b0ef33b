#include "analysis/ecg_lead_names.h"

#include <array>
#include <cctype>
#include <string_view>

namespace somatrix {

namespace {

constexpr std::array<std::string_view, 17> kLeads = {"i",   "ii",   "iii",   "avr",   "avl",  "avf",
                                                     "v1",  "v2",   "v3",    "v4",    "v5",   "v6",
                                                     "mli", "mlii", "mliii", "mlavf", "mlavl"};

// Lower case without spaces, dashes or underscores: "Lead II", "lead-ii" and "LEADII" agree.
std::string Squeezed(const std::string& label) {
    std::string out;
    for (const char c : label) {
        if (c != ' ' && c != '-' && c != '_') {
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return out;
}

bool IsLead(std::string_view name) {
    for (const std::string_view lead : kLeads) {
        if (name == lead) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool IsEcgLeadLabel(const std::string& label) {
    const std::string name = Squeezed(label);
    if (IsLead(name)) {
        return true;
    }
    // "Lead II", "Lead V5", "Lead 1": whatever follows the word.
    return name.compare(0, 4, "lead") == 0;
}

}  // namespace somatrix
