/*
 * Builds the panel's fonts and caches what measuring and shaping text with them costs. Face
 * creates a font on first use for each (small, pixels) pair, scales its width from the full size's
 * width-to-height ratio, and stores its ascent and height. Width and Shaped look the text up in
 * that face's hashes. On a miss they count it, compute the value with QFontMetrics or QTextLayout,
 * and insert it. RememberFit and FitOf keep row sizes by key. Any store that reaches kMaxEntries
 * is emptied whole before the next insert.
 */
#include "ui/monitor/info_text_cache.h"

#include <QFontMetrics>
#include <QTextLayout>

#include "ui/monitor/info_scree_wnd.h"

namespace somatrix {

namespace {
// The full sizes of the two fonts: pixel height and average character width.
constexpr int kSmallHeight = 14;
constexpr int kSmallWidth = 9;
constexpr int kLargeHeight = 16;
constexpr int kLargeWidth = 11;
}  // namespace

CInfoTextCache::CFace& CInfoTextCache::Face(bool small, int pixels) {
    // Small faces are offset by 1000, so a small 12 px face has key 1012 and a large one key 12;
    // keys stay distinct only while pixels is below 1000.
    const int key = (small ? 1000 : 0) + pixels;
    auto it = m_faces.find(key);
    if (it == m_faces.end()) {
        const int fullHeight = small ? kSmallHeight : kLargeHeight;
        const int fullWidth = small ? kSmallWidth : kLargeWidth;
        CFace face;
        // Integer division scales the width: a small face at 7 px gets 9*7/14 = 4, and a large one
        // at 8 px gets 11*8/16 = 5.
        face.m_font = CInfoScreeWnd::PanelFont(pixels, fullWidth * pixels / fullHeight);
        const QFontMetrics metrics(face.m_font);
        face.m_nAscent = metrics.ascent();
        face.m_nHeight = metrics.height();
        // std::map keeps references to its elements valid across later inserts, so the CFace&
        // handed out stays usable.
        it = m_faces.emplace(key, std::move(face)).first;
    }
    return it->second;
}

int CInfoTextCache::Width(CFace& face, const QString& text) {
    const auto it = face.m_widths.constFind(text);
    if (it != face.m_widths.constEnd()) {
        return it.value();
    }
    ++m_nMeasured;
    // The store is cleared as a whole rather than evicting single texts.
    if (face.m_widths.size() >= kMaxEntries) {
        face.m_widths.clear();
    }
    const int width = QFontMetrics(face.m_font).horizontalAdvance(text);
    face.m_widths.insert(text, width);
    return width;
}

const CInfoTextCache::CShaped& CInfoTextCache::Shaped(CFace& face, const QString& text) {
    const auto it = face.m_shaped.constFind(text);
    if (it != face.m_shaped.constEnd()) {
        return it.value();
    }
    ++m_nShaped;
    if (face.m_shaped.size() >= kMaxEntries) {
        face.m_shaped.clear();
    }
    QTextLayout layout(text, face.m_font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    CShaped shaped;
    shaped.m_glyphs = layout.glyphRuns();
    // When the layout yields no valid line, the baseline is 0.
    shaped.m_fBaseline = line.isValid() ? line.ascent() : 0;
    return face.m_shaped.insert(text, std::move(shaped)).value();
}

void CInfoTextCache::RememberFit(const QString& key, int pixels) {
    ++m_nFitted;
    if (m_fits.size() >= kMaxEntries) {
        m_fits.clear();
    }
    m_fits.insert(key, pixels);
}

}  // namespace somatrix
