// A heart-sound frame's whole block reaches a sink that wants it, in order, before the one
// sample the live view shows.
#include <gtest/gtest.h>

#include <vector>

#include "discovery/data_log.h"
#include "fake_link.h"
#include "protocol/frame.h"
#include "protocol/frame_scanner.h"
#include "protocol/monitor_sink.h"
#include "protocol/sample_decoder.h"

namespace somatrix {
namespace {

struct CBlockSink : CMonitorSink {
    void AddSampleBlock(const int* samples, size_t n) override {
        m_blocks.emplace_back(samples, samples + n);
    }
    void AddSample(int a, int, int) override { m_samples.push_back({a, m_blocks.size()}); }
    std::vector<std::vector<int>> m_blocks;
    std::vector<std::pair<int, size_t>> m_samples;  // value, blocks seen before it
};

TEST(SampleBlockTest, HeartSoundFramesHandOverAllFiftySamples) {
    CBlockSink sink;
    CDataLog log;
    CSampleDecoder decoder(sink, log);
    std::vector<uint8_t> payload(50);
    for (size_t i = 0; i < 50; ++i) {
        payload[i] = static_cast<uint8_t>(200 - 3 * i);
    }
    std::vector<uint8_t> frame = test::MakeFrame(0xB1, 0xA0, payload);
    frame.resize(kFrameBufferBytes, 0);
    decoder.DecodeDataFrame(frame.data(), 55);
    ASSERT_EQ(sink.m_blocks.size(), 1u);
    ASSERT_EQ(sink.m_blocks[0].size(), 50u);
    EXPECT_EQ(sink.m_blocks[0].front(), 200);
    EXPECT_EQ(sink.m_blocks[0][1], 197);
    EXPECT_EQ(sink.m_blocks[0].back(), 53);
    ASSERT_EQ(sink.m_samples.size(), 1u);
    EXPECT_EQ(sink.m_samples[0], (std::pair<int, size_t>{200, 1}));

    // Other waveforms carry one sample a frame and no block.
    std::vector<uint8_t> ecg = test::MakeFrame(0xCE, 0xA0, {0x02, 0x10});
    ecg.resize(kFrameBufferBytes, 0);
    decoder.DecodeDataFrame(ecg.data(), 7);
    EXPECT_EQ(sink.m_blocks.size(), 1u);
    EXPECT_EQ(sink.m_samples.back().first, 0x210);
}

}  // namespace
}  // namespace somatrix
