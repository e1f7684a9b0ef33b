/*
 * Turns each received data frame into readings by its sensor type code, sends them to the display
 * sink and the parsed log, and optionally tracks their extremes. A non-EMG frame yields up to
 * three values, with -1 for a channel the frame lacks. An EMG frame carries 24 samples, each
 * passed on alone. When the max/min switch is on, the values feed CExtremes. Heart-sound frames
 * feed a fixed-size window whose spread becomes the amplitude; the other types feed running
 * per-channel extremes.
 */
#include "protocol/sample_decoder.h"

#include <cstdlib>

#include "discovery/data_log.h"
#include "protocol/frame.h"
#include "protocol/monitor_sink.h"

namespace somatrix {

namespace {

// Big-endian pair: bytes 0x01, 0x2C give 1*256 + 44 = 300.
int Word(const uint8_t* f, size_t hi) { return f[hi] * 256 + f[hi + 1]; }

constexpr int kEmgSamplesPerFrame = 24;
constexpr int kEmgMaximum = 2048;
constexpr size_t kHeartSoundSamplesPerFrame = 50;

// Widens [min, max] to take in `v`; a minimum below zero means none yet. True when it changed.
bool Extend(int v, int& max, int& min) {
    bool changed = false;
    if (v > max) {
        max = v;
        changed = true;
    }
    // With min still -1 and max -1, a first value of 5 sets both to 5 and reports a change.
    if (min < 0 || v < min) {
        min = v;
        changed = true;
    }
    return changed;
}

}  // namespace

bool CExtremes::Track(int a, int b) {
    bool changed = false;
    if (a >= 0) {
        changed |= Extend(a, m_nMax1, m_nMin1);
    }
    if (b >= 0) {
        changed |= Extend(b, m_nMax2, m_nMin2);
    }
    return changed;
}

bool CExtremes::TrackWindow(int s) {
    if (m_nWindowCount >= kWindowSamples) {
        return true;
    }
    ++m_nWindowCount;
    if (s >= 0) {
        Extend(s, m_nWindowMax, m_nWindowMin);
    }
    return false;
}

void CExtremes::ResetWindow() {
    m_nWindowMax = 0;
    // Starting at the ends of the byte range lets the window's first sample narrow both bounds.
    m_nWindowMin = 255;
    m_nWindowCount = 0;
}

CBpResult DecodeBpResult(const uint8_t* f) {
    // The first value is 15 bits: the low seven of f[5] and all of f[6]. The last field is f[5]'s
    // top bit kept as 0 or 0x80. For example, f[5]=0x81 and f[6]=0x10 give 272 with flag 0x80.
    return {(f[5] & 0x7F) * 256 + f[6], Word(f, 7), f[9], f[5] & 0x80};
}

void CSampleDecoder::DecodeDataFrame(const uint8_t* f, size_t n) {
    const uint8_t t = f[kPosType];
    if (t == type::kEmg) {
        DecodeEmg(f);
        return;
    }
    // Track skips negative values, so channels a type does not fill stay out of the extremes.
    int r1 = -1, r2 = -1, r3 = -1;
    switch (t) {
        case type::kBloodPressureV2:
        case type::kBloodPressure:
            if (n >= 7) {
                // A 12-bit value from f[5]'s low nibble and f[6]. r2 keeps bit 4 as 0 or 16, not 0
                // or 1.
                r1 = (f[5] & 0x0F) * 256 + f[6];
                r2 = f[5] & 0x10;
                m_log.WriteParsed(r1, r2, 0, 0, false);
            }
            break;
        case type::kGastro:
            if (n >= 9) {
                r1 = Word(f, 5);
                r2 = Word(f, 7);
                m_log.WriteParsed(r1, r2, 0, 0, false);
            }
            break;
        case type::kSkinResistance:
            if (n >= 7) {
                r1 = Word(f, 5);
                m_log.WriteParsed(r1, 0, 0, 0, true);
            }
            break;
        case type::kBloodOxygen:
            if (n >= 8) {
                r1 = f[5];
                r2 = f[6];
                r3 = f[7];
                m_log.WriteParsed(r1, r2, r3, 0, false);
            }
            break;
        case type::kHeartRate:
        case type::kBodyTemperature:
        case type::kPulse:
        case type::kInfraredPulse:
        case type::kRespiration:
        case type::kEcg:
            if (n >= 7) {
                r1 = Word(f, 5);
                m_log.WriteParsed(r1, 0, 0, 0, false);
            }
            break;
        case type::kHeartSound:
            // A frame too short for all 50 payload bytes is not decoded; the sink still gets -1
            // values for it.
            if (n >= kPosPayload + kHeartSoundSamplesPerFrame) {
                r1 = f[5];
                m_log.WriteParsed(r1, 0, 0, 0, false);
                int block[kHeartSoundSamplesPerFrame];
                for (size_t i = 0; i < kHeartSoundSamplesPerFrame; ++i) {
                    block[i] = f[kPosPayload + i];
                }
                m_sink.AddSampleBlock(block, kHeartSoundSamplesPerFrame);
            }
            break;
        default:  // skin temperature and the uncatalogued codes carry nothing we decode
            break;
    }
    m_sink.SetValues(r1, r2, r3, -1);
    m_sink.AddSample(r1, r2, r3);
    if (m_extremes.m_bMaxMin) {
        FeedExtremes(t, f, r1, r2);
    }
}

void CSampleDecoder::DecodeEmg(const uint8_t* f) {
    // The frame's length is not checked: the zero-filled frame buffer yields zeros past it.
    for (int k = 0; k < kEmgSamplesPerFrame; ++k) {
        const int s = Word(f, kPosPayload + 2 * static_cast<size_t>(k));
        // A word above 2048 is dropped entirely: not shown, not plotted and not logged.
        if (s <= kEmgMaximum) {
            m_sink.SetValues(s, -1, -1, -1);
            m_sink.AddSample(s, -1, -1);
            m_log.WriteParsed(s, 0, 0, 0, false);
        }
    }
}

void CSampleDecoder::FeedExtremes(uint8_t t, const uint8_t* f, int r1, int r2) {
    CExtremes& x = m_extremes;
    // A heart-sound frame does not feed the running extremes of r1 and r2. Only its window path
    // reports, showing the window's bounds beside the second channel's running pair, then starting
    // a fresh window.
    if (t != type::kHeartSound) {
        if (x.Track(r1, r2)) {
            m_sink.SetMaxMin(x.m_bMaxMin, x.m_nMax1, x.m_nMin1, x.m_nMax2, x.m_nMin2);
        }
        return;
    }
    for (size_t i = 0; i < kHeartSoundSamplesPerFrame; ++i) {
        if (x.TrackWindow(f[kPosPayload + i])) {
            m_sink.SetMaxMin(x.m_bMaxMin, x.m_nWindowMax, x.m_nWindowMin, x.m_nMax2, x.m_nMin2);
            m_sink.SetAmplitude(std::abs(x.m_nWindowMax - x.m_nWindowMin));
            x.ResetWindow();
        }
    }
}

void CSampleDecoder::ClearExtremes() {
    CExtremes& x = m_extremes;
    // -1 is the "none yet" mark that Extend expects.
    x.m_nMax1 = x.m_nMin1 = x.m_nMax2 = x.m_nMin2 = -1;
    x.ResetWindow();
    m_sink.SetMaxMin(x.m_bMaxMin, x.m_nMax1, x.m_nMin1, x.m_nMax2, x.m_nMin2);
    m_sink.SetAmplitude(0);
}

void CSampleDecoder::SetMaxMinSwitch(bool on) {
    CExtremes& x = m_extremes;
    x.m_bMaxMin = on;
    // Turning the switch on restarts the running extremes but leaves the window as it was. Turning
    // it off keeps the last values.
    if (on) {
        x.m_nMax1 = x.m_nMin1 = x.m_nMax2 = x.m_nMin2 = -1;
    }
    m_sink.SetMaxMin(x.m_bMaxMin, x.m_nMax1, x.m_nMin1, x.m_nMax2, x.m_nMin2);
}

}  // namespace somatrix
