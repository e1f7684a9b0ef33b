// CMqttLink over libmosquitto, with a network thread of its own that runs the library's loop and
// its reconnections: the library's callbacks, and so the link's handlers, all come from that
// thread. Not the library's own thread (mosquitto_loop_start): a disconnection that meets one of
// its reconnection attempts is forgotten, and mosquitto_loop_stop then waits for ever. Ours ends
// on our own flag, within kFlushSeconds, whatever the connection's state.
#include <mosquitto.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "classroom/class_texts.h"
#include "classroom/mqtt_link.h"

namespace somatrix {

namespace {

constexpr int kKeepAliveSeconds = 10;
constexpr int kLoopMilliseconds = 100;    // how long one turn of the loop waits for the network
constexpr int kMaxReconnectSeconds = 10;  // the longest pause between two attempts
constexpr double kFlushSeconds = 2;       // for the goodbye and what is queued before it

// call_once runs mosquitto_lib_init a single time in the process, however many links are built and
// from whichever thread.
void InitialiseLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

std::string ClientId() {
    std::random_device random;
    char id[32];
    // Each Connect draws a new random id, so a session the broker keeps for this client lasts only
    // across the network thread's reconnections of that Connect.
    std::snprintf(id, sizeof id, "somatrix-%08x%04x", random(), random() & 0xFFFFu);
    return id;
}

// Gives "host:port", which goes into the unreachable, lost-link and timeout texts.
std::string HostPort(const CBrokerAddress& address) {
    return address.m_strHost + ":" + std::to_string(address.m_nPort);
}

// What a refused connection or a lost link means, for the user.
std::string ConnectionText(int rc, const CBrokerAddress& address, bool connack) {
    // With `connack`, rc is the MQTT 3.1.1 CONNACK return code, where 2 means the identifier was
    // rejected. Otherwise it is a libmosquitto error code.
    if (connack) {
        switch (rc) {
            case 4:  // bad user name or password
            case 5:  // not authorised
                return class_text::kRefusedPassword;
            case 2:
                return class_text::kRefusedClientId;
            default:
                return class_text::kRefused + std::string(" (") + mosquitto_connack_string(rc) +
                       ")";
        }
    }
    switch (rc) {
        case MOSQ_ERR_TLS:
            return class_text::kTlsFailed;
        case MOSQ_ERR_EAI:
            return class_text::kHostUnknown + address.m_strHost;
        case MOSQ_ERR_CONN_REFUSED:
        case MOSQ_ERR_ERRNO:
        case MOSQ_ERR_NO_CONN:
            return class_text::kUnreachable + HostPort(address);
        case MOSQ_ERR_AUTH:
            return class_text::kRefusedPassword;
        case MOSQ_ERR_KEEPALIVE:
        case MOSQ_ERR_CONN_LOST:
            return class_text::kLinkLost + HostPort(address);
        default:
            // Any other library error keeps the lost-link text and appends the library's own
            // description of rc.
            return class_text::kLinkLost + HostPort(address) + " (" + mosquitto_strerror(rc) + ")";
    }
}

// The static callbacks get `this` back as `self` through the userdata given to mosquitto_new. They
// run on m_network, so flags read from other threads are atomics.
class CMosquittoLink : public CMqttLink {
public:
    CMosquittoLink() { InitialiseLibrary(); }
    // Disconnecting here joins the network thread before any member it uses is destroyed.
    ~CMosquittoLink() override { Disconnect(); }

    void SetConnectionHandler(ConnectionHandler handler) override {
        m_onConnection = std::move(handler);
    }
    void SetMessageHandler(MessageHandler handler) override { m_onMessage = std::move(handler); }
    void SetPublishedHandler(PublishedHandler handler) override {
        m_onPublished = std::move(handler);
    }

