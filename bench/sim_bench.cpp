// The simulator's cost: a full in-process scan of the fourteen types on the virtual clock, one
// second of all fourteen sensors measuring, and one second of each waveform sensor alone (the
// heart sound's 2000 samples a second are what the live window's demo computes most).
#include <benchmark/benchmark.h>

#include "discovery/port_scanner.h"
#include "sim_bus.h"
#include "sim_ports.h"

namespace somatrix {
namespace {

void BM_InProcessScan(benchmark::State& state) {
    for (auto _ : state) {
        CVirtualClock clock;
        CSimBus bus(1);
        bus.AddAllSensors();
        CSimPortList ports(clock);
        ports.AddPort(kSimPortName, bus);
        CMonitorSink sink;
        CPortScanner scanner(ports, clock, sink, {}, kProbeWaitMs);
        benchmark::DoNotOptimize(scanner.ScanDevicePorts(CCatalogue()));
    }
}
BENCHMARK(BM_InProcessScan)->Unit(benchmark::kMillisecond);

void BM_AllSensorsOneSecond(benchmark::State& state) {
    CSimBus bus(1);
    bus.AddAllSensors();
    bus.SetRecording(false);
    for (uint8_t t : AllSensorTypes()) {
        const CFrame f = StartRequest(t);
        bus.Write(f.data(), f.size());
    }
    uint64_t now = 0;
    uint8_t sink[4096];
    for (auto _ : state) {
        for (int ms = 0; ms < 1000; ++ms) {
            now += kNsPerMs;
            bus.AdvanceTo(now);
            benchmark::DoNotOptimize(bus.Read(sink, sizeof sink));
        }
    }
}
BENCHMARK(BM_AllSensorsOneSecond)->Unit(benchmark::kMillisecond);

// One sensor measuring, driven once a frame as the demo's port drives it; time per simulated
// second.
void BM_OneSensorOneSecond(benchmark::State& state) {
    const auto t = static_cast<uint8_t>(state.range(0));
    CSimBus bus(1);
    bus.AddSensor(t);
    bus.SetRecording(false);
    const CFrame f = StartRequest(t);
    bus.Write(f.data(), f.size());
    uint64_t now = 0;
    uint8_t sink[4096];
    for (auto _ : state) {
        for (int step = 0; step < 40; ++step) {
            now += 25 * kNsPerMs;
            bus.AdvanceTo(now);
            benchmark::DoNotOptimize(bus.Read(sink, sizeof sink));
        }
    }
}
BENCHMARK(BM_OneSensorOneSecond)
    ->Arg(type::kHeartSound)
    ->Arg(type::kEcg)
    ->Arg(type::kPulse)
    ->Arg(type::kEmg)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace somatrix
BENCHMARK_MAIN();
