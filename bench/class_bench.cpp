// A class of 40 stations against one Mosquitto broker on this machine: every station sends its
// status, a live reading each second and a result every few seconds (QoS 1, through its outbox
// on disk), as `record --publish` does. Measured: the time from a result's publication to the
// teacher's model, and the teacher's CPU time, both for a teacher in this process (its link's
// network thread) and for `somatrix-cli class` listening beside it.
//
// The stations are publishers in this process, each with its own link and network thread, fed
// readings directly, so that the figures are the class data's alone; bench/class_stations.sh
// runs the same class as real recorders on simulated sensors, with this program's teacher.
//
// Usage: class_bench [seconds (default 20)] [stations (default 40)]
//        class_bench --listen URL CLASS SECONDS
// The second form is only the teacher's model, for stations that run elsewhere (the real
// recorders of bench/class_stations.sh): it prints "arrived STATION FILE UNIX_SECONDS" for every
// result the model takes, then "rejected N" and "teacher_cpu SECONDS" (this process, user+sys).
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "classroom/class_model.h"
#include "classroom/class_topics.h"
#include "classroom/mqtt_link.h"
#include "classroom/station_publisher.h"
#include "test_broker.h"

namespace {

using namespace somatrix;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t) {
    static const Clock::time_point origin = Clock::now();
    return std::chrono::duration<double>(t - origin).count();
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) {
        return NAN;
    }
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

double UnixNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int Listen(const std::string& url, const std::string& classCode, double seconds) {
    std::mutex mutex;
    CClassModel model(classCode);
    std::vector<std::string> lines;
    auto teacher = MakeMosquittoLink();
    teacher->SetMessageHandler([&](const std::string& topic, const std::string& payload) {
        const double now = UnixNow();
        std::lock_guard lock(mutex);
        const size_t before = model.Results().size();
        model.OnMessage(topic, payload, Seconds(Clock::now()));
        if (model.Results().size() > before) {
            const CRecordingResult& r = model.Results().back().m_result;
            char line[512];
            std::snprintf(line, sizeof line, "arrived %s %s %.6f", r.m_strStation.c_str(),
                          r.m_strFile.c_str(), now);
            lines.emplace_back(line);
        }
    });
    teacher->Subscribe(ClassSubscription(classCode), 1);
    CClassSettings settings;
    settings.m_strBroker = url;
    settings.m_strClass = classCode;
    std::string error;
    if (!teacher->Connect(settings, std::nullopt, error)) {
        std::fprintf(stderr, "class_bench: %s\n", error.c_str());
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    teacher->Disconnect();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::lock_guard lock(mutex);
    for (const std::string& line : lines) {
        std::printf("%s\n", line.c_str());
    }
    std::printf("rejected %llu\n", static_cast<unsigned long long>(model.RejectedCount()));
    std::printf("teacher_cpu %.3f\n",
                static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--listen") {
        return Listen(argv[2], argv[3], std::atof(argv[4]));
    }
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20;
    const int stations = argc > 2 ? std::atoi(argv[2]) : 40;
    testing::CTestBroker broker;
    if (!broker.Usable()) {
        std::fprintf(stderr, "class_bench: cannot start mosquitto\n");
        return 1;
    }

    // The teacher in this process: arrival times of the results and its thread's CPU time.
    std::mutex mutex;
    CClassModel model("7A");
    std::map<std::string, double> sent, arrived;
    std::atomic<double> teacherCpu{0};
    auto teacher = MakeMosquittoLink();
    teacher->SetMessageHandler([&](const std::string& topic, const std::string& payload) {
        const double now = Seconds(Clock::now());
        std::lock_guard lock(mutex);
        const size_t before = model.Results().size();
        model.OnMessage(topic, payload, now);
        if (model.Results().size() > before) {
            arrived[model.Results().back().m_result.Id()] = now;
        }
        teacherCpu = ThreadCpuSeconds();
    });
    teacher->Subscribe(ClassSubscription("7A"), 1);
    CClassSettings teacherSettings;
    teacherSettings.m_strBroker = broker.Url();
    teacherSettings.m_strClass = "7A";
    teacherSettings.m_bKeepSession = true;
    std::string error;
    teacher->Connect(teacherSettings, std::nullopt, error);

    // The command-line teacher beside it, for its CPU time.
    const std::string command = std::string(SOMATRIX_CLI) + " class --broker " + broker.Url() +
                                " --class 7A --seconds " + std::to_string(int(seconds) + 3) +
                                " > /dev/null";
    pid_t cli = fork();
    if (cli == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }

    const auto folder = std::filesystem::temp_directory_path() /
                        ("somatrix_class_bench_" + std::to_string(::getpid()));
    std::vector<std::unique_ptr<CMqttLink>> links;
    std::vector<std::unique_ptr<CStationPublisher>> publishers;
    for (int k = 0; k < stations; ++k) {
        links.push_back(MakeMosquittoLink());
        CClassSettings s = teacherSettings;
        s.m_bKeepSession = false;
        s.m_strStation = "S" + std::to_string(k + 1);
        publishers.push_back(std::make_unique<CStationPublisher>(*links.back(), s,
                                                                 folder / s.m_strStation, "bench"));
        publishers.back()->Start(error);
        publishers.back()->SetState(EStationState::kRecording, {"CE", "CA"});
    }

    // Each station: a live reading a second, a result every five seconds, spread over the class.
    const Clock::time_point start = Clock::now();
    int tick = 0;
    while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
        for (int k = 0; k < stations; ++k) {
            CLiveReading live;
            live.m_strTime = UtcTimeNow();
            live.m_strSensor = "CE";
            live.m_hr = 60 + k;
            publishers[static_cast<size_t>(k)]->OnLive(live, tick * 0.1);
            if ((tick + 5 * k) % 50 == 0) {
                CRecordingResult r;
                r.m_strStation = "S" + std::to_string(k + 1);
                r.m_strFile = "r" + std::to_string(tick) + ".edf";
                r.m_strStart = "2026-03-02T09:15:00";
                r.m_dDurationS = 60;
                r.m_sensors = {"CE", "CA"};
                r.m_hrMean = 60 + k;
                r.m_beats = 60;
                {
                    std::lock_guard lock(mutex);
                    sent[r.Id()] = Seconds(Clock::now());
                }
                publishers[static_cast<size_t>(k)]->QueueResult(r, error);
            }
        }
        ++tick;
        std::this_thread::sleep_until(start + std::chrono::milliseconds(100 * tick));
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    for (auto& p : publishers) {
        p->Stop(1);
    }
    int status = 0;
    rusage usage{};
    wait4(cli, &status, 0, &usage);
    teacher->Disconnect();

    std::vector<double> latencies;
    size_t lost = 0;
    {
        std::lock_guard lock(mutex);
        for (const auto& [id, at] : sent) {
            const auto it = arrived.find(id);
            if (it == arrived.end()) {
                ++lost;
            } else {
                latencies.push_back(1000 * (it->second - at));
            }
        }
    }
    double load[3] = {0, 0, 0};
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) {
            load[0] = NAN;
        }
        std::fclose(f);
    }
    const double cliCpu =
        static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    std::printf("stations %d, %.0f s, results sent %zu, arrived %zu, missing %zu\n", stations,
                seconds, sent.size(), latencies.size(), lost);
    std::printf("publication to teacher's model: median %.1f ms, p95 %.1f ms, max %.1f ms\n",
                Percentile(latencies, 0.5), Percentile(latencies, 0.95),
                Percentile(latencies, 1.0));
    std::printf("teacher in process (network thread): %.3f s CPU over %.0f s (%.2f %%)\n",
                teacherCpu.load(), seconds + 2, 100 * teacherCpu.load() / (seconds + 2));
    std::printf("somatrix-cli class: %.3f s CPU (user+sys) over %.0f s (%.2f %%)\n", cliCpu,
                seconds + 3, 100 * cliCpu / (seconds + 3));
    std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    std::filesystem::remove_all(folder);
    return lost == 0 ? 0 : 1;
}
