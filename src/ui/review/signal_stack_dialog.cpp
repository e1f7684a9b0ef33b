/*
 * Lets the user pick which signals to stack and in what order. The constructor fills a checkable
 * list, reorderable by dragging, with the given stack first and the rest after it. Move shifts the
 * current item, and Stack reads back the ticked items top to bottom. RecallSignalStack and
 * RememberSignalStack keep that order under a per-file QSettings key, as entries StackEntry makes
 * from each number and label. StackFromEntries matches those entries back against the current
 * labels.
 */
#include "ui/review/signal_stack_dialog.h"

#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "review/stacked_rows.h"
#include "ui/review/review_texts.h"

namespace somatrix {

namespace {

// One key a file, named by a hash of its full path (a path is no valid settings key).
QString KeyOf(const QString& path) {
    // The absolute path keeps the key the same however the file was opened.
    const QByteArray file = QFileInfo(path).absoluteFilePath().toUtf8();
    return QStringLiteral("SignalStacks/") +
           QString::fromLatin1(QCryptographicHash::hash(file, QCryptographicHash::Sha1).toHex());
}

// Labels indexed by signal number, for StackFromEntries.
std::vector<std::string> LabelsOf(const CReviewSource& source) {
    std::vector<std::string> labels;
    for (size_t k = 0; k < source.SignalCount(); ++k) {
        labels.push_back(source.SignalLabel(k));
    }
    return labels;
}

}  // namespace

CSignalStackDialog::CSignalStackDialog(QWidget* parent, const CReviewSource& source,
                                       const std::vector<size_t>& stack)
    : QDialog(parent), m_pList(new QListWidget(this)) {
    setWindowTitle(review::ChooseSignalsTitle());
    m_pList->setAccessibleName(review::SignalListName());
    m_pList->setDragDropMode(QAbstractItemView::InternalMove);
    // The given stack first, then every other signal in index order; for example, stack {2, 0}
    // with four signals lists 2, 0, 1, 3.
    std::vector<size_t> order = stack;
    for (size_t k = 0; k < source.SignalCount(); ++k) {
        if (std::find(order.begin(), order.end(), k) == order.end()) {
            order.push_back(k);
        }
    }
    const std::vector<CSourceSignal>& sourceSignals = source.Signals();
    for (size_t k : order) {
        // Stack entries past the source's signal count are not listed.
        if (k >= source.SignalCount()) {
            continue;
        }
        QString text = QString::fromStdString(source.SignalLabel(k));
        // Unit and rate are added only when Signals() has an entry for k: "ECG  (mV, 256 Hz)", or
        // "ECG  (256 Hz)" with no unit.
        if (k < sourceSignals.size()) {
            const QString unit = QString::fromStdString(sourceSignals[k].m_strUnit);
            text += QStringLiteral("  (%1%2 Hz)")
                        .arg(unit.isEmpty() ? QString() : unit + QStringLiteral(", "))
                        .arg(sourceSignals[k].m_fRate);
        }
        auto* item = new QListWidgetItem(text, m_pList);
        // The signal number travels with the item, so Stack reads it back wherever the item was
        // moved.
        item->setData(Qt::UserRole, static_cast<qulonglong>(k));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Only signals of the given stack start ticked; the appended ones start unticked.
        const bool ticked = std::find(stack.begin(), stack.end(), k) != stack.end();
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    // Gives Move a current row from the start.
    m_pList->setCurrentRow(0);
    auto* up = new QPushButton(review::MoveUp(), this);
    auto* down = new QPushButton(review::MoveDown(), this);
    connect(up, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(down, &QPushButton::clicked, this, [this] { Move(1); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Nothing ticked is no choice: OK waits for one.
    connect(m_pList, &QListWidget::itemChanged, this,
            [this, buttons] { buttons->button(QDialogButtonBox::Ok)->setEnabled(!Stack().empty()); });
    auto* side = new QVBoxLayout;
    side->addWidget(up);
    side->addWidget(down);
    side->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_pList);
    middle->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    auto* hint = new QLabel(review::ChooseSignalsHint().arg(kMaxStackRows), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addLayout(middle);
    layout->addWidget(buttons);
}

void CSignalStackDialog::Move(int step) {
    const int row = m_pList->currentRow();
    const int to = row + step;
    // Does nothing without a current row, or when the step would go past either end.
    if (row < 0 || to < 0 || to >= m_pList->count()) {
        return;
    }
    // Taking and reinserting the item keeps its stored number and its tick.
    QListWidgetItem* item = m_pList->takeItem(row);
    m_pList->insertItem(to, item);
    m_pList->setCurrentRow(to);
}

std::vector<size_t> CSignalStackDialog::Stack() const {
    std::vector<size_t> stack;
    // Stops after kMaxStackRows ticked items, so ticked items further down are left out.
    for (int i = 0; i < m_pList->count() && stack.size() < kMaxStackRows; ++i) {
        const QListWidgetItem* item = m_pList->item(i);
        if (item->checkState() == Qt::Checked) {
            stack.push_back(static_cast<size_t>(item->data(Qt::UserRole).toULongLong()));
        }
    }
    return stack;
}

std::vector<size_t> RecallSignalStack(const QString& path, const CReviewSource& source) {
    std::vector<std::string> entries;
    // A missing key gives an empty list.
    for (const QString& entry : QSettings().value(KeyOf(path)).toStringList()) {
        entries.push_back(entry.toStdString());
    }
    std::vector<size_t> stack = StackFromEntries(entries, LabelsOf(source));
    // Falls back to the default when nothing was remembered or nothing of it matched the current
    // signals.
    return stack.empty() ? DefaultStack(source.SignalCount()) : stack;
}

void RememberSignalStack(const QString& path, const CReviewSource& source,
                         const std::vector<size_t>& stack) {
    QStringList entries;
    for (size_t k : stack) {
        // Indices past the source's signal count are not stored.
        if (k < source.SignalCount()) {
            entries << QString::fromStdString(StackEntry(k, source.SignalLabel(k)));
        }
    }
    QSettings().setValue(KeyOf(path), entries);
}

}  // namespace somatrix
