/*
 * Turns a refused EDF load into a three-line operator message (file, reason, advice) and lists
 * notes about a file that was read despite flaws. Reason picks both texts from the refusal kind
 * the reader recorded. With no kind it falls back on the EDFlib error code, giving a missing file
 * a text of its own.
 */
#include "ui/review/edf_open_message.h"

#include <QStringList>

#include "ui/review/edf_texts.h"
#include "ui/review/review_texts.h"

namespace somatrix {

namespace {

// EDFlib's code where our own reader never got to the header (no such file, no permission).
constexpr int kNoSuchFile = -2;

// Returns the reason and sets the advice through the out-parameter; every path sets both.
QString Reason(const CSourceLoadOutcome& outcome, QString& advice) {
    const CEdfRefusal& r = outcome.m_edfRefusal;
    switch (r.m_nKind) {
        case EEdfRefusal::kNotEdf:
            advice = review::EdfNotEdfAdvice();
            return review::EdfNotEdf();
        case EEdfRefusal::kHeaderCut:
            advice = review::EdfCopyAdvice();
            return review::EdfHeaderCut();
        case EEdfRefusal::kBadField: {
            advice = review::EdfBadFieldAdvice();
            const QString field = review::EdfFieldName(QString::fromStdString(r.m_strField));
            const QString value = QString::fromStdString(r.m_strValue);
            // A negative signal index marks a field of the file's header rather than of one
            // signal.
            if (r.m_nSignal < 0) {
                return review::EdfBadField().arg(field, value);
            }
            // Signals are numbered from 1 for the operator, so m_nSignal 2 shows as 3.
            return review::EdfBadSignalField()
                .arg(field, value)
                .arg(r.m_nSignal + 1)
                .arg(QString::fromStdString(r.m_strLabel));
        }
        case EEdfRefusal::kNoRecords:
            advice = review::EdfCopyAdvice();
            return review::EdfNoRecords();
        case EEdfRefusal::kTooLong:
            advice = review::EdfSplitAdvice();
            return review::EdfTooLong();
        case EEdfRefusal::kNoSignal:
            advice = review::EdfNoSignalAdvice();
            return review::EdfNoSignal();
        case EEdfRefusal::kReadError:
            advice = review::EdfReadErrorAdvice();
            return review::EdfReadError();
        case EEdfRefusal::kOutOfMemory:
            advice = review::EdfOutOfMemoryAdvice();
            return review::EdfOutOfMemory();
        case EEdfRefusal::kNone:
            break;
    }
    if (outcome.m_nEdfError == kNoSuchFile) {
        advice = review::EdfNoSuchFileAdvice();
        return review::EdfNoSuchFile();
    }
    advice = review::EdfOtherAdvice();
    // Any other code is shown through the generic reason text with its number.
    return review::EdfReason(outcome.m_nEdfError);
}

}  // namespace

QString EdfRefusalMessage(const QString& fileName, const CSourceLoadOutcome& outcome) {
    QString advice;
    const QString reason = Reason(outcome, advice);
    return review::EdfRefusedFile().arg(fileName) + QLatin1Char('\n') +
           review::EdfRefusedReason().arg(reason) + QLatin1Char('\n') +
           review::EdfRefusedAdvice().arg(advice);
}

QString EdfReadNotesText(const CSourceLoadOutcome& outcome) {
    // Notes come only from the program's own reader; other reads give an empty text.
    if (!outcome.m_bOwnReader) {
        return {};
    }
    const CEdfHeader& h = outcome.m_edfHeader;
    QStringList notes;
    // A short file gets the cut note; the missing-record count is added only when records are
    // missing.
    if (h.m_nCutBytes > 0 || h.m_nMissingRecords > 0) {
        notes << review::EdfCutShort().arg(h.m_nRecords).arg(h.m_nCutBytes);
        if (h.m_nMissingRecords > 0) {
            notes << review::EdfMissingRecords().arg(h.m_nMissingRecords);
        }
    }
    // A negative header count gets a note giving m_nRecords instead.
    if (h.m_nRecordsInHeader < 0) {
        notes << review::EdfUncounted().arg(h.m_nRecords);
    }
    if (h.m_bPlusWithoutAnnotations) {
        // Only the first five characters of the reserved field are shown; a shorter field is shown
        // whole.
        notes << review::EdfPlainRead().arg(QString::fromStdString(h.m_strReserved.substr(0, 5)));
    }
    // Notes are joined with a full-width semicolon; no notes give an empty text.
    return notes.join(QStringLiteral("；"));
}

}  // namespace somatrix
