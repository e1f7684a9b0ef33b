// The hub's integrity counters against the simulator's record of what it did to the line, over
// many seeds in virtual time: every injected fault is counted exactly, and the gaps are the
// silences of the line.
#include <gtest/gtest.h>

#include <cstdio>

#include "protocol/oper_core.h"
#include "sim_bus.h"
#include "sim_ports.h"
#include "sim_test_util.h"

namespace somatrix {
namespace {

struct CSweepRun {
    CVirtualClock clock;
    CSimBus bus;
    CSimPortList ports{clock};
    CSimSerialLink link;
    CMonitorSink sink;
    COperCore core{sink};

    CSweepRun(uint64_t seed, uint8_t type) : bus(seed), link(ports, seed) {
        bus.AddSensor(type);
        ports.AddPort(kSimPortName, bus);
        core.SetSerialLink(&link);
        core.SetClock([this] { return static_cast<int64_t>(clock.NowNs()); });
        core.Initialise("");
    }
    ~CSweepRun() { core.SetSerialLink(nullptr); }
    // A timer of `stepMs` pumping the link for `ms`.
    void Run(uint64_t ms, uint64_t stepMs) {
        for (uint64_t i = 0; i < ms; i += stepMs) {
            clock.AdvanceMs(stepMs);
            link.Pump();
        }
    }
};

TEST(IntegritySweep, EveryFaultIsCountedExactlyWhateverTheSeed) {
    CFaultPlan plan;
    plan.m_fCorruptChance = 0.06;
    plan.m_fJunkChance = 0.06;
    plan.m_fLoseChance = 0.06;
    plan.m_nStallNs = 700'000'000;
    int differing = 0;
    // Stalls hold the line up for about a fifth of the time at each sensor's frame rate.
    for (const auto& [type, stallChance] :
         {std::pair{type::kSkinResistance, 0.04}, {type::kPulse, 0.003}, {type::kEmg, 0.005}}) {
        plan.m_fStallChance = stallChance;
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE(testing::Message()
                         << "type " << std::hex << int{type} << std::dec << ", seed " << seed);
            CSweepRun run(seed, type);
            run.core.Scan(run.ports, run.clock);
            ASSERT_EQ(run.core.GetOnlineCount(), 1);
            run.bus.SetFaults(plan);
            run.core.SelectDevice(run.core.GetCatalogue().IndexOfType(type));
            run.core.OnStart();
            // Receive events every 10 to 40 ms, as a busy window takes them.
            const uint64_t step = 10 + seed % 4 * 10;
            run.Run(9000, step);
            // Stalls of the frames queued ahead of the acknowledgement may hold it up for
            // seconds.
            run.core.OnStop();
            for (int i = 0; i < 500 && run.core.IsCountingIntegrity(); ++i) {
                run.Run(step, step);
            }
            ASSERT_FALSE(run.core.IsCountingIntegrity());

            const CInjectedFaults injected = run.bus.Injected();
            const CIntegrityStats stats = run.core.GetIntegrity();
            EXPECT_EQ(stats.m_nFrames, test::WholeDataFrames(run.bus, type).size());
            EXPECT_EQ(stats.m_nChecksumErrors, injected.m_nCorrupted);
            EXPECT_EQ(stats.m_nSkippedBytes, injected.m_nJunkBytes);
            EXPECT_EQ(stats.m_nDroppedBytes, 0u);
            EXPECT_EQ(stats.m_nGaps, test::Silences(run.bus, type));
            differing += stats.m_nGaps != injected.m_nStalls;
        }
    }
    // Where the stalls outnumber the gaps, one stall fell before the first frame or into the
    // silence of another.
    std::printf("%d of 120 runs had fewer gaps than stalls\n", differing);
}

}  // namespace
}  // namespace somatrix
