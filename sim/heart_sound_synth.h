#pragma once
// The subject's heart sound sampled at a steady rate, at a fraction of the cost of asking
// CPhysiology::HeartSound for every sample. Each sound is a tone that swells and decays; from
// one sample to the next its oscillation is a fixed rotation and its decay a fixed factor, so
// only the first sample of each sound (and any sample that does not follow its predecessor)
// needs sin, cos and exp. The onsets of a beat's two sounds are worked out once per beat. The
// values agree with HeartSound to rounding.
#include <array>
#include <cstdint>

#include "physiology.h"

namespace somatrix {

class CHeartSoundSynth {
public:
    explicit CHeartSoundSynth(uint64_t sampleNs);

    // Moves `subject` to `tNs` (nanoseconds; an earlier time leaves it where it is, as SetTime
    // does) and returns its heart sound there, as HeartSound would. Samples `sampleNs` apart
    // follow each other by recurrence.
    double At(CPhysiology& subject, uint64_t tNs);

private:
    // What stays fixed for one kind of sound (S1 or S2): its shape and the per-sample steps.
    struct CToneShape {
        double m_fRise = 0;      // seconds from onset to the peak of the swell
        double m_fOmega = 0;     // radians per second of the fundamental
        double m_fHarmonic = 0;  // weight of the octave above
        double m_fGain = 0;
        double m_fStepDecay = 0;  // exp(-sample / rise)
        double m_fStepCos = 0, m_fStepSin = 0;
    };
    // One sound of one beat, where the recurrence has got to.
    struct CTone {
        double m_fOnset = 0;  // seconds after the beat's R peak
        bool m_bOn = false;
        uint64_t m_nLastNs = 0;
        double m_fDecay = 0, m_fSin = 0, m_fCos = 0;
    };
    struct CBeatVoice {
        int64_t m_nBeat = -2;  // -1 is the beat before the first
        uint64_t m_nVersion = 0;
        CTone m_first, m_second;
    };

    double Sounds(CBeatVoice& voice, double tau, uint64_t tNs) const;
    double Tone(const CToneShape& shape, CTone& tone, double x, uint64_t tNs) const;
    CBeatVoice& VoiceFor(const CPhysiology& subject, int64_t beat, double start, double rr);

    uint64_t m_nSampleNs;
    CToneShape m_first, m_second;
    // Indexed by the beat's parity: the sounding beat and the one before it.
    std::array<CBeatVoice, 2> m_voices;
};

}  // namespace somatrix
