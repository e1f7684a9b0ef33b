/*
 * Keeps a recording's annotations in memory and journals each at once; Open comes first, and
 * PlaceInto either writes them all into the closed file and drops the journal, or keeps the
 * journal.
 */
#include "recording/recording_annotations.h"

#include "recording/edf_annotations.h"

namespace somatrix {

bool CRecordingAnnotations::Open(const std::string& recordingPath) {
    m_annotations.clear();
    return m_journal.Open(CAnnotationJournal::PathFor(recordingPath));
}

bool CRecordingAnnotations::Add(double onset, const std::string& text) {
    CAnnotation a{onset, -1.0, text};
    const bool bJournaled = m_journal.Append(a);
    // Kept even when the journal refused it, so the file still gets it.
    m_annotations.push_back(std::move(a));
    return bJournaled;
}

bool CRecordingAnnotations::PlaceInto(const std::string& path, double recordSeconds,
                                      std::string& error) {
    if (!PlaceAnnotations(path, m_annotations, error, recordSeconds)) {
        m_journal.Close(false);  // a later repair tries again
        return false;
    }
    m_journal.Close(true);
    return true;
}

}  // namespace somatrix
