#pragma once
// The board's class chart: one point per station, its first recording's mean heart rate across,
// its latest recording's down the page (rest against exercise when the class records in that
// order), with the class mean as a larger mark and the line where both are equal. A station's
// name is written beside its point where it does not cover another name. Painted with QPainter
// from the points it is handed; GUI thread.
#include <QString>
#include <QWidget>
#include <vector>

namespace somatrix {

struct CChartPoint {
    QString m_strStation;
    double m_fFirst = 0;   // beats per minute
    double m_fLatest = 0;  // beats per minute
    bool operator==(const CChartPoint&) const = default;
};

// An axis's range: the values' extent widened to whole tens with at least five beats per minute
// of margin. No values: 50..150. Each axis has its own, so that a class whose exercise rates lie
// far above its resting rates still spreads over the whole chart.
struct CChartRange {
    double m_fMin = 50;
    double m_fMax = 150;
};
CChartRange ChartRange(const std::vector<double>& values);

class CClassChart : public QWidget {
    Q_OBJECT
public:
    explicit CClassChart(QWidget* parent = nullptr);

    // Repaints only when the points changed.
    void SetPoints(std::vector<CChartPoint> points);
    const std::vector<CChartPoint>& Points() const { return m_points; }
    // The class mean of both axes; false when there are no points.
    bool Mean(double& first, double& latest) const;
    // Paints since creation (the board's pacing is checked by it).
    int PaintCount() const { return m_nPaints; }

    QSize sizeHint() const override { return {420, 320}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Describe();

    std::vector<CChartPoint> m_points;
    int m_nPaints = 0;
};

}  // namespace somatrix
