// The review window with four stacked signals of a long recording: ECG 500/s, pulse wave 100/s,
// heart sound 1000/s and breathing 25/s in one EDF+ file, each row with its value ruler, beat
// ticks on the ECG and pulse rows, both cursors shown (on the ECG and on the pulse), annotation
// ticks and the heart-rate band. Times each overview pan step and each wheel zoom step, every
// step followed by a paint of the whole display. The file is written at bench time.
//
//   review_stack_bench --write PATH --hours H   writes the four signals (H hours, a record a
//                                               second, 3.25 kB a second)
//   review_stack_bench --file PATH              prints the load and the step timings
#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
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

#include "ui/review/portion_wnd.h"
#include "ui/review/wave_data_wnd.h"
#include "ui/review/wave_disp_wnd.h"
#include "window_step_timing.h"

using namespace somatrix;

namespace {

using namespace somatrix::bench;

struct CBenchSignal {
    const char* m_label;
    const char* m_unit;
    int m_nRate;  // samples a record (a second)
    double m_fPhysMin;
    double m_fPhysMax;
};

const CBenchSignal kSignals[] = {
    {"ECG", "mV", 500, -3.2768, 3.2767},
    {"Pulse", "", 100, -32768, 32767},
    {"Heart sound", "", 1000, -32768, 32767},
    {"Resp", "", 25, -32768, 32767},
};

void Field(std::string& out, const std::string& text, size_t n) {
    std::string f = text.substr(0, n);
    f.resize(n, ' ');
    out += f;
}

void Put16(std::vector<char>& out, long v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// An EDF+ header laid out field by field, then a record a second: the four signals and a
// timekeeping annotation; streamed, so a day's file never sits in memory.
bool Write(const std::string& path, double hours) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const long records = std::lround(hours * 3600);
    constexpr int kAnnotationBytes = 60;
    const size_t ns = std::size(kSignals) + 1;
    std::string h;
    Field(h, "0", 8);
    Field(h, "X X X X", 80);
    Field(h, "Startdate 13-DEC-2026 X X X", 80);
    Field(h, "13.12.26", 8);
    Field(h, "08.00.00", 8);
    Field(h, std::to_string(256 * (ns + 1)), 8);
    Field(h, "EDF+C", 44);
    Field(h, std::to_string(records), 8);
    Field(h, "1", 8);
    Field(h, std::to_string(ns), 4);
    for (const auto& s : kSignals)
        Field(h, s.m_label, 16);
    Field(h, "EDF Annotations", 16);
    for (size_t k = 0; k < ns; ++k)
        Field(h, "", 80);
    for (const auto& s : kSignals)
        Field(h, s.m_unit, 8);
    Field(h, "", 8);
    char number[32];
    for (const auto& s : kSignals) {
        std::snprintf(number, sizeof number, "%g", s.m_fPhysMin);
        Field(h, number, 8);
    }
    Field(h, "-1", 8);
    for (const auto& s : kSignals) {
        std::snprintf(number, sizeof number, "%g", s.m_fPhysMax);
        Field(h, number, 8);
    }
    Field(h, "1", 8);
    for (size_t k = 0; k < ns; ++k)
        Field(h, "-32768", 8);
    for (size_t k = 0; k < ns; ++k)
        Field(h, "32767", 8);
    for (size_t k = 0; k < ns; ++k)
        Field(h, "", 80);
    for (const auto& s : kSignals)
        Field(h, std::to_string(s.m_nRate), 8);
    Field(h, std::to_string(kAnnotationBytes / 2), 8);
    for (size_t k = 0; k < ns; ++k)
        Field(h, "", 32);
    bool ok = std::fwrite(h.data(), 1, h.size(), file) == h.size();

    std::mt19937 random(24);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::normal_distribution<double> jitter(0.0, 0.015);
    double nextBeat = 0.3, lastBeat = -1.0;
    std::vector<double> beats = {-1.0};  // the last few R peaks, ascending
    // The last R peak at or before t.
    const auto beatBefore = [&](double t) {
        for (size_t k = beats.size(); k-- > 0;) {
            if (beats[k] <= t) {
                return beats[k];
            }
        }
        return beats.front();
    };
    std::vector<char> record;
    for (long index = 0; index < records && ok; ++index) {
        const auto r = static_cast<double>(index);
        record.clear();
        for (int i = 0; i < kSignals[0].m_nRate; ++i) {
            const double t = r + double(i) / kSignals[0].m_nRate;
            if (t >= nextBeat) {
                lastBeat = nextBeat;
                beats.push_back(lastBeat);
                nextBeat += 0.8 + 0.05 * std::sin(2 * M_PI * t / 4.0) + jitter(random);
            }
            const double d = t - lastBeat;
            const double mv = 1.1 * std::exp(-0.5 * (d / 0.012) * (d / 0.012)) +
                              0.2 * std::exp(-0.5 * ((d - 0.28) / 0.05) * ((d - 0.28) / 0.05)) +
                              0.01 * noise(random);
            Put16(record, std::lround(std::clamp(mv, -3.2, 3.2) * 10000));
        }
        if (beats.size() > 8) {
            beats.erase(beats.begin(), beats.end() - 8);
        }
        // The pulse wave's foot 180 ms after its R peak: a quick rise and a slow fall.
        for (int i = 0; i < kSignals[1].m_nRate; ++i) {
            const double t = r + double(i) / kSignals[1].m_nRate;
            const double x = (t - 0.18 - beatBefore(t - 0.18)) / 0.12;
            const double v = 8000 * x * x * std::exp(2 * (1 - x));
            Put16(record, std::lround(std::clamp(v - 4000, -32000.0, 32000.0)));
        }
        // The two heart sounds: 60 Hz bursts after the R peak and after the T wave.
        for (int i = 0; i < kSignals[2].m_nRate; ++i) {
            const double t = r + double(i) / kSignals[2].m_nRate;
            const double d = t - beatBefore(t);
            const bool s1 = d > 0.02 && d<0.1, s2 = d> 0.33 && d < 0.4;
            const double v =
                (s1 || s2 ? 6000 * std::sin(2 * M_PI * 60 * d) : 0) + 80 * noise(random);
            Put16(record, std::lround(v));
        }
        for (int i = 0; i < kSignals[3].m_nRate; ++i) {
            Put16(record, std::lround(9000 * std::sin(2 * M_PI * 0.25 * (r + double(i) / 25))));
        }
        std::string tal = "+" + std::to_string(index) + "\x14\x14";
        tal.resize(kAnnotationBytes, '\0');
        record.insert(record.end(), tal.begin(), tal.end());
        ok = std::fwrite(record.data(), 1, record.size(), file) == record.size();
    }
    return std::fclose(file) == 0 && ok;
}

void Steps(CWaveDispWnd& disp) {
    CWaveDataWnd* wave = disp.WaveWnd();
    CPortionWnd* overview = disp.PortionWnd();
    // An annotation tick a beat over every row, and both cursors shown, one on the pulse row.
    CMarkTicks marks;
    const double rate = wave->RowSignal(0).m_fRate;
    for (int64_t s = static_cast<int64_t>(0.3 * rate); s < wave->View().SampleCount();
         s += static_cast<int64_t>(0.8 * rate)) {
        marks.push_back({s, QStringLiteral("R")});
    }
    wave->SetMarks(marks);
    overview->SetMarks(marks);
    wave->ToggleCursors();
    wave->PlaceCursorOnRow(1, 1, wave->Cursors().Sample(1) / 5);
    size_t ticks = 0;
    for (size_t k = 1; k < wave->RowCount(); ++k) {
        ticks += wave->RowBeats(k).size();
    }
    std::printf(
        "%zu rows, %zu beat ticks on the rows after the first, %zu annotation ticks; "
        "the whole display painted after each step:\n",
        wave->RowCount(), ticks, marks.size());
    std::vector<CTiming> full;
    for (int i = 0; i < 15; ++i) {
        full.push_back(Time([&] { PaintAll(disp); }));
    }
    Row("paint of the full view", full);
    std::vector<CTiming> zoom;
    for (int i = 0; i < 25; ++i) {
        zoom.push_back(Time([&] {
            Wheel(wave, wave->width() * (1 + i % 5) / 6, wave->height() / 4, 120);
            PaintAll(disp);
        }));
    }
    for (int i = 0; i < 30; ++i) {
        zoom.push_back(Time([&] {
            Wheel(wave, wave->width() / 2, wave->height() / 4, -120);
            PaintAll(disp);
        }));
    }
    Row("wheel zoom step (in and out to the full view)", zoom);
    for (int depth : {0, 4, 12, 24}) {
        std::vector<CTiming> pan;
        for (int i = 0; i < 60; ++i) {
            Wheel(wave, wave->width() / 2, wave->height() / 4, -120);
        }
        for (int i = 0; i < depth; ++i) {
            Wheel(wave, wave->width() / 3, wave->height() / 4, 120);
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
        const double seconds =
            static_cast<double>(wave->View().ViewEnd() - wave->View().ViewStart()) / rate;
        char what[64];
        std::snprintf(what, sizeof what, "overview pan step, view of %.0f s", seconds);
        Row(what, pan);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--write") == 0 && std::strcmp(argv[3], "--hours") == 0) {
        return Write(argv[2], std::atof(argv[4])) ? 0 : 1;
    }
    if (argc != 3 || std::strcmp(argv[1], "--file") != 0) {
        std::fprintf(stderr,
                     "usage: review_stack_bench --file PATH\n"
                     "       review_stack_bench --write PATH --hours H\n");
        return 2;
    }
    QApplication app(argc, argv);
    CWaveDispWnd disp;
    disp.resize(1244, 700);
    disp.show();
    PaintAll(disp);
    QApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    disp.LoadWaveFile(QString::fromLocal8Bit(argv[2]));
    const double loadMs = MsSince(start);
    if (disp.WaveWnd()->RowCount() < 2) {
        std::fprintf(stderr, "review_stack_bench: %s shows no stacked rows\n", argv[2]);
        return 1;
    }
    while (disp.Analysing() || disp.RowBeatsRunning()) {
        QApplication::processEvents(QEventLoop::AllEvents, 100);
    }
    QApplication::processEvents();
    PaintAll(disp);
    std::printf("load_ms %.2f beats_ms %.2f samples %u\n", loadMs, MsSince(start),
                disp.Source().SampleCount());
    Steps(disp);
    return 0;
}
