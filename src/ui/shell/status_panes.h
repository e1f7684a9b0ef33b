#pragma once
// The frame's status bar (id 0xE801): the message pane ("就绪" when nothing else is shown), panes
// 101 "显示信息1" and 102 "显示信息2" of 500 pixels (narrower on a narrow frame, so that the
// message pane keeps its room), and the caps-lock, num-lock and scroll-lock indicators, which
// are shown greyed while their lock is off. Pane 101 tells of files: what a running log writes
// and where, and each file saved or exported, its path shortened in the middle when the pane
// is too narrow (the whole text is its tool tip and accessible description). On a narrow frame
// pane 102 (the link's counters) keeps its whole text before other text panes added beside it
// (a saved recording's path) get theirs.
#include <QLabel>
#include <QStatusBar>

class QTimer;

namespace somatrix {

// The states of the three locks, read from the system.
struct CLockKeys {
    bool m_bCaps = false;
    bool m_bNum = false;
    bool m_bScroll = false;
};
CLockKeys ReadLockKeys();

class CStatusPanes : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int kStatusBarId = 0xE801;
    static constexpr int kPaneWidth = 500;

    explicit CStatusPanes(QWidget* parent = nullptr);

    // Pane 101 or 102; the caps, num or scroll indicator by its text.
    QLabel* Pane(int id) const;
    QLabel* CapsIndicator() const { return m_pCaps; }
    QLabel* NumIndicator() const { return m_pNum; }
    QLabel* ScrollIndicator() const { return m_pScroll; }
    void ShowLocks(const CLockKeys& locks);

    // What is being written now (a running log); empty when nothing is.
    void SetFileState(const QString& text);
    // A file just written. It stays until the next; while a file state is set, that returns
    // after kNoteMs.
    void ShowFileNote(const QString& text);
    // The text pane 101 shows, whole.
    QString FileText() const;
    static constexpr int kNoteMs = 10000;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void FitPanes();
    void ShowFileText();

    QLabel* m_pPane1 = nullptr;
    QLabel* m_pPane2 = nullptr;
    QLabel* m_pCaps = nullptr;
    QLabel* m_pNum = nullptr;
    QLabel* m_pScroll = nullptr;
    QTimer* m_pLockTimer = nullptr;
    QTimer* m_pNoteTimer = nullptr;
    QString m_strFileState;
    QString m_strFileNote;
};

}  // namespace somatrix
