// The demo menu's exercise step: "运动" asks for a heart rate and the simulated subject's heart
// steps to it at the next beat, on every simulated sensor at once (the ECG, the pulse waves, the
// oximeter's pulse rate); "休息" brings back the subject's resting rate. So a lesson can show a
// rate change live, as --exercise T:BPM does from the command line.
#include <QInputDialog>
#include <QMenu>
#include <QStatusBar>

#include "ui/monitor/device_access.h"
#include "ui/shell/command_ids.h"
#include "ui/shell/link_texts.h"
#include "ui/shell/main_frame.h"

namespace somatrix {

namespace {
// The rates the simulated heart can beat at, as --exercise takes them.
constexpr int kLowestBpm = 30;
constexpr int kHighestBpm = 220;
}  // namespace

void CMainFrame::AddExerciseItems(QMenu* menu, CDemoDevices& demo) {
    menu->addSeparator();
    AddCommand(menu, ids::kExercise, QString::fromUtf8(texts::kExercise), [this, &demo] {
        QInputDialog dialog(this);
        dialog.setObjectName(QStringLiteral("exerciseRate"));
        dialog.setWindowTitle(QString::fromUtf8(texts::kExercise));
        dialog.setLabelText(QString::fromUtf8(texts::kExerciseRate));
        dialog.setInputMode(QInputDialog::IntInput);
        dialog.setIntRange(kLowestBpm, kHighestBpm);
        dialog.setIntValue(m_nExerciseBpm);
        if (dialog.exec() != QDialog::Accepted) {
            return;
        }
        m_nExerciseBpm = dialog.intValue();
        demo.StepHeartRate(m_nExerciseBpm);
        statusBar()->showMessage(QString::fromUtf8(texts::kExercising).arg(m_nExerciseBpm));
    });
    AddCommand(menu, ids::kRest, QString::fromUtf8(texts::kRest), [this, &demo] {
        demo.StepHeartRate(0);
        statusBar()->showMessage(QString::fromUtf8(texts::kResting));
    });
}

}  // namespace somatrix
