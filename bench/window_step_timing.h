#pragma once
// Timing one step of a review window (a pan, a zoom, a paint) in wall time and in the CPU time
// of the window's thread, and printing a row of medians and maxima; shared by the review
// window benchmarks.
#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace somatrix::bench {

inline double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

inline double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

struct CTiming {
    double m_fWall = 0;
    double m_fCpu = 0;  // the window's thread only
};

inline CTiming Time(const std::function<void()>& step) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = ThreadCpuMs();
    step();
    return {MsSince(t0), ThreadCpuMs() - c0};
}

inline void Row(const char* what, const std::vector<CTiming>& timings) {
    std::vector<double> wall, cpu;
    for (const CTiming& t : timings) {
        wall.push_back(t.m_fWall);
        cpu.push_back(t.m_fCpu);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("  %-46s wall median %7.2f max %7.2f | cpu median %7.2f max %7.2f ms (%zu)\n", what,
                wall[wall.size() / 2], wall.back(), cpu[cpu.size() / 2], cpu.back(), wall.size());
}

// Everything a window shows, painted now (the whole of it, not only what changed).
inline void PaintAll(QWidget& window) {
    const QPixmap picture = window.grab();
    (void)picture;
}

// One wheel step at (x, y) of the widget.
inline void Wheel(QWidget* w, int x, int y, int delta) {
    const QPointF at(x, y);
    QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

inline void Mouse(QWidget* w, QEvent::Type type, int x, Qt::MouseButton button,
                  Qt::MouseButtons held) {
    const QPointF at(x, w->height() / 2);
    QMouseEvent event(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

}  // namespace somatrix::bench
