#pragma once
// The connection to the class's MQTT broker, behind an interface so that the publisher and the
// teacher's model never see the client library. CClassSettings is what the settings dialog and
// the command line fill in.
//
// Threads: the link runs its own network thread. The connection, message and published handlers are
// called on that thread (never on the caller's), one at a time; a window hands them over to its
// own thread. Connect, Publish, Subscribe and Disconnect may be called from any thread and never
// wait for the network (Connect looks the host up on a thread of its own; Disconnect waits for
// the network thread to end). A failed first attempt is reported to the connection handler from
// that thread as well.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace somatrix {

struct CClassSettings {
    std::string m_strBroker;  // "mqtt://host:port" or "mqtts://host:port"
    std::string m_strClass;
    std::string m_strStation;  // empty for the teacher
    std::string m_strUser;
    std::string m_strPassword;
    bool m_bTls = false;      // also implied by mqtts://
    std::string m_strCaFile;  // PEM; empty: the system's certificate authorities
    // The teacher's link: the broker keeps the subscription and queues the results (QoS 1)
    // while the link is down, across a restart of a broker that persists its state, so that a
    // station that is back first loses nothing.
    bool m_bKeepSession = false;
    // Publishing is off until broker, class and station are set.
    bool IsComplete() const {
        return !m_strBroker.empty() && !m_strClass.empty() && !m_strStation.empty();
    }
};

struct CBrokerAddress {
    std::string m_strHost;
    int m_nPort = 1883;
    bool m_bTls = false;
};
// "mqtt://host[:port]" (1883) or "mqtts://host[:port]" (8883); also "host[:port]". nullopt with
// a Chinese `error` otherwise.
std::optional<CBrokerAddress> ParseBrokerUrl(std::string_view url, std::string& error);

struct CMqttMessage {
    std::string m_strTopic;
    std::string m_strPayload;
    int m_nQos = 0;
    bool m_bRetain = false;
};

class CMqttLink {
public:
    // `connected` false comes with a Chinese text of what failed or why the link was lost.
    using ConnectionHandler = std::function<void(bool connected, const std::string& text)>;
    using MessageHandler =
        std::function<void(const std::string& topic, const std::string& payload)>;
    // The broker acknowledged the QoS 1 message with this id (Publish's return).
    using PublishedHandler = std::function<void(int messageId)>;

    virtual ~CMqttLink() = default;

    // Set before Connect.
    virtual void SetConnectionHandler(ConnectionHandler handler) = 0;
    virtual void SetMessageHandler(MessageHandler handler) = 0;
    virtual void SetPublishedHandler(PublishedHandler handler) = 0;

    // Starts connecting in the background and keeps reconnecting (1 s, growing to 10 s) until
    // Disconnect; `will` is what the broker publishes if the link dies. False with a Chinese
    // `error` for settings that cannot work (bad address, unreadable CA file).
    virtual bool Connect(const CClassSettings& settings, const std::optional<CMqttMessage>& will,
                         std::string& error) = 0;
    // Sends what is queued, then closes cleanly (no will) and ends the network thread.
    virtual void Disconnect() = 0;
    virtual bool IsConnected() const = 0;
    // The message id, or -1 when the client refused the message at once (not connected for
    // QoS 0, too large).
    virtual int Publish(const CMqttMessage& message) = 0;
    // Kept and renewed on every reconnection.
    virtual bool Subscribe(const std::string& pattern, int qos) = 0;
};

// The link over libmosquitto.
std::unique_ptr<CMqttLink> MakeMosquittoLink();

// Connects once and says in Chinese what failed (refused password, unreachable host, TLS), or
// returns an empty text when the broker took the connection. Waits at most `timeoutSeconds`.
std::string TestBrokerConnection(const CClassSettings& settings, double timeoutSeconds);

}  // namespace somatrix
