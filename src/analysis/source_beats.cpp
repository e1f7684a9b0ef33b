/*
 * Decides which beat detector, if any, suits a signal, and produces the selected signal's beat
 * times. They come either from stored "R" annotations or from detection run across the stretches
 * between gaps. SourceBeats ties these together: BeatSourceOf picks the kind; for an ECG,
 * BeatAnnotations is tried first with in-gap times dropped; otherwise DetectSourceBeats runs.
 * StoreBeatAnnotations writes beats back, so a later SourceBeats call finds them.
 */
#include "analysis/source_beats.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "analysis/data_gaps.h"
#include "analysis/ecg_lead_names.h"
#include "analysis/label_text.h"

namespace somatrix {

std::optional<EBeatSource> BeatSourceOf(const CReviewSource& source, size_t k) {
    // A declared kind overrides the label: any declared kind other than kByLabel and kEcg yields
    // Pulse.
    if (source.DeclaredKind(k) != ESignalKind::kByLabel) {
        return source.DeclaredKind(k) == ESignalKind::kEcg ? EBeatSource::Ecg : EBeatSource::Pulse;
    }
    // Every non-EDF source is taken as ECG whatever its label says.
    if (source.Format() != ESourceFormat::kEdf) {
        return EBeatSource::Ecg;
    }
    const std::string label = LowerLabel(source.SignalLabel(k));
    if (LabelStartsWith(label, "ecg") || LabelStartsWith(label, "ekg") ||
        label.find("心电") != std::string::npos || IsEcgLeadLabel(label)) {
        return EBeatSource::Ecg;
    }
    // A review file saved as EDF+ keeps its one signal's name "EEG": it is read as the review
    // file itself is.
    if (label == "eeg" && source.SignalCount() == 1) {
        return EBeatSource::Ecg;
    }
    // A label containing "rate" is never taken as a pulse waveform, so a label such as "pulse
    // rate" falls through to none.
    const bool bRate = label.find("rate") != std::string::npos;
    if (!bRate && (label.find("pulse") != std::string::npos || LabelStartsWith(label, "pleth") ||
                   LabelStartsWith(label, "ppg") || label.find("脉搏") != std::string::npos)) {
        return EBeatSource::Pulse;
    }
    return std::nullopt;
}

std::vector<double> DetectSourceBeats(const CReviewSource& source, EBeatSource kind,
                                      const CDetectProgress& progress) {
    std::vector<double> beats;
    const uint32_t count = source.SampleCount();
    // No samples or a zero rate returns empty before any detection is set up.
    if (count == 0 || source.SampleRate() == 0) {
        return beats;
    }
    const CFullSamples samples = source.FullSamples();
    std::function<bool(int64_t)> keepGoing;
    // Without a callback keepGoing stays empty. With one, each report passes samples done and the
    // total, and the callback's answer goes back to the detector.
    if (progress) {
        keepGoing = [&](int64_t done) { return progress(static_cast<uint32_t>(done), count); };
    }
    const std::vector<int64_t> found = DetectBeatsBetweenGaps(
        count, source.Gaps(), static_cast<double>(source.SampleRate()), kind,
        [&](int64_t i) { return samples.Physical(static_cast<size_t>(i)); }, keepGoing);
    beats.reserve(found.size());
    for (int64_t b : found) {
        beats.push_back(source.SampleSeconds(static_cast<uint32_t>(b)));
    }
    return beats;
}

std::vector<double> BeatAnnotations(const CReviewSource& source) {
    std::vector<double> beats;
    for (const CAnnotation& a : source.Annotations()) {
        if (a.m_strText == kBeatAnnotation) {
            beats.push_back(a.m_fOnset);
        }
    }
    // Annotations may be stored in any order; sorting gives the ascending order callers expect.
    std::sort(beats.begin(), beats.end());
    return beats;
}

std::vector<double> SourceBeats(const CReviewSource& source, bool* fromAnnotations) {
    if (fromAnnotations) {
        *fromAnnotations = false;
    }
    const std::optional<EBeatSource> kind = BeatSourceOf(source, source.SelectedSignal());
    if (!kind) {
        return {};
    }
    // Only an ECG uses stored annotations; a pulse signal is always detected afresh. If every
    // stored beat lies in a gap, detection runs as if none were stored.
    if (*kind == EBeatSource::Ecg) {
        std::vector<double> stored = BeatAnnotations(source);
        // A beat stored inside "no data" (by an older version, or by hand) cannot be one.
        const CTimeGaps gaps = GapTimes(source.Gaps(), static_cast<double>(source.SampleRate()));
        std::erase_if(stored, [&](double t) { return InGap(gaps, t); });
        if (!stored.empty()) {
            if (fromAnnotations) {
                *fromAnnotations = true;
            }
            return stored;
        }
    }
    return DetectSourceBeats(source, *kind);
}

void StoreBeatAnnotations(CReviewSource& source, const std::vector<double>& beatsSec) {
    // Walks backwards so that removing entry k does not shift the indices still to be visited.
    for (size_t k = source.Annotations().size(); k-- > 0;) {
        if (source.Annotations()[k].m_strText == kBeatAnnotation) {
            source.RemoveAnnotation(k);
        }
    }
    for (double t : beatsSec) {
        source.AddAnnotation({t, -1.0, kBeatAnnotation});
    }
}

}  // namespace somatrix
