#pragma once
// Whether an EDF+ file is one of Somatrix's own recordings, the only files whose digital
// minimum means "no data" (a pause, a lost connection, the padding of the last record). In any
// other program's file that value is a real sample, saturated at the bottom of the range.
// Framework-free.
#include <string>
#include <utility>
#include <vector>

namespace somatrix {

// Ours: every ordinary signal spans the recorder's digital range (-32768 to 32767), and the
// header's equipment subfield is what the recorder writes (the sensor's tag, "ECG" or
// "ECG_<device>_<date>") or what review writes when it saves ("Somatrix"). Review's BDF+ saves
// with "no data" also span the 24-bit range (-8388608 to 8388607).
bool IsOwnRecording(const std::string& equipment,
                    const std::vector<std::pair<int, int>>& digitalRanges);

// In one of our recordings, the samples after the "数据结束" annotation (the last second's
// completion) hold no data: they become a gap in every signal, and the annotation goes.
struct CSourceSignal;
struct CAnnotation;
void ApplyDataEnd(std::vector<CSourceSignal>& signals, std::vector<CAnnotation>& annotations);

}  // namespace somatrix
