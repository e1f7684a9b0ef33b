#include "heart_sound_synth.h"

#include <cmath>
#include <numbers>

namespace somatrix {

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
}  // namespace

CHeartSoundSynth::CHeartSoundSynth(uint64_t sampleNs) : m_nSampleNs(sampleNs) {
    // S1: 45 Hz with its octave at half, swelling within 20 ms; S2: 70 Hz with its octave at
    // 0.4, swelling within 15 ms, at 0.7 of S1's height. Both are scaled to about -1 .. 1.
    const double dt = static_cast<double>(sampleNs) / 1e9;
    auto shape = [dt](double rise, double hz, double harmonic, double gain) {
        CToneShape s;
        s.m_fRise = rise;
        s.m_fOmega = kTwoPi * hz;
        s.m_fHarmonic = harmonic;
        s.m_fGain = gain;
        s.m_fStepDecay = std::exp(-dt / rise);
        s.m_fStepCos = std::cos(s.m_fOmega * dt);
        s.m_fStepSin = std::sin(s.m_fOmega * dt);
        return s;
    };
    m_first = shape(0.020, 45, 0.5, 1.0 / 1.5);
    m_second = shape(0.015, 70, 0.4, 0.7 / 1.5);
}

double CHeartSoundSynth::At(CPhysiology& subject, uint64_t tNs) {
    subject.SetTime(static_cast<double>(tNs) / 1e9);
    // The subject's own time, which SetTime keeps from going back, decides whether a sample
    // follows the previous one.
    const double t = subject.Time();
    tNs = static_cast<uint64_t>(t * 1e9 + 0.5);
    const auto beat = static_cast<int64_t>(subject.BeatIndex());
    const double start = subject.BeatStart();
    const double prevStart = start - subject.PreviousRr();
    CBeatVoice& current = VoiceFor(subject, beat, start, subject.RrInterval());
    const double now = Sounds(current, t - start, tNs);
    CBeatVoice& previous = VoiceFor(subject, beat - 1, prevStart, subject.PreviousRr());
    return now + Sounds(previous, t - prevStart, tNs);
}

CHeartSoundSynth::CBeatVoice& CHeartSoundSynth::VoiceFor(const CPhysiology& subject, int64_t beat,
                                                         double start, double rr) {
    CBeatVoice& voice = m_voices[static_cast<size_t>(beat & 1)];
    if (voice.m_nBeat != beat || voice.m_nVersion != subject.ConditionsVersion()) {
        voice = CBeatVoice{};
        voice.m_nBeat = beat;
        voice.m_nVersion = subject.ConditionsVersion();
        voice.m_first.m_fOnset = subject.FirstSoundSec(start);
        voice.m_second.m_fOnset = subject.SecondSoundSec(start, rr);
    }
    return voice;
}

double CHeartSoundSynth::Sounds(CBeatVoice& voice, double tau, uint64_t tNs) const {
    return Tone(m_first, voice.m_first, tau - voice.m_first.m_fOnset, tNs) +
           Tone(m_second, voice.m_second, tau - voice.m_second.m_fOnset, tNs);
}

double CHeartSoundSynth::Tone(const CToneShape& shape, CTone& tone, double x, uint64_t tNs) const {
    if (x <= 0) {
        tone.m_bOn = false;
        return 0;
    }
    if (tone.m_bOn && tNs == tone.m_nLastNs + m_nSampleNs) {
        const double s = tone.m_fSin * shape.m_fStepCos + tone.m_fCos * shape.m_fStepSin;
        tone.m_fCos = tone.m_fCos * shape.m_fStepCos - tone.m_fSin * shape.m_fStepSin;
        tone.m_fSin = s;
        tone.m_fDecay *= shape.m_fStepDecay;
    } else {
        // The first sample of the sound, or one after a gap: start the recurrence afresh.
        tone.m_fSin = std::sin(shape.m_fOmega * x);
        tone.m_fCos = std::cos(shape.m_fOmega * x);
        tone.m_fDecay = std::exp(1.0 - x / shape.m_fRise);
        tone.m_bOn = true;
    }
    tone.m_nLastNs = tNs;
    // sin 2a = 2 sin a cos a gives the octave from the same rotation.
    return shape.m_fGain * (x / shape.m_fRise) * tone.m_fDecay * tone.m_fSin *
           (1.0 + 2.0 * shape.m_fHarmonic * tone.m_fCos);
}

}  // namespace somatrix
