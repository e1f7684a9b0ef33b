#include "ui/monitor/info_scree_wnd.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <iterator>

namespace somatrix {

namespace {
constexpr char kAccessibleName[] = "测量数值";
constexpr char kFace[] = "宋体";
// Where "宋体" is not installed: its Windows name, then the CJK serif and sans faces of common
// Linux installations (a serif face is closest to 宋体).
constexpr const char* kFallbackFaces[] = {
    "SimSun",         "NSimSun",           "Noto Serif CJK SC",  "Noto Sans CJK SC",
    "AR PL UMing CN", "WenQuanYi Zen Hei", "Droid Sans Fallback"};

const QColor kNavy(0, 0, 128);
const QColor kGreen(0, 255, 0);
const QColor kLightYellow(255, 255, 128);

// The smallest size a row shrinks to; below it the texts would no longer be read.
constexpr int kMinTextPixels = 8;
// Space kept between two texts of a row and from the panel's edges.
constexpr int kTextGap = 4;
// How far a text's ink may reach past its advance and line height (the overhang of a bold
// face): a repaint of a text covers this much around it.
constexpr int kInkMargin = 2;

QRect Inked(const QRect& rc) {
    return rc.adjusted(-kInkMargin, -kInkMargin, kInkMargin, kInkMargin);
}

// Whether the texts of one row keep apart and stay inside a panel this wide.
bool RowFits(const std::vector<CPaintedText>& texts, int width) {
    for (size_t i = 0; i < texts.size(); ++i) {
        const QRect& a = texts[i].m_rc;
        if (a.left() < 0 || a.left() + a.width() > width) {
            return false;
        }
        for (size_t j = i + 1; j < texts.size(); ++j) {
            const QRect& b = texts[j].m_rc;
            if (a.left() < b.left() + b.width() + kTextGap &&
                b.left() < a.left() + a.width() + kTextGap) {
                return false;
            }
        }
    }
    return true;
}
}  // namespace

bool CPaintedText::SameAs(const CPaintedText& other) const {
    return m_rc == other.m_rc && m_nRow == other.m_nRow && m_bHeader == other.m_bHeader &&
           m_font.pixelSize() == other.m_font.pixelSize() && m_strText == other.m_strText;
}

QFont CInfoScreeWnd::PanelFont(int pixelHeight, int averageWidth) {
    QStringList families = {QString::fromUtf8(kFace)};
    const QStringList installed = QFontDatabase::families();
    for (const char* face : kFallbackFaces) {
        if (installed.contains(QString::fromLatin1(face))) {
            families.append(QString::fromLatin1(face));
        }
    }
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixelHeight);
    font.setWeight(static_cast<QFont::Weight>(800));
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    font.setStyleHint(QFont::TypeWriter);  // modern family
    // The character width is given as well, as the average of a face whose Latin characters
    // are half as wide as its ideographs: stretch the face so that half an ideograph is that
    // wide (fonts with many ideographs report a misleading average of their own).
    const int natural = QFontMetrics(font).horizontalAdvance(QChar(0x6C34)) / 2;  // 水
    if (natural > 0 && averageWidth > 0) {
        font.setStretch(std::clamp(averageWidth * 100 / natural, 50, 200));
    }
    return font;
}

CInfoScreeWnd::CInfoScreeWnd(QWidget* parent) : QWidget(parent), m_pacer(this) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QString::fromUtf8(kAccessibleName));
    m_panel.ShowHeartRate(true);
    m_pacer.SetCollector([this] {
        Relayout();
        return TakeChanged();
    });
    m_clock.start();
    m_rateTimer.setInterval(250);
    connect(&m_rateTimer, &QTimer::timeout, this, [this] { UpdateHeartRate(); });
}

CInfoScreeWnd::~CInfoScreeWnd() = default;

void CInfoScreeWnd::Changed() {
    m_bStale = true;
    m_pacer.Changed();
}