    bool Connect(const CClassSettings& settings, const std::optional<CMqttMessage>& will,
                 std::string& error) override {
        // Ending the previous client and thread first lets Connect be called again on a live link.
        Disconnect();
        const auto address = ParseBrokerUrl(settings.m_strBroker, error);
        if (!address) {
            return false;
        }
        m_address = *address;
        m_address.m_bTls = m_address.m_bTls || settings.m_bTls;
        // The clean-session flag is the inverse of m_bKeepSession.
        m_pClient = mosquitto_new(ClientId().c_str(), !settings.m_bKeepSession, this);
        if (m_pClient == nullptr) {
            error = class_text::kClientFailed;
            return false;
        }
        // Protocol 3.1.1 is the one whose CONNACK codes ConnectionText reads.
        mosquitto_int_option(m_pClient, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
        // An empty password is passed as nullptr, so only the user name is sent.
        if (!settings.m_strUser.empty() &&
            mosquitto_username_pw_set(
                m_pClient, settings.m_strUser.c_str(),
                settings.m_strPassword.empty() ? nullptr : settings.m_strPassword.c_str()) !=
                MOSQ_ERR_SUCCESS) {
            error = class_text::kClientFailed;
            // Fail destroys the half-built client and nulls m_pClient, so a later Disconnect does
            // nothing.
            return Fail();
        }
        if (will && mosquitto_will_set(m_pClient, will->m_strTopic.c_str(),
                                       static_cast<int>(will->m_strPayload.size()),
                                       will->m_strPayload.data(), will->m_nQos,
                                       will->m_bRetain) != MOSQ_ERR_SUCCESS) {
            error = class_text::kClientFailed;
            return Fail();
        }
        if (m_address.m_bTls) {
            // Checking the file here lets the error name the unreadable CA file rather than a
            // general TLS failure.
            if (!settings.m_strCaFile.empty() && !std::ifstream(settings.m_strCaFile)) {
                error = class_text::kCaUnreadable + settings.m_strCaFile;
                return Fail();
            }
            // Without a CA file, the operating system's certificate authorities are used.
            const int rc = settings.m_strCaFile.empty()
                               ? mosquitto_int_option(m_pClient, MOSQ_OPT_TLS_USE_OS_CERTS, 1)
                               : mosquitto_tls_set(m_pClient, settings.m_strCaFile.c_str(), nullptr,
                                                   nullptr, nullptr, nullptr);
            if (rc != MOSQ_ERR_SUCCESS) {
                error = class_text::kTlsFailed;
                return Fail();
            }
        }
        // All callbacks are set before the thread starts, so no event of the first connection goes
        // unhandled.
        mosquitto_connect_callback_set(m_pClient, &CMosquittoLink::OnConnect);
        mosquitto_disconnect_callback_set(m_pClient, &CMosquittoLink::OnDisconnect);
        mosquitto_publish_callback_set(m_pClient, &CMosquittoLink::OnPublish);
        mosquitto_message_callback_set(m_pClient, &CMosquittoLink::OnMessageArrived);
        mosquitto_log_callback_set(m_pClient, &CMosquittoLink::OnLog);
        // Other threads publish and subscribe: the library only queues, the loop sends.
        mosquitto_threaded_set(m_pClient, true);
        // The first attempt looks the host up, which may take seconds: never on the caller's
        // thread (the window's). A refused first attempt is not the end: the network thread
        // keeps trying, and the connection handler says what failed.
        m_network = std::thread([this] { Run(); });
        return true;
    }

    // The order matters: the flag and deadline are set first, the notification ends a reconnection
    // pause at once, and the disconnect is queued. The join then comes before mosquitto_destroy,
    // so the loop never runs on a destroyed client.
    void Disconnect() override {
        if (m_pClient == nullptr) {
            return;
        }
        {
            std::lock_guard lock(m_stopMutex);
            // The deadline is now plus 2 s. Run keeps turning the loop to flush the queue until a
            // turn fails or this passes.
            m_stopDeadline = std::chrono::steady_clock::now() +
                             std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(kFlushSeconds));
            m_bStopping = true;
        }
        m_stopChanged.notify_all();
        mosquitto_disconnect(m_pClient);  // queued: the loop sends it after what is queued
        if (m_network.joinable()) {
            m_network.join();
        }
        mosquitto_destroy(m_pClient);
        m_pClient = nullptr;
        // Resetting both flags leaves the link ready for another Connect.
        m_bConnected = false;
        m_bStopping = false;
    }

