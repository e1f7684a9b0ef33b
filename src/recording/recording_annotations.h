#pragma once
// The annotations of a recording being written. Each one goes to the journal beside the file as
// it is made, so that a recording cut short is repaired from it (edf_repair.h); all of them go
// into the file once EDFlib has closed it (PlaceAnnotations). Owned by the one-sensor and the
// session recorder; one thread.
#include <string>
#include <vector>

#include "recording/annotation.h"
#include "recording/annotation_journal.h"

namespace somatrix {

class CRecordingAnnotations {
public:
    // Starts afresh with the journal beside `recordingPath`; false when it cannot be written.
    bool Open(const std::string& recordingPath);
    // Keeps an annotation; false when the journal did not take it (it is kept all the same).
    bool Add(double onset, const std::string& text);
    const std::vector<CAnnotation>& All() const { return m_annotations; }
    // The file (data records of `recordSeconds`) is closed: writes the annotations into it and
    // removes the journal. False with `error` when they could not be written; the journal then
    // stays for a later repair.
    bool PlaceInto(const std::string& path, double recordSeconds, std::string& error);
    // The recording ends without its annotations: the journal stays for a repair, or goes when
    // `removeJournal` (the file was never created).
    void Abandon(bool removeJournal) { m_journal.Close(removeJournal); }

private:
    CAnnotationJournal m_journal;
    std::vector<CAnnotation> m_annotations;
};

}  // namespace somatrix
