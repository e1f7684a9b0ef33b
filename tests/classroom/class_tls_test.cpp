// A class over TLS: a throwaway certificate authority signs the broker's certificate; a station
// given that authority's file connects over mqtts:// and the teacher receives its status and
// result, while a station given another authority's file is told in plain words that the
// encrypted connection failed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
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

namespace fs = std::filesystem;
using testing::CBrokerTls;
using testing::CTestBroker;

// A CA and a server certificate for 127.0.0.1 made with the openssl command; gone afterwards.
class CThrowawayPki {
public:
    // Two self-signed CAs are made, but only "ca" signs the server certificate. The && chain stops
    // at the first failing command and leaves m_bMade false.
    CThrowawayPki() {
        char pattern[] = "/tmp/somatrix-pki-XXXXXX";
        m_folder = ::mkdtemp(pattern);
        m_bMade = MakeCa("ca") && MakeCa("other-ca") &&
                  Run("openssl req -new -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout " +
                      Path("server.key") + " -out " + Path("server.csr")) &&
                  Run("printf 'subjectAltName=IP:127.0.0.1,DNS:127.0.0.1,DNS:localhost\\n' > " +
                      Path("san.ext")) &&
                  Run("openssl x509 -req -days 2 -in " + Path("server.csr") + " -CA " +
                      Path("ca.pem") + " -CAkey " + Path("ca.key") + " -CAcreateserial -out " +
                      Path("server.pem") + " -extfile " + Path("san.ext"));
    }
    // Errors are ignored so that the destructor never throws while the test unwinds.
    ~CThrowawayPki() {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    bool Made() const { return m_bMade; }
    std::string Path(const std::string& name) const { return (m_folder / name).string(); }

private:
    // std::system returns the raw wait status, so only a clean exit with code 0 counts as success.
    // Any output is discarded.
    static bool Run(const std::string& command) {
        return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    }
    // -nodes leaves the key unencrypted so the broker can read it without a passphrase, and -days
    // 2 is enough for one test run.
    bool MakeCa(const std::string& name) {
        return Run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=somatrix-" + name +
                   " -keyout " + Path(name + ".key") + " -out " + Path(name + ".pem"));
    }

    fs::path m_folder;
    bool m_bMade = false;
};

// No station name is set, so these settings serve the connection checks and the teacher; the
// station adds its name later.
CClassSettings Settings(const CTestBroker& broker, const std::string& caFile) {
    CClassSettings settings;
    settings.m_strBroker = broker.Url();
    settings.m_strClass = "8C";
    settings.m_strCaFile = caFile;
    return settings;
}

TEST(ClassTls, AStationWithTheClassCaPublishesAndAnotherCaIsRefusedInPlainWords) {
    CThrowawayPki pki;
    ASSERT_TRUE(pki.Made()) << "openssl could not make the certificates";
    // With no users, anonymous clients are allowed. With a certificate and key, the listener is
    // TLS only, which the next assertion checks through the URL scheme.
    CTestBroker broker({}, CBrokerTls{pki.Path("server.pem"), pki.Path("server.key")});
    ASSERT_TRUE(broker.Usable());
    ASSERT_EQ(broker.Url().rfind("mqtts://", 0), 0u);

    // An empty string means the connection worked. The other CA cannot verify the server
    // certificate, so its failure must map to kTlsFailed.
    EXPECT_EQ(TestBrokerConnection(Settings(broker, pki.Path("ca.pem")), 10), "");
    EXPECT_EQ(TestBrokerConnection(Settings(broker, pki.Path("other-ca.pem")), 10),
              class_text::kTlsFailed);

    // The teacher listens over TLS as well.
    std::mutex mutex;
    CClassModel model("8C");
    auto teacher = MakeMosquittoLink();
    // The handler runs on the link's network thread, so every read of the model below takes the
    // same mutex.
    teacher->SetMessageHandler([&](const std::string& topic, const std::string& payload) {
        std::lock_guard lock(mutex);
        model.OnMessage(topic, payload, 0);
    });
    // The subscription is set before Connect, as the teacher in the broker test does.
    teacher->Subscribe(ClassSubscription("8C"), 1);
    std::string error;
    ASSERT_TRUE(teacher->Connect(Settings(broker, pki.Path("ca.pem")), std::nullopt, error))
        << error;
    // The result is not retained: the teacher must be listening before the station sends it.
    const auto connecting = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!teacher->IsConnected() && std::chrono::steady_clock::now() < connecting) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(teacher->IsConnected());

    // The outbox is named per process and emptied first, so results left from an earlier run are
    // not sent.
    const fs::path outbox =
        fs::temp_directory_path() / ("somatrix_tls_outbox_" + std::to_string(::getpid()));
    fs::remove_all(outbox);
    auto link = MakeMosquittoLink();
    CClassSettings settings = Settings(broker, pki.Path("ca.pem"));
    settings.m_strStation = "Tisch2";
    CStationPublisher station(*link, settings, outbox, "1.2.2");
    ASSERT_TRUE(station.Start(error)) << error;
    // The status message is what makes Tisch2 appear in Stations() before or alongside its result.
    station.SetState(EStationState::kMeasuring, {"CE"});
    CRecordingResult result;
    result.m_strFile = "rest.edf";
    result.m_strStart = "2026-03-02T09:15:00";
    result.m_dDurationS = 60;
    result.m_sensors = {"CE"};
    result.m_hrMean = 71.5;
    ASSERT_TRUE(station.QueueResult(result, error)) << error;

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    bool arrived = false;
    // The lock is taken only after each sleep and dropped at the end of each round, so the handler
    // is not kept waiting.
    while (!arrived && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::lock_guard lock(mutex);
        arrived = model.Results().size() == 1 && model.Stations().size() == 1;
    }
    ASSERT_TRUE(arrived);
    EXPECT_EQ(station.LastError(), "");
    // The lock is held until the test ends, so the model cannot change while its results are read.
    std::lock_guard lock(mutex);
    EXPECT_EQ(model.Results()[0].m_result.m_strStation, "Tisch2");
    // m_hrMean is optional and set above; 71.5 is exact in binary, so it must come back unchanged.
    EXPECT_DOUBLE_EQ(*model.Results()[0].m_result.m_hrMean, 71.5);
    EXPECT_EQ(model.RejectedCount(), 0u);
    fs::remove_all(outbox);
}

}  // namespace
}  // namespace somatrix
