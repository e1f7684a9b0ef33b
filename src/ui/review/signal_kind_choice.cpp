/*
 * Remembers per file and per signal what kind the user declared, in QSettings keys built by KeyOf.
 * AddSignalKindItems adds three exclusive, checkable actions for the selected signal. Each action
 * declares the kind on the source, then writes or removes the setting and calls back.
 * RecallSignalKinds reads the same keys after a load and declares ecg or pulse where one is
 * stored.
 */
#include "ui/review/signal_kind_choice.h"

#include <QActionGroup>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

#include "ui/review/edf_texts.h"

namespace somatrix {

namespace {

// One group a file, named by a hash of its full path (a path is no valid settings key); a
// signal is keyed by its number and its label, so that another file at the same path forgets.
QString KeyOf(const QString& path, size_t k, const std::string& label) {
    // The absolute path makes relative and absolute openings of one file share a group.
    const QByteArray file = QFileInfo(path).absoluteFilePath().toUtf8();
    const QByteArray hash = QCryptographicHash::hash(file, QCryptographicHash::Sha1).toHex();
    const QByteArray signal =
        QByteArray::number(static_cast<qulonglong>(k)) + ' ' + QByteArray::fromStdString(label);
    // The signal part is the first 16 hex digits of the SHA-1 of "number label"; for example,
    // signal 2 labelled "EXG1" hashes "2 EXG1".
    return QStringLiteral("SignalKinds/%1/%2")
        .arg(QString::fromLatin1(hash),
             QString::fromLatin1(
                 QCryptographicHash::hash(signal, QCryptographicHash::Sha1).toHex().left(16)));
}

}  // namespace

void AddSignalKindItems(QMenu* menu, CReviewSource& source, const QString& path,
                        std::function<void()> changed) {
    if (source.Empty()) {
        return;
    }
    // The signal is fixed when the menu is built.
    const size_t k = source.SelectedSignal();
    // Parented to the menu, so it goes with it. Its actions check one another out, so only one
    // choice shows as ticked.
    auto* group = new QActionGroup(menu);
    const auto add = [&](ESignalKind kind, const QString& text) {
        QAction* action = menu->addAction(text);
        action->setCheckable(true);
        action->setChecked(source.DeclaredKind(k) == kind);
        group->addAction(action);
        // The source is captured by reference, so it must outlive the menu's actions.
        QObject::connect(action, &QAction::triggered, menu, [&source, path, k, kind, changed] {
            // Drops the choice if another signal was selected, or the signal is gone, since the
            // menu was built.
            if (source.SelectedSignal() != k || k >= source.SignalCount()) {
                return;
            }
            source.DeclareKind(k, kind);
            QSettings settings;
            const QString key = KeyOf(path, k, source.SignalLabel(k));
            // Choosing "by label" removes the key, so a later recall leaves the kind that the
            // label gives.
            if (kind == ESignalKind::kByLabel) {
                settings.remove(key);
            } else {
                settings.setValue(key, kind == ESignalKind::kEcg ? QStringLiteral("ecg")
                                                                 : QStringLiteral("pulse"));
            }
            changed();
        });
    };
    add(ESignalKind::kByLabel, review::KindByLabel());
    add(ESignalKind::kEcg, review::KindEcg());
    add(ESignalKind::kPulse, review::KindPulse());
}

void RecallSignalKinds(const QString& path, CReviewSource& source) {
    QSettings settings;
    for (size_t k = 0; k < source.SignalCount(); ++k) {
        const QString kind = settings.value(KeyOf(path, k, source.SignalLabel(k))).toString();
        // Any other stored value, or none, leaves the signal's kind untouched.
        if (kind == QLatin1String("ecg")) {
            source.DeclareKind(k, ESignalKind::kEcg);
        } else if (kind == QLatin1String("pulse")) {
            source.DeclareKind(k, ESignalKind::kPulse);
        }
    }
}

}  // namespace somatrix