void CInfoScreeWnd::SetValues(int v1, int v2, int v3, int v4) {
    // Called with every sample: the same live values again change nothing.
    if (!m_panel.Result() && m_panel.Value(0) == v1 && m_panel.Value(1) == v2 &&
        m_panel.Value(2) == v3 && m_panel.Value(3) == v4) {
        return;
    }
    m_panel.SetValues(v1, v2, v3, v4);
    Changed();
}

void CInfoScreeWnd::SetResultValues(int v1, int v2, int v3, int v4) {
    m_panel.SetResultValues(v1, v2, v3, v4);
    Changed();
}

void CInfoScreeWnd::SetMaxMin(bool on, int max1, int min1, int max2, int min2) {
    const std::array<int, 5> extremes = {on ? 1 : 0, max1, min1, max2, min2};
    if (extremes == m_lastExtremes) {
        return;  // as often as SetValues, and mostly the same
    }
    m_lastExtremes = extremes;
    m_panel.SetMaxMin(on, max1, min1, max2, min2);
    Changed();
}

void CInfoScreeWnd::SetSensor(uint8_t type, const QString& name) {
    m_panel.SetSensor(type, name.toStdString());
    m_lastExtremes = {m_panel.MaxMin() ? 1 : 0, -1, -1, -1, -1};  // the extremes went with it
    m_beats.SetSensorType(type);
    if (m_beats.Active()) {
        m_rateTimer.start();
    } else {
        m_rateTimer.stop();
    }
    Changed();
}

void CInfoScreeWnd::SetMeasuring(bool measuring) {
    m_panel.SetMeasuring(measuring);
    Changed();
}

void CInfoScreeWnd::SetAmplitude(int amplitude) {
    if (amplitude == m_panel.Amplitude()) {
        return;
    }
    m_panel.SetAmplitude(amplitude);
    Changed();
}

std::vector<CPaintedText> CInfoScreeWnd::PlaceRow(const std::vector<const CInfoItem*>& items) {
    const bool small = items.front()->m_eFont == CInfoItem::kSmall;
    const int fullHeight = small ? 14 : 16;
    const int row = items.front()->m_nRow;
    auto place = [&](int pixels) {
        CInfoTextCache::CFace& face = m_cache.Face(small, pixels);
        std::vector<CPaintedText> placed;
        placed.reserve(items.size());
        for (const CInfoItem* item : items) {
            QString text = QString::fromStdString(item->m_strText);
            const int w = m_cache.Width(face, text);
            const int x = item->m_bRight ? item->m_nX - w : item->m_nX;
            placed.push_back({std::move(text), face.m_font, QRect(x, item->m_nY, w, face.m_nHeight),
                              item->m_eColour == CInfoItem::kHeader, face.m_nAscent, row, {}, 0});
        }
        return placed;
    };
    // The largest size that keeps the texts apart and inside the panel depends on the texts,
    // their places and the width only: found once for each.
    QString key = QString::number(width()) + (small ? u's' : u'l');
    for (const CInfoItem* item : items) {
        key += QString::number(item->m_nX) + (item->m_bRight ? u'r' : u'x') +
               QString::fromStdString(item->m_strText) + u'\x1f';
    }
    int pixels = m_cache.FitOf(key);
    if (pixels < 0) {
        for (pixels = fullHeight; pixels > kMinTextPixels; --pixels) {
            if (RowFits(place(pixels), width())) {
                break;
            }
        }
        m_cache.RememberFit(key, pixels);
    }
    std::vector<CPaintedText> placed = place(pixels);
    CInfoTextCache::CFace& face = m_cache.Face(small, pixels);
    for (CPaintedText& text : placed) {
        const CInfoTextCache::CShaped& shaped = m_cache.Shaped(face, text.m_strText);
        text.m_glyphs = shaped.m_glyphs;
        text.m_fGlyphBaseline = shaped.m_fBaseline;
    }
    return placed;
}

