#pragma once
// What the user says a signal is (ECG, pulse wave, or as its label says), chosen in the wave
// window's menu and remembered for the file (QSettings "SignalKinds", one group a file), so that
// a signal labelled "EXG1" opens as an ECG next time too.
#include <QString>
#include <functional>

#include "review/review_source.h"

class QMenu;

namespace somatrix {

// Adds the three choices for the shown signal of `source` to `menu`; a choice declares the
// kind, remembers it for `path` and calls `changed`.
void AddSignalKindItems(QMenu* menu, CReviewSource& source, const QString& path,
                        std::function<void()> changed);

// Declares the kinds remembered for `path` on the just loaded `source`.
void RecallSignalKinds(const QString& path, CReviewSource& source);

}  // namespace somatrix
