/*
 * Builds simulated ECG or pulse samples together with the subject's true beat times, and writes
 * simulated ECG into an EDF+ file with gaps in it. SimulateBeatRecording samples one CPhysiology
 * at each i / rate seconds. RecordEcgWithGaps takes that result as its truth and feeds its
 * samples, one by one, to a CEdfRecorder whose clock it sets by hand.
 */
#include "beat_recording.h"

#include <cmath>

#include "protocol/frame.h"
#include "recording/edf_recorder.h"
#include "sensor_models.h"

namespace somatrix {

CSimBeatRecording SimulateBeatRecording(uint8_t sensorType, uint64_t seed,
                                        const CSimConditions& conditions, double seconds,
                                        double rate) {
    const bool bEcg = sensorType == type::kEcg;
    CSimBeatRecording rec;
    // A rate of 0 or below falls back to 250 samples per second for ECG and 100 for the pulse
    // types.
    rec.m_fRate = rate > 0 ? rate : (bEcg ? 250.0 : 100.0);
    CPhysiology phys(seed);
    phys.SetConditions(conditions);
    const auto count = static_cast<size_t>(seconds * rec.m_fRate);
    rec.m_samples.reserve(count);
    const double perGain =
        sensorType == type::kInfraredPulse ? kInfraredCountsPerGain : kPulseCountsPerGain;
    for (size_t i = 0; i < count; ++i) {
        phys.SetTime(static_cast<double>(i) / rec.m_fRate);
        const int v = bEcg ? EcgCounts(phys.EcgMillivolts())
                           : PulseCounts(phys.PulseWave(), perGain, kInitialGain);
        rec.m_samples.push_back(static_cast<uint16_t>(v));
    }
    // Beats are asked for up to one second past the end; the erase below drops any at or after
    // `seconds`.
    rec.m_beatsSec = phys.BeatTimes(seconds + 1.0);
    if (!bEcg) {
        for (double& t : rec.m_beatsSec) {
            // A pulse foot lies one transit time after its heartbeat.
            t += phys.PulseTransitSec(t);
        }
    }
    std::erase_if(rec.m_beatsSec, [&](double t) { return t >= seconds; });
    return rec;
}

namespace {

class CGapRecordingClock : public CRecordingClock {
public:
    int64_t SteadyNs() const override { return m_nNs; }
    int64_t WallNs() const override { return 1'700'000'000'000'000'000 + m_nNs; }
    int64_t m_nNs = 0;
};

}  // namespace

bool RecordEcgWithGaps(const std::string& path, uint64_t seed, const CSimConditions& conditions,
                       double seconds, const std::vector<std::pair<double, double>>& gaps,
                       CSimBeatRecording& truth, std::string& error) {
    truth = SimulateBeatRecording(type::kEcg, seed, conditions, seconds);
    CGapRecordingClock clock;
    // Sample i arrives at i / rate seconds, so it is the file's sample i.
    const auto at = [&](size_t i) {
        // At 250 samples per second, sample 500 maps to 2e9 ns, which is 2 s.
        return static_cast<int64_t>(static_cast<double>(i) * 1e9 / truth.m_fRate);
    };
    const auto index = [&](double t) {
        // Rounds to the nearest sample: 2.003 s at 250/s gives 500.75, which becomes 501.
        return static_cast<size_t>(std::llround(t * truth.m_fRate));
    };
    CEdfRecorder recorder(clock);
    if (!recorder.Open(path, {type::kEcg, "ECG", "", ""}, error)) {
        return false;
    }
    size_t next = 0;  // the next gap
    bool bInGap = false;
    for (size_t i = 0; i < truth.m_samples.size(); ++i) {
        // Gaps at even positions are pauses and gaps at odd positions are unplugged sensors.
        const bool bPause = next % 2 == 0;
        if (!bInGap && next < gaps.size() && i == index(gaps[next].first)) {
            bPause ? recorder.Pause() : recorder.BeginGap();
            bInGap = true;
        } else if (bInGap && i == index(gaps[next].second)) {
            // The clock steps back to the previous sample's time before the gap is closed.
            clock.m_nNs = at(i - 1);
            bPause ? recorder.Resume() : recorder.EndGap();
            bInGap = false;
            ++next;
        }
        clock.m_nNs = at(i);
        // During a pause, samples still reach the recorder; only an unplugged gap withholds them.
        if (!bInGap || bPause) {  // an unplugged sensor sends nothing; time passes all the same
            recorder.AddSample(truth.m_samples[i], -1, -1);
        }
        if (i % 50 == 0) {
            // Runs every 50 samples, which at 250 samples per second is every 0.2 s.
            recorder.Tick();
        }
    }
    std::string closeError;
    if (!recorder.Close(&closeError)) {
        error = closeError;
        return false;
    }
    return true;
}

}  // namespace somatrix