void CInfoScreeWnd::Relayout() {
    const bool resized = m_laidOut != size();
    if (!m_bStale && !resized) {
        return;
    }
    m_bStale = false;
    std::vector<CInfoItem> items = m_panel.Layout(width(), height());
    if (!resized && items == m_items) {
        return;
    }
    // Row by row (the header is row -1): a row whose items are as before keeps its texts.
    std::vector<CPaintedText> texts;
    texts.reserve(items.size());
    for (int row = -1; row < static_cast<int>(CInfoPanel::kRowOffsets.size()); ++row) {
        std::vector<const CInfoItem*> now;
        for (const CInfoItem& item : items) {
            if (item.m_nRow == row) {
                now.push_back(&item);
            }
        }
        std::vector<const CInfoItem*> before;
        for (const CInfoItem& item : m_items) {
            if (item.m_nRow == row) {
                before.push_back(&item);
            }
        }
        const bool same = !resized && std::equal(now.begin(), now.end(), before.begin(),
                                                 before.end(), [](auto* a, auto* b) {
                                                     return *a == *b;
                                                 });
        if (same) {
            std::copy_if(m_texts.begin(), m_texts.end(), std::back_inserter(texts),
                         [row](const CPaintedText& t) { return t.m_nRow == row; });
        } else if (!now.empty()) {
            const std::vector<CPaintedText> placed = PlaceRow(now);
            texts.insert(texts.end(), placed.begin(), placed.end());
        }
    }
    // What is repainted: the texts that went and those that came, each with its ink.
    if (resized) {
        m_changed += rect();
    } else {
        auto add = [this](const std::vector<CPaintedText>& from,
                          const std::vector<CPaintedText>& absentFrom) {
            for (const CPaintedText& t : from) {
                if (std::none_of(absentFrom.begin(), absentFrom.end(),
                                 [&t](const CPaintedText& u) { return u.SameAs(t); })) {
                    m_changed += Inked(t.m_rc);
                }
            }
        };
        add(m_texts, texts);
        add(texts, m_texts);
    }
    m_items = std::move(items);
    m_texts = std::move(texts);
    m_laidOut = size();
    const QString description = QString::fromStdString(m_panel.Description());
    if (description != accessibleDescription()) {
        setAccessibleDescription(description);
    }
}

QRegion CInfoScreeWnd::TakeChanged() {
    QRegion changed;
    changed.swap(m_changed);
    return changed & rect();
}

const std::vector<CPaintedText>& CInfoScreeWnd::PaintedTexts() {
    Relayout();
    return m_texts;
}

void CInfoScreeWnd::AddBeatSample(int value) {
    if (m_beats.AddSample(value, static_cast<double>(m_clock.elapsed()) / 1000.0)) {
        UpdateHeartRate();
    }
}

void CInfoScreeWnd::UpdateHeartRate() {
    const int bpm = m_beats.Bpm(static_cast<double>(m_clock.elapsed()) / 1000.0);
    if (bpm != m_panel.HeartRate()) {
        m_panel.SetHeartRate(bpm);
        Changed();
    }
}

void CInfoScreeWnd::paintEvent(QPaintEvent* event) {
    m_pacer.Painted();
    Relayout();
    const QRegion& region = event->region();
    QPainter painter(this);
    for (const QRect& r : region) {
        painter.fillRect(r, kNavy);
    }
    for (const CPaintedText& text : m_texts) {
        if (region.intersects(Inked(text.m_rc))) {
            // The glyphs as drawText would place them: the baseline at the font's ascent.
            painter.setPen(text.m_bHeader ? kGreen : kLightYellow);
            const QPointF origin(text.m_rc.left(),
                                 text.m_rc.top() + text.m_nAscent - text.m_fGlyphBaseline);
            for (const QGlyphRun& run : text.m_glyphs) {
                painter.drawGlyphRun(origin, run);
            }
        }
    }
    // A change found by this paint's layout outside its region waits for the next frame.
    const QRegion rest = TakeChanged() - region;
    for (const QRect& r : rest) {
        m_pacer.Invalidate(r);
    }
}

}  // namespace somatrix
