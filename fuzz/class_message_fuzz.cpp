// Arbitrary messages, as a broker could deliver them, into the teacher's class model: the input
// is a run of records [topic length][topic][payload length, 2 bytes][payload], fed one after
// another with the clock moving on, so that state carried between messages (stations, results,
// budgets, the rejected list) is exercised too. Nothing may crash, hang or show a station or a
// result that was refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "classroom/class_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    somatrix::CClassModelLimits limits;
    limits.m_nMaxStations = 8;
    limits.m_nMaxResults = 16;
    limits.m_nMaxResultsPerStation = 4;
    somatrix::CClassModel model("7A", limits);
    const char* text = reinterpret_cast<const char*>(data);
    size_t pos = 0;
    double now = 0;
    while (pos < size) {
        const size_t topicLength = std::min<size_t>(data[pos], size - pos - 1);
        ++pos;
        const std::string_view topic(text + pos, topicLength);
        pos += topicLength;
        size_t payloadLength = 0;
        if (pos + 2 <= size) {
            payloadLength = std::min<size_t>(data[pos] | (data[pos + 1] << 8), size - pos - 2);
            pos += 2;
        }
        const std::string_view payload(text + pos, std::min(payloadLength, size - pos));
        pos += payload.size();
        const uint64_t rejected = model.RejectedCount();
        const auto outcome = model.OnMessage(topic, payload, now);
        now += 0.01;
        if ((outcome == somatrix::EClassMessage::kRejected) != (model.RejectedCount() > rejected)) {
            std::abort();  // a refusal that is not counted, or a count without a refusal
        }
    }
    if (model.Stations().size() > limits.m_nMaxStations ||
        model.Results().size() > limits.m_nMaxResults) {
        std::abort();
    }
    for (const auto& r : model.Results()) {
        if (!model.FindStation(r.m_result.m_strStation)) {
            std::abort();  // a result shown without its station
        }
    }
    return 0;
}
