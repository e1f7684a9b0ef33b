// somatrix-cli record's arguments, refused before any port is touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/cli_fixture.h"

namespace somatrix {
namespace {

class RecordCliTest : public test::CCliTest {
protected:
    RecordCliTest() : CCliTest("somatrix_record_cli") {}
};

TEST_F(RecordCliTest, AMarkPastTheEndIsRefusedUpFront) {
#ifndef SOMATRIX_CLI_HAS_PLATFORM
    GTEST_SKIP() << "somatrix-cli built without the serial adapters";
#endif
    const std::string edf = Path("r.edf");
    const std::string args = "record --port /dev/somatrix-no-such-port --sensor CA --seconds 2";
    const std::string marks = " --edf " + edf + " --mark 1:ok";
    const test::CRun late = RunCli(args + marks + " --mark 2.5:late");
    EXPECT_EQ(late.m_nStatus, 2);
    EXPECT_EQ(late.m_strErr,
              "somatrix-cli record: --mark at 2.5 s is past the end of the "
              "recording (--seconds 2)\n");
    EXPECT_FALSE(std::filesystem::exists(edf));
    // A mark at the very end is taken: the run goes on to find the port missing.
    const test::CRun atEnd = RunCli(args + marks + " --mark 2:end");
    EXPECT_EQ(atEnd.m_nStatus, 1);
    EXPECT_EQ(atEnd.m_strErr,
              "somatrix-cli record: port /dev/somatrix-no-such-port does not exist\n");
}

}  // namespace
}  // namespace somatrix
