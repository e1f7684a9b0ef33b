// The station's results wait on disk in the order they were made, whole or not at all.
#include <gtest/gtest.h>

#include <fstream>

#include "classroom/result_outbox.h"

namespace somatrix {
namespace {

TEST(ResultOutbox, KeepsEntriesInOrderAcrossRestartsAndLeavesOtherFilesAlone) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("somatrix_outbox_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::string error, first;
    {
        CResultOutbox outbox(folder);
        for (const char* payload : {"one", "two", "three"}) {
            ASSERT_TRUE(outbox.Add(payload, error, first.empty() ? &first : nullptr)) << error;
        }
        EXPECT_TRUE(outbox.Remove(first));
    }
    // A write cut off by a crash, and somebody else's file.
    std::ofstream(folder / ".writing-000000000004.json") << "{\"cut";
    std::ofstream(folder / "notes.txt") << "mine";

    CResultOutbox reopened(folder);
    std::string fourth;
    ASSERT_TRUE(reopened.Add("four", error, &fourth));
    EXPECT_EQ(fourth, "000000000004.json");
    const auto pending = reopened.Pending();
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_EQ(pending[0].m_strPayload, "two");
    EXPECT_EQ(pending[1].m_strPayload, "three");
    EXPECT_EQ(pending[2].m_strPayload, "four");
    EXPECT_FALSE(reopened.Remove("notes.txt"));
    EXPECT_TRUE(std::filesystem::exists(folder / "notes.txt"));
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace somatrix
