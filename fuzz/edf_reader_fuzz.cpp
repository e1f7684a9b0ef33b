// Our own EDF/EDF+/BDF/BDF+ reader (the files EDFlib refuses): any bytes must be refused or read
// within bounds, never crash. Read from memory, so that no file is written per run.
#include <cstdint>
#include <string>
#include <vector>

#include "review/edf_header.h"
#include "review/edf_own_load.h"
#include "review/edf_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    somatrix::CEdfMemoryBytes bytes(data, size);
    somatrix::CReviewSource source;
    somatrix::CEdfHeader header;
    somatrix::CEdfRefusal refusal;
    // Gaps bounded tighter than in the program, so that a run stays well inside the fuzzer's
    // memory limit.
    if (somatrix::LoadEdfWithOwnReader(bytes, source, header, refusal, uint64_t{1} << 16)) {
        for (size_t k = 0; k < source.SignalCount(); ++k) {
            source.SelectSignal(k);
            if (source.SampleCount() > 0) {
                std::string text;
                source.FormatSampleTime(source.SampleCount() - 1, &text);
                (void)source.Physical(source.Samples()[source.SampleCount() - 1]);
                // Every sample at full precision: a 24-bit signal's low bits are all there.
                const somatrix::CFullSamples full = source.FullSamples();
                uint64_t sum = 0;
                for (uint32_t i = 0; i < source.SampleCount(); ++i) {
                    sum += full.Full(i);
                }
                (void)sum;
            }
        }
    } else {
        (void)refusal.Text();
    }
    // The same bytes as one annotation area.
    std::vector<somatrix::CAnnotation> annotations;
    somatrix::ParseAnnotationArea(data, size, 0.0, annotations);
    return 0;
}
