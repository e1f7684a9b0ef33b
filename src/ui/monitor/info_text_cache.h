#pragma once
// What laying out the information panel's texts costs, kept between layouts: the panel's fonts
// in each size a row may shrink to, their metrics, the width and the glyphs of each text and the
// size each row was fitted to. The values change with every sample, but take few distinct texts, and a row's
// fit depends only on its texts, their places and the panel's width. Each store is bounded: it
// starts afresh once it holds kMaxEntries texts.
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QString>
#include <map>

namespace somatrix {

class CInfoTextCache {
public:
    static constexpr int kMaxEntries = 4096;

    // A text shaped: its glyphs, positioned with their baseline m_fBaseline below the top.
    struct CShaped {
        QList<QGlyphRun> m_glyphs;
        qreal m_fBaseline = 0;
    };

    struct CFace {
        QFont m_font;
        int m_nAscent = 0;
        int m_nHeight = 0;
        QHash<QString, int> m_widths;
        QHash<QString, CShaped> m_shaped;
    };

    // The panel's small (header) or large (value) font at `pixels` high: the full size, or a
    // size a row shrank to, with its width scaled alike.
    CFace& Face(bool small, int pixels);
    // The advance of `text` in that face.
    int Width(CFace& face, const QString& text);
    // `text` shaped in that face, for drawing without shaping it again.
    const CShaped& Shaped(CFace& face, const QString& text);
    // The size a row of this key was fitted to, -1 when it was not yet.
    int FitOf(const QString& key) const { return m_fits.value(key, -1); }
    void RememberFit(const QString& key, int pixels);

    // Texts measured, texts shaped and rows fitted (not found in the stores) so far.
    int Measured() const { return m_nMeasured; }
    int ShapedCount() const { return m_nShaped; }
    int Fitted() const { return m_nFitted; }

private:
    std::map<int, CFace> m_faces;  // by (small, pixels)
    QHash<QString, int> m_fits;
    int m_nMeasured = 0;
    int m_nShaped = 0;
    int m_nFitted = 0;
};

}  // namespace somatrix
