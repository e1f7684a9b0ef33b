#pragma once
// Small text helpers for recognising a signal by its label ("ECG II", "Pleth", "PCG ...").
// Labels are ASCII in the files we meet; other bytes pass through unchanged.
#include <cctype>
#include <string>

namespace somatrix {

inline std::string LowerLabel(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

inline bool LabelStartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

}  // namespace somatrix
