#pragma once
// The data records of a file whose header ReadEdfHeader accepted, streamed a bounded piece at a
// time (a record of 20,000,000 samples is never held whole), and the EDF+ annotation lists
// inside them. Framework-free, bounds-checked; one thread.
#include <cstdint>
#include <string>
#include <vector>

#include "recording/annotation.h"
#include "review/edf_header.h"

namespace somatrix {

// What the stream hands over, in file order.
class CEdfRecordSink {
public:
    virtual ~CEdfRecordSink() = default;
    // Digital samples [first, first + n) of ordinary signal `signal` in record `record`.
    virtual void Samples(size_t signal, int64_t record, int64_t first, const int32_t* values,
                         size_t n) = 0;
    // One annotation signal's whole area in record `record`.
    virtual void AnnotationArea(int64_t record, const uint8_t* area, size_t n) = 0;
};

// Streams every whole record; false with `refusal` set on a read or memory failure.
bool StreamEdfRecords(const CEdfHeader& header, CEdfBytes& bytes, CEdfRecordSink& sink,
                      CEdfRefusal& refusal);

// When each record starts, in seconds from the header's start time: from every record's
// time-keeping list in EDF+D/BDF+D, from the first record's and the duration otherwise.
struct CEdfRecordTimes {
    double m_fFirst = 0;
    double m_fRecordSeconds = 0;
    std::vector<double> m_onsets;  // discontinuous files only
    double Onset(int64_t record) const;
};
bool ReadRecordTimes(const CEdfHeader& header, CEdfBytes& bytes, CEdfRecordTimes& times,
                     CEdfRefusal& refusal);

// The annotations of one area (time-stamped lists "+onset[\x15duration]\x14text\x14...\0"). The
// empty first text of a record's time-keeping list is no annotation. Onsets are from the
// header's start minus `origin`. Returns the onset of the area's first list, or NaN.
double ParseAnnotationArea(const uint8_t* area, size_t n, double origin,
                           std::vector<CAnnotation>& out);

}  // namespace somatrix
