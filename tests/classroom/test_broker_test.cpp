// The test broker itself: a test that crashes leaves no broker behind, and nothing that holds
// the test's output open (ctest would wait for it until its timeout).
#include <gtest/gtest.h>
#include <poll.h>

#include "test_broker.h"

namespace somatrix {
namespace {

TEST(TestBroker, EndsWithATestThatCrashesAndLeavesItsOutputClosed) {
    int output[2];
    ASSERT_EQ(::pipe(output), 0);
    const pid_t test = ::fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        ::dup2(output[1], STDERR_FILENO);
        ::close(output[0]);
        ::close(output[1]);
        testing::CTestBroker broker;
        const int port = broker.Usable() ? broker.Port() : 0;
        ::write(STDOUT_FILENO, &port, sizeof port);
        ::signal(SIGSEGV, SIG_DFL);
        ::raise(SIGSEGV);  // no destructor runs
        ::_exit(0);
    }
    ::close(output[1]);
    int port = 0;
    ASSERT_EQ(::read(output[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));
    ASSERT_GT(port, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(test, &status, 0), test);
    EXPECT_TRUE(WIFSIGNALED(status));

    // The output closes once the last writer is gone; a broker left running would hold it.
    bool closed = false;
    pollfd end{output[0], POLLIN, 0};
    while (!closed && ::poll(&end, 1, 20000) == 1) {
        char rest[256];
        closed = ::read(output[0], rest, sizeof rest) <= 0;
    }
    EXPECT_TRUE(closed) << "the crashed test's output is still held open";
    ::close(output[0]);

    // Nothing listens on the broker's port any more (the killed broker closes its output and its
    // listener one after the other).
    bool listening = true;
    for (int k = 0; k < 500 && listening; ++k) {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        listening = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(s);
        if (listening) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    EXPECT_FALSE(listening);
}

}  // namespace
}  // namespace somatrix
