// Stations and the teacher through a real Mosquitto broker: a broker restart in the middle of a
// lesson loses no result and shows none twice; a wrong password is refused in plain words.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>

#include "classroom/class_model.h"
#include "classroom/class_texts.h"
#include "classroom/class_topics.h"
#include "classroom/mqtt_link.h"
#include "classroom/station_publisher.h"
#include "test_broker.h"

namespace somatrix {
namespace {

using testing::CTestBroker;

// The teacher's side: a link that hands every message to a model, as the window does.
class CTeacher {
public:
    CTeacher(const std::string& url, const std::string& classCode) : m_model(classCode) {
        m_link = MakeMosquittoLink();
        m_link->SetMessageHandler([this](const std::string& topic, const std::string& payload) {
            std::lock_guard lock(m_mutex);
            m_model.OnMessage(topic, payload, 0);
        });
        m_link->Subscribe(ClassSubscription(classCode), 1);
        CClassSettings settings;
        settings.m_strBroker = url;
        settings.m_strClass = classCode;
        settings.m_bKeepSession = true;
        std::string error;
        EXPECT_TRUE(m_link->Connect(settings, std::nullopt, error)) << error;
    }
    template <typename F>
    bool WaitFor(F done, double seconds = 15) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            {
                std::lock_guard lock(m_mutex);
                if (done(m_model)) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // The link is declared last so that it ends first: its network thread may still deliver a
    // message (the station's "offline") while the teacher is being destroyed, and that message
    // takes the mutex and goes into the model.
    std::mutex m_mutex;
    CClassModel m_model;
    std::unique_ptr<CMqttLink> m_link;
};

CRecordingResult Result(const std::string& file, double hr) {
    CRecordingResult r;
    r.m_strFile = file;
    r.m_strStart = "2026-03-02T09:15:00";
    r.m_dDurationS = 60;
    r.m_sensors = {"CE"};
    r.m_hrMean = hr;
    return r;
}

TEST(ClassBroker, ABrokerRestartMidLessonDeliversEveryResultExactlyOnceInOrder) {
    CTestBroker broker;
    ASSERT_TRUE(broker.Usable());
    const auto outbox = std::filesystem::temp_directory_path() /
                        ("somatrix_restart_outbox_" + std::to_string(::getpid()));
    std::filesystem::remove_all(outbox);
    CTeacher teacher(broker.Url(), "7A");
    ASSERT_TRUE(teacher.m_link->IsConnected() ||
                teacher.WaitFor([&](const CClassModel&) { return teacher.m_link->IsConnected(); }));

    auto stationLink = MakeMosquittoLink();
    CClassSettings settings;
    settings.m_strBroker = broker.Url();
    settings.m_strClass = "7A";
    settings.m_strStation = "S1";
    CStationPublisher station(*stationLink, settings, outbox, "1.2.2");
    std::string error;
    ASSERT_TRUE(station.Start(error)) << error;
    station.SetState(EStationState::kRecording, {"CE"});
    ASSERT_TRUE(station.QueueResult(Result("rest.edf", 70), error)) << error;
    ASSERT_TRUE(teacher.WaitFor([](const CClassModel& m) { return m.Results().size() == 1; }));

    broker.Stop();
    // While the broker is away the recordings go on and their results wait on disk.
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(
            station.QueueResult(Result("exercise" + std::to_string(k) + ".edf", 100 + k), error));
    }
    EXPECT_EQ(station.PendingResults(), 3u);
    ASSERT_TRUE(broker.Start());
    ASSERT_TRUE(teacher.WaitFor([](const CClassModel& m) { return m.Results().size() >= 4; }));
    ASSERT_TRUE(teacher.WaitFor([&](const CClassModel&) { return station.PendingResults() == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // room for a late duplicate

    std::lock_guard lock(teacher.m_mutex);
    const auto& results = teacher.m_model.Results();
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].m_result.m_strFile, "rest.edf");
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(results[1 + k].m_result.m_strFile, "exercise" + std::to_string(k) + ".edf");
        EXPECT_EQ(results[1 + k].m_result.m_strStation, "S1");
    }
    EXPECT_EQ(teacher.m_model.RejectedCount(), 0u);
    std::filesystem::remove_all(outbox);
}

TEST(ClassBroker, AWrongPasswordIsRefusedInPlainWords) {
    CTestBroker broker({"teacher:right-secret"});
    ASSERT_TRUE(broker.Usable());
    CClassSettings settings;
    settings.m_strBroker = broker.Url();
    settings.m_strClass = "7A";
    settings.m_strUser = "teacher";
    settings.m_strPassword = "wrong-secret";
    EXPECT_EQ(TestBrokerConnection(settings, 10), class_text::kRefusedPassword);
    settings.m_strPassword = "right-secret";
    EXPECT_EQ(TestBrokerConnection(settings, 10), "");

    // The command line says the same and ends at once, not after its listening time.
    const std::string passwordFile =
        std::filesystem::temp_directory_path() / ("somatrix_wrong_" + std::to_string(::getpid()));
    {
        std::FILE* f = std::fopen(passwordFile.c_str(), "w");
        std::fputs("wrong-secret\n", f);
        std::fclose(f);
    }
    const auto started = std::chrono::steady_clock::now();
    const std::string command = std::string(SOMATRIX_CLI) + " class --broker " + broker.Url() +
                                " --class 7A --seconds 30 --user teacher --password-file " +
                                passwordFile + " 2>&1";
    std::string output;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, n);
    }
    const int status = ::pclose(pipe);
    std::remove(passwordFile.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(output, std::string("somatrix-cli class: ") + class_text::kRefusedPassword + "\n");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));

    // Nobody listening on the port: the host is named.
    broker.Stop();
    settings.m_strPassword = "right-secret";
    EXPECT_EQ(TestBrokerConnection(settings, 10),
              class_text::kUnreachable + std::string("127.0.0.1:") + std::to_string(broker.Port()));
}

TEST(ClassBroker, DisconnectingWhileAHostDoesNotAnswerEndsWithoutWaitingForIt) {
    // A listener whose backlog is full drops every new attempt unanswered, as a lost host does.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    ASSERT_EQ(::listen(listener, 0), 0);
    std::vector<int> waiting;
    for (int k = 0; k < 4; ++k) {
        waiting.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
        ::connect(waiting.back(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    auto link = MakeMosquittoLink();
    CClassSettings settings;
    settings.m_strBroker = "mqtt://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    settings.m_strClass = "7A";
    std::string error;
    ASSERT_TRUE(link->Connect(settings, std::nullopt, error)) << error;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The window closing must not wait for the host's keep-alive (10 s) or a reconnection.
    auto disconnected = std::async(std::launch::async, [&] { link->Disconnect(); });
    EXPECT_EQ(disconnected.wait_for(std::chrono::seconds(7)), std::future_status::ready);
    disconnected.wait();
    for (const int s : waiting) {
        ::close(s);
    }
    ::close(listener);
}

}  // namespace
}  // namespace somatrix
