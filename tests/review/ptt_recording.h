#pragma once
// A recording of an ECG and a fingertip pulse with a known pulse transit time per beat, written
// with the tests' own EDF+ writer as one of our recordings: 40 s, ECG at 250/s and pulse at
// 100/s, and two whole seconds without data in the middle.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "review/edf_test_writer.h"

namespace somatrix::test {

inline constexpr int kSeconds = 40;
inline constexpr double kGapFrom = 20.0, kGapTo = 22.0;  // whole records without data

struct CBeat {
    double m_fR;
    double m_fPttMs;
};

// A beat every 0.88 s from 0.6 s, none within half a second of the gap; transit times 170, 180,
// 190, 200 ms in turn. All fall on both signals' sample grids.
inline std::vector<CBeat> Truth() {
    std::vector<CBeat> beats;
    for (int i = 0; 0.6 + 0.88 * i < kSeconds - 1; ++i) {
        const double r = 0.6 + 0.88 * i;
        if (r > kGapFrom - 1.0 && r < kGapTo + 0.5) {
            continue;
        }
        beats.push_back({r, 170.0 + 10.0 * (i % 4)});
    }
    return beats;
}

// ECG: a 24 ms spike of 1.5 mV at each R. Pulse: from its foot a straight rise of 120 ms, then a
// fall over 500 ms, flat in between, so the tangent of the upstroke meets the trough's level at
// the foot itself. Digital -32768 is "no data" in our own recordings.
inline void WritePttRecording(const std::string& path, const std::vector<CBeat>& truth) {
    CTestEdf edf;
    edf.m_strReserved = "EDF+C";
    edf.m_strRecording = "Startdate 02-MAY-2021 X X Somatrix";
    CTestSignal ecg{"ECG", "mV", -5.0, 5.0, -32768, 32767, 250, "", ""};
    CTestSignal pulse{"Pulse", "", -100.0, 100.0, -32768, 32767, 100, "", ""};
    edf.m_signals = {ecg, pulse};
    edf.m_nAnnotationBytes = 60;
    const auto digital = [](double value, double low, double high) {
        return std::lround(-32768 + (value - low) / (high - low) * 65535);
    };
    for (int s = 0; s < kSeconds; ++s) {
        std::vector<long> e(250), p(100);
        for (int i = 0; i < 250; ++i) {
            const double t = s + i / 250.0;
            double v = 0;
            for (const CBeat& b : truth) {
                v = std::max(v, 1.5 * (1.0 - std::fabs(t - b.m_fR) / 0.012));
            }
            e[size_t(i)] = s >= kGapFrom && s < kGapTo ? -32768 : digital(v, -5, 5);
        }
        for (int i = 0; i < 100; ++i) {
            const double t = s + i / 100.0;
            double v = 0;
            for (const CBeat& b : truth) {
                const double since = t - (b.m_fR + b.m_fPttMs / 1000);
                if (since >= 0 && since < 0.12) {
                    v = 50 * since / 0.12;
                } else if (since >= 0.12 && since < 0.62) {
                    v = 50 * (1 - (since - 0.12) / 0.5);
                }
            }
            p[size_t(i)] = s >= kGapFrom && s < kGapTo ? -32768 : digital(v, -100, 100);
        }
        edf.m_records.push_back({e, p});
        edf.m_annotations.push_back(CTestEdf::Tal(std::to_string(s)));
    }
    edf.Save(path);
}

}  // namespace somatrix::test