    bool IsConnected() const override { return m_bConnected; }

    int Publish(const CMqttMessage& message) override {
        if (m_pClient == nullptr) {
            return -1;
        }
        int mid = 0;
        const int rc =
            mosquitto_publish(m_pClient, &mid, message.m_strTopic.c_str(),
                              static_cast<int>(message.m_strPayload.size()),
                              message.m_strPayload.data(), message.m_nQos, message.m_bRetain);
        // The id is the one OnPublish later hands to the published handler for this message.
        return rc == MOSQ_ERR_SUCCESS ? mid : -1;
    }

    // The pattern is recorded even while disconnected, and OnConnect subscribes to it then; that
    // is why true is returned without a connection. A pattern given twice is kept, and renewed,
    // twice.
    bool Subscribe(const std::string& pattern, int qos) override {
        {
            std::lock_guard lock(m_mutex);
            m_subscriptions.emplace_back(pattern, qos);
        }
        return m_pClient == nullptr || !m_bConnected ||
               mosquitto_subscribe(m_pClient, nullptr, pattern.c_str(), qos) == MOSQ_ERR_SUCCESS;
    }

private:
    bool Fail() {
        mosquitto_destroy(m_pClient);
        m_pClient = nullptr;
        return false;
    }

    // The network thread: the first attempt, then the library's loop, a new attempt after each
    // loss (sooner at first, then every kMaxReconnectSeconds), until Disconnect.
    void Run() {
        // The first attempt is made here on the network thread. A failure is reported unless a
        // stop is under way, and the loop below then retries.
        int rc = mosquitto_connect_async(m_pClient, m_address.m_strHost.c_str(), m_address.m_nPort,
                                         kKeepAliveSeconds);
        if (rc != MOSQ_ERR_SUCCESS && !m_bStopping) {
            Report(false, ConnectionText(rc, m_address, false));
        }
        int attempts = 0;
        for (;;) {
            if (rc == MOSQ_ERR_SUCCESS) {
                // One turn of the library's loop waits up to kLoopMilliseconds for the network.
                rc = mosquitto_loop(m_pClient, kLoopMilliseconds, 1);
            }
            // While stopping, successful turns go on flushing what is queued. Run ends at the
            // first failed turn or at the deadline, whichever comes first.
            if (m_bStopping && (rc != MOSQ_ERR_SUCCESS || StopDeadlinePassed())) {
                return;
            }
            if (rc == MOSQ_ERR_SUCCESS) {
                // The back-off is reset only once connected. Turns that still await the CONNACK
                // keep it, so a broker that refuses each attempt is retried ever more slowly.
                attempts = m_bConnected ? 0 : attempts;
                continue;
            }
            // Successive failures give pauses of 0, 1, 4, 9, 10, 10 s. Attempts are capped at 10,
            // so the square never grows past 100.
            const int pause = std::min(kMaxReconnectSeconds, attempts * attempts);
            attempts = std::min(attempts + 1, kMaxReconnectSeconds);
            {
                std::unique_lock lock(m_stopMutex);
                // The predicate returns true as soon as Disconnect sets m_bStopping, which ends
                // the thread without another attempt. Otherwise the wait lasts the whole pause.
                if (m_stopChanged.wait_for(lock, std::chrono::seconds(pause),
                                           [this] { return m_bStopping.load(); })) {
                    return;
                }
            }
            // Never blocks: a host that does not answer cannot hold Disconnect up.
            rc = mosquitto_reconnect_async(m_pClient);
        }
    }

    bool StopDeadlinePassed() {
        std::lock_guard lock(m_stopMutex);
        return std::chrono::steady_clock::now() >= m_stopDeadline;
    }

