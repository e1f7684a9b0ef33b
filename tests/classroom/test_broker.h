#pragma once
// A real Mosquitto broker for one test: on a free localhost port, with a configuration, password
// file and persistence folder of its own in a temporary folder, never the system's service.
// Stop and Start again keep the port and the persisted state, as a restarted broker does.
// With a server certificate and key the listener speaks TLS only (mqtts://).
// However the test ends, even by a crash, the broker ends with it and never holds the test's
// output open (ctest waits for that output to close before it reports the test).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace somatrix::testing {

struct CBrokerTls {
    std::string m_strCertFile;  // PEM, signed by the CA the stations are given
    std::string m_strKeyFile;
};

class CTestBroker {
public:
    // `users`: "name:password" lines; none lets anyone in.
    explicit CTestBroker(const std::vector<std::string>& users = {},
                         const std::optional<CBrokerTls>& tls = std::nullopt)
        : m_bTls(tls.has_value()) {
        char pattern[] = "/tmp/somatrix-broker-XXXXXX";
        m_folder = ::mkdtemp(pattern);
        m_nPort = FreePort();
        std::ofstream conf(m_folder / "mosquitto.conf");
        conf << "listener " << m_nPort << " 127.0.0.1\n";
        if (tls) {
            conf << "certfile " << tls->m_strCertFile << "\nkeyfile " << tls->m_strKeyFile << "\n";
        }
        conf << "persistence true\npersistence_location " << m_folder.string() << "/\n"
             << "log_dest file " << (m_folder / "broker.log").string() << "\n";
        if (::getuid() == 0) {
            conf << "user root\n";  // started as root it would drop to "mosquitto": no access here
        }
        if (users.empty()) {
            conf << "allow_anonymous true\n";
        } else {
            std::ofstream passwords(m_folder / "passwords");
            for (const std::string& user : users) {
                passwords << user << "\n";
            }
            passwords.close();
            // Hashes the plain passwords in place, as the README's class setup does.
            const std::string command =
                "mosquitto_passwd -U " + (m_folder / "passwords").string() + " 2>/dev/null";
            m_bUsable = std::system(command.c_str()) == 0;
            conf << "allow_anonymous false\npassword_file " << (m_folder / "passwords").string()
                 << "\n";
        }
        conf.close();
        m_bUsable = m_bUsable && Start();
    }
    ~CTestBroker() {
        Stop();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    bool Usable() const { return m_bUsable; }
    int Port() const { return m_nPort; }
    std::string Url() const {
        return (m_bTls ? "mqtts://127.0.0.1:" : "mqtt://127.0.0.1:") + std::to_string(m_nPort);
    }

    // Starts the broker and waits until it takes connections; a broker that does not is ended.
    bool Start() {
        const std::string program = Program();
        const std::string conf = (m_folder / "mosquitto.conf").string();
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("-c"),
                        const_cast<char*>(conf.c_str()), nullptr};
        if (program.empty()) {
            return false;
        }
        const pid_t parent = ::getpid();
        m_pid = ::fork();
        if (m_pid < 0) {
            return false;
        }
        if (m_pid == 0) {
            // Only async-signal-safe calls from here: the test may have threads of its own.
            // The kernel ends the broker when the thread that started it dies (this one, the
            // test's), so a crashed test leaves no broker behind.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) {
                ::_exit(127);  // the test died before the line above took effect
            }
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execv(program.c_str(), argv);
            ::_exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (Accepts()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        Stop();
        return false;
    }
    // Ends the broker as the system stops it (it saves its state first); one that does not end
    // is killed. Either way it is reaped.
    void Stop() {
        if (m_pid <= 0) {
            return;
        }
        ::kill(m_pid, SIGTERM);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (::waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_pid = -1;
    }

private:
    static std::string Program() {
        for (const char* path :
             {"/usr/sbin/mosquitto", "/usr/bin/mosquitto", "/usr/local/sbin/mosquitto"}) {
            if (::access(path, X_OK) == 0) {
                return path;
            }
        }
        return {};
    }
    static int FreePort() {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(s);
        return ntohs(address.sin_port);
    }
    bool Accepts() const {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(m_nPort));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(s);
        return ok;
    }

    std::filesystem::path m_folder;
    int m_nPort = 0;
    pid_t m_pid = -1;
    bool m_bUsable = true;
    bool m_bTls = false;
};

}  // namespace somatrix::testing
