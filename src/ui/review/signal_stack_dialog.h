#pragma once
// "选择信号…": which signals of a recording the review window stacks, and in what order (ticked
// items, dragged or moved up and down), remembered for the file (QSettings "SignalStacks", one
// entry a file) so that it opens the same way next time.
#include <QDialog>
#include <QString>
#include <vector>

#include "review/review_source.h"

class QListWidget;

namespace somatrix {

class CSignalStackDialog : public QDialog {
public:
    // Lists the source's signals, those of `stack` first and ticked, in its order.
    CSignalStackDialog(QWidget* parent, const CReviewSource& source,
                       const std::vector<size_t>& stack);
    // The ticked signals top to bottom (at most kMaxStackRows).
    std::vector<size_t> Stack() const;
    QListWidget* List() const { return m_pList; }

private:
    void Move(int step);

    QListWidget* m_pList;
};

// The stack remembered for `path`, checked against the source's signals; the default stack
// when none is remembered or none of it still fits.
std::vector<size_t> RecallSignalStack(const QString& path, const CReviewSource& source);
void RememberSignalStack(const QString& path, const CReviewSource& source,
                         const std::vector<size_t>& stack);

}  // namespace somatrix