    // Report tolerates an unset handler, so a link with no connection handler still connects.
    void Report(bool connected, const std::string& text) {
        if (m_onConnection) {
            m_onConnection(connected, text);
        }
    }

    // A nonzero rc is the broker's refusal in its CONNACK.
    static void OnConnect(struct mosquitto* client, void* self, int rc) {
        auto* link = static_cast<CMosquittoLink*>(self);
        if (rc != 0) {
            link->m_bRefused = true;  // the disconnection that follows says nothing more
            link->Report(false, ConnectionText(rc, link->m_address, true));
            return;
        }
        // The subscriptions are copied under the lock and subscribed outside it, so a Subscribe on
        // another thread is never held up by the library calls.
        std::vector<std::pair<std::string, int>> subscriptions;
        {
            std::lock_guard lock(link->m_mutex);
            subscriptions = link->m_subscriptions;
        }
        for (const auto& [pattern, qos] : subscriptions) {
            mosquitto_subscribe(client, nullptr, pattern.c_str(), qos);
        }
        link->m_bRefused = false;
        // The flag is set before Report, so a handler that calls IsConnected already sees true.
        link->m_bConnected = true;
        link->Report(true, {});
    }

    // A TLS handshake that fails on the network thread (a certificate the CA file does not
    // vouch for, a server that does not speak TLS) reaches neither the connect nor the
    // disconnect handler: the library only logs OpenSSL's error and tries again later.
    static void OnLog(struct mosquitto*, void* self, int level, const char* text) {
        // The "OpenSSL Error" prefix counts only before a connection and outside a stop. It is
        // reported once as a TLS failure, and m_bRefused silences the disconnection that may
        // follow.
        auto* link = static_cast<CMosquittoLink*>(self);
        if ((level & MOSQ_LOG_ERR) != 0 && text != nullptr &&
            std::strncmp(text, "OpenSSL Error", 13) == 0 && !link->m_bConnected &&
            !link->m_bStopping) {
            link->m_bRefused = true;  // a disconnection that may follow says nothing more
            link->Report(false, class_text::kTlsFailed);
        }
    }

    static void OnDisconnect(struct mosquitto*, void* self, int rc) {
        auto* link = static_cast<CMosquittoLink*>(self);
        link->m_bConnected = false;
        // exchange(false) both tests and clears the flag, so one refusal silences exactly one
        // disconnection report.
        if (!link->m_bStopping && !link->m_bRefused.exchange(false)) {
            link->Report(false, ConnectionText(rc, link->m_address, false));
        }
    }

    static void OnPublish(struct mosquitto*, void* self, int mid) {
        auto* link = static_cast<CMosquittoLink*>(self);
        if (link->m_onPublished) {
            link->m_onPublished(mid);
        }
    }

    static void OnMessageArrived(struct mosquitto*, void* self,
                                 const struct mosquitto_message* message) {
        auto* link = static_cast<CMosquittoLink*>(self);
        if (link->m_onMessage && message != nullptr && message->topic != nullptr) {
            const char* payload = static_cast<const char*>(message->payload);
            // A null payload becomes an empty string, and a negative payloadlen is clamped to 0.
            link->m_onMessage(
                message->topic,
                payload == nullptr
                    ? std::string()
                    : std::string(payload, static_cast<size_t>(std::max(0, message->payloadlen))));
        }
    }

