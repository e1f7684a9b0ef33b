// The review window as the user meets it, on an ECG review file: the first view after Open with
// every overlay (beat ticks, heart-rate band, annotation ticks, statistics, rulers, overview),
// the time until the beats found off the window's thread are shown, and each wheel zoom and
// overview pan with every overlay shown, each step followed by a paint of the whole display.
// bench/review_window_compare.sh runs it beside numpy.fromfile of the same file.
//
//   review_window_bench --write PATH --days D   writes an ECG of D days (200 samples/s, a "TM"
//                                               marker a second, ~78 beats a minute)
//   review_window_bench --file PATH [--steps]   prints "load_ms L first_view_ms F beats_ms B
//                                               cpu_ms C samples N beats K"; --steps adds the
//                                               pan and zoom timings
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalSpy>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ui/review/beat_overlay.h"
#include "ui/review/portion_wnd.h"
#include "ui/review/wave_data_wnd.h"
#include "ui/review/wave_disp_wnd.h"
#include "ui/review/wave_info_bar.h"
#include "window_step_timing.h"

using namespace somatrix;

namespace {

using namespace somatrix::bench;

constexpr uint32_t kRate = 200;
constexpr uint32_t kStart = 1700000000;

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

// An ECG of 12-bit values (no byte pair reads as a marker): a QRS spike and a T wave a beat,
// the interval breathing around 770 ms, with noise; streamed to the file a second at a time.
bool Write(const std::string& path, double days) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const auto seconds = static_cast<uint32_t>(std::lround(days * 86400));
    std::mt19937 random(24);
    std::normal_distribution<double> noise(0.0, 6.0);
    std::normal_distribution<double> jitter(0.0, 0.015);
    double nextBeat = 0.3, lastBeat = -1.0;
    std::vector<uint8_t> bytes;
    bool ok = true;
    for (uint32_t s = 0; s < seconds && ok; ++s) {
        bytes.clear();
        const char* tag = s == 0 ? "EEG1TM" : "TM";
        bytes.insert(bytes.end(), tag, tag + std::strlen(tag));
        Put32(bytes, kStart + s);
        for (uint32_t i = 0; i < kRate; ++i) {
            const double t = s + double(i) / kRate;
            if (t >= nextBeat) {
                lastBeat = nextBeat;
                nextBeat += 0.77 + 0.04 * std::sin(2 * M_PI * t / 4.0) + jitter(random);
            }
            const double d = t - lastBeat;  // since the last R peak
            const double r = 900 * std::exp(-0.5 * (d / 0.012) * (d / 0.012));
            const double tw = 150 * std::exp(-0.5 * ((d - 0.28) / 0.05) * ((d - 0.28) / 0.05));
            const double v = 2048 + r + tw + noise(random);
            const auto sample = static_cast<uint16_t>(std::clamp(v, 0.0, 4095.0));
            bytes.push_back(static_cast<uint8_t>(sample & 0xFF));
            bytes.push_back(static_cast<uint8_t>(sample >> 8));
        }
        ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    return std::fclose(file) == 0 && ok;
}

double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void Steps(CWaveDispWnd& disp) {
    CWaveDataWnd* wave = disp.WaveWnd();
    CPortionWnd* overview = disp.PortionWnd();
    // An annotation at every beat, as an EDF+ recording with its corrected beats stored has
    // (review files hold none): the annotation ticks in both windows at their most.
    CMarkTicks marks;
    for (int64_t beat : disp.BeatOverlay()->Beats().Samples()) {
        marks.push_back({beat, QStringLiteral("R")});
    }
    wave->SetMarks(marks);
    overview->SetMarks(marks);
    std::printf(
        "steps with every overlay shown (%zu beats, %zu annotation ticks), the whole "
        "display painted after each:\n",
        disp.BeatOverlay()->Beats().Count(), marks.size());
    std::vector<CTiming> full;
    for (int i = 0; i < 15; ++i) {
        full.push_back(Time([&] { PaintAll(disp); }));
    }
    Row("paint of the full view", full);
    // Where a paint goes: each window on its own (children included).
    const std::pair<const char*, QWidget*> parts[] = {
        {"  wave window with its overlays", wave},
        {"  beat ticks", disp.BeatOverlay()->Ticks()},
        {"  heart-rate band", disp.BeatOverlay()->Strip()},
        {"  overview", overview},
        {"  review bar with the statistics", disp.InfoBar()},
    };
    for (const auto& [name, widget] : parts) {
        std::vector<CTiming> part;
        for (int i = 0; i < 15; ++i) {
            part.push_back(Time([w = widget] { (void)w->grab(); }));
        }
        Row(name, part);
    }
    std::vector<CTiming> zoom;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 25; ++i) {
            zoom.push_back(Time([&] {
                Wheel(wave, wave->width() * (1 + i % 5) / 6, wave->height() / 2, 120);
                PaintAll(disp);
            }));
        }
        for (int i = 0; i < 30; ++i) {
            zoom.push_back(Time([&] {
                Wheel(wave, wave->width() / 2, wave->height() / 2, -120);
                PaintAll(disp);
            }));
        }
    }
    Row("wheel zoom step (in and out to the full view)", zoom);
    // The full view is back: zoom out once more holds it; a few steps in, then pan.
    std::vector<CTiming> pan;
    for (int depth : {0, 4, 12}) {
        for (int i = 0; i < 40; ++i) {
            Wheel(wave, wave->width() / 2, wave->height() / 2, -120);
        }
        for (int i = 0; i < depth; ++i) {
            Wheel(wave, wave->width() / 3, wave->height() / 2, 120);
        }
        Mouse(overview, QEvent::MouseButtonPress, 2, Qt::LeftButton, Qt::LeftButton);
        for (int x = 9; x < overview->width(); x += 23) {
            pan.push_back(Time([&] {
                Mouse(overview, QEvent::MouseMove, x, Qt::NoButton, Qt::LeftButton);
                PaintAll(disp);
            }));
        }
        Mouse(overview, QEvent::MouseButtonRelease, overview->width() - 1, Qt::LeftButton,
              Qt::NoButton);
    }
    Row("overview pan step (full view, zoomed in)", pan);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--write") == 0 && std::strcmp(argv[3], "--days") == 0) {
        return Write(argv[2], std::atof(argv[4])) ? 0 : 1;
    }
    const bool steps = argc == 4 && std::strcmp(argv[3], "--steps") == 0;
    if ((argc != 3 && !steps) || std::strcmp(argv[1], "--file") != 0) {
        std::fprintf(stderr,
                     "usage: review_window_bench --file PATH [--steps]\n"
                     "       review_window_bench --write PATH --days D\n");
        return 2;
    }
    QApplication app(argc, argv);
    CWaveDispWnd disp;
    // The review display of a 1244 x 700 view area: a wave window 1200 x 553 wide.
    disp.resize(1244, 700);
    disp.show();
    PaintAll(disp);
    QApplication::processEvents();

    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuMs();
    QSignalSpy finished(disp.BeatOverlay(), &CBeatOverlay::BeatsDetected);
    disp.LoadWaveFile(QString::fromLocal8Bit(argv[2]));
    const double loadMs = MsSince(start);
    if (disp.Recording().SampleCount() == 0) {
        std::fprintf(stderr, "review_window_bench: %s was not loaded\n", argv[2]);
        return 1;
    }
    PaintAll(disp);
    const double firstViewMs = MsSince(start);
    const double cpuMs = ProcessCpuMs() - cpuStart;
    while (disp.Analysing()) {
        finished.wait(100);
    }
    PaintAll(disp);
    const double beatsMs = MsSince(start);
    std::printf("load_ms %.2f first_view_ms %.2f beats_ms %.2f cpu_ms %.2f samples %u beats %zu\n",
                loadMs, firstViewMs, beatsMs, cpuMs, disp.Recording().SampleCount(),
                disp.BeatOverlay()->Beats().Count());
    if (steps) {
        Steps(disp);
    }
    return 0;
}
