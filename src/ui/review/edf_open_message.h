#pragma once
// The window's words for an EDF file refused, or read with something left out: built from the
// load's outcome, in Chinese.
#include <QString>

#include "review/source_load.h"

namespace somatrix {

// The whole refusal for a message box: the file, the reason, and what the user can do.
QString EdfRefusalMessage(const QString& fileName, const CSourceLoadOutcome& outcome);

// What our own reader left out or read differently ("；" between notes); empty when nothing.
QString EdfReadNotesText(const CSourceLoadOutcome& outcome);

}  // namespace somatrix