    struct mosquitto* m_pClient = nullptr;
    std::thread m_network;
    // The stop deadline is guarded by this mutex too, because Disconnect writes it while Run reads
    // it.
    std::mutex m_stopMutex;  // with m_stopChanged: wakes the network thread's pause
    std::condition_variable m_stopChanged;
    std::chrono::steady_clock::time_point m_stopDeadline;
    CBrokerAddress m_address;
    std::atomic<bool> m_bConnected{false};
    std::atomic<bool> m_bStopping{false};
    std::atomic<bool> m_bRefused{false};
    ConnectionHandler m_onConnection;
    MessageHandler m_onMessage;
    PublishedHandler m_onPublished;
    // This mutex guards only m_subscriptions, which Subscribe callers and OnConnect on the network
    // thread share.
    std::mutex m_mutex;
    std::vector<std::pair<std::string, int>> m_subscriptions;
};

}  // namespace

std::optional<CBrokerAddress> ParseBrokerUrl(std::string_view url, std::string& error) {
    CBrokerAddress out;
    std::string_view rest = url;
    if (rest.rfind("mqtts://", 0) == 0) {
        out.m_bTls = true;
        out.m_nPort = 8883;
        rest.remove_prefix(8);
    } else if (rest.rfind("mqtt://", 0) == 0) {
        rest.remove_prefix(7);
    } else if (rest.find("://") != std::string_view::npos) {
        error = class_text::kBadAddress + std::string(url);
        return std::nullopt;
    }
    if (!rest.empty() && rest.back() == '/') {
        rest.remove_suffix(1);
    }
    std::string_view host = rest;
    if (!rest.empty() && rest.front() == '[') {  // [::1]:1883
        const size_t close = rest.find(']');
        if (close == std::string_view::npos) {
            error = class_text::kBadAddress + std::string(url);
            return std::nullopt;
        }
        host = rest.substr(1, close - 1);
        rest.remove_prefix(close + 1);
    } else {
        // Without a colon, rfind gives npos, so the whole rest is the host and rest becomes empty.
        const size_t colon = rest.rfind(':');
        host = rest.substr(0, colon);
        rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon);
    }
    if (!rest.empty()) {
        // Between 2 and 6 characters allows a colon and one to five digits. The range check below
        // then rules out 0 and values above 65535.
        if (rest.front() != ':' || rest.size() < 2 || rest.size() > 6) {
            error = class_text::kBadAddress + std::string(url);
            return std::nullopt;
        }
        long port = 0;
        for (const char c : rest.substr(1)) {
            if (c < '0' || c > '9') {
                error = class_text::kBadAddress + std::string(url);
                return std::nullopt;
            }
            port = port * 10 + (c - '0');
        }
        if (port < 1 || port > 65535) {
            error = class_text::kBadAddress + std::string(url);
            return std::nullopt;
        }
        out.m_nPort = static_cast<int>(port);
    }
    // An empty host, or one holding a slash, space, '@', '?' or '#', is refused.
    if (host.empty() || host.find_first_of("/ @?#") != std::string_view::npos) {
        error = class_text::kBadAddress + std::string(url);
        return std::nullopt;
    }
    out.m_strHost = host;
    return out;
}

std::unique_ptr<CMqttLink> MakeMosquittoLink() {
    return std::make_unique<CMosquittoLink>();
}

// Only the first report counts; later ones are ignored through `done`. An empty outcome means the
// broker accepted the connection.
std::string TestBrokerConnection(const CClassSettings& settings, double timeoutSeconds) {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    std::string outcome;
    CMosquittoLink link;
    link.SetConnectionHandler([&](bool connected, const std::string& text) {
        std::lock_guard lock(mutex);
        if (!done) {
            done = true;
            outcome = connected ? std::string() : text;
        }
        changed.notify_all();
    });
    std::string error;
    // Connect's false is a settings error found before any thread starts, so it is returned at
    // once.
    if (!link.Connect(settings, std::nullopt, error)) {
        return error;
    }
    std::unique_lock lock(mutex);
    const bool answered =
        changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&] { return done; });
    if (!answered) {
        const auto address = ParseBrokerUrl(settings.m_strBroker, error);
        outcome = class_text::kTimedOut + (address ? HostPort(*address) : settings.m_strBroker);
    }
    // The lock is released before Disconnect, because Disconnect joins the network thread, whose
    // handler takes the same mutex. Joining there also keeps the handler from touching these
    // locals after return.
    lock.unlock();
    link.Disconnect();
    return outcome;
}

}  // namespace somatrix
