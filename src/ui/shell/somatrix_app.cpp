/*
 * Parses the command line, builds the device access (real serial ports, or the simulated sensors
 * of --demo), creates and shows the main frame, then hands the frame, the script options and the
 * devices to the unattended-run driver. InitInstance fixes the order: options first, stored
 * settings next, then devices, since the frame is built on them, and the driver last, because it
 * drives a frame that already exists. The destructor undoes this in reverse. A bad option or
 * --help stops InitInstance before any window exists, with m_nExitCode set to 2 or 0.
 */
#include "ui/shell/somatrix_app.h"

#include <QLibraryInfo>
#include <QSettings>
#include <QTranslator>
#include <algorithm>
#include <cstdio>

#include "platform/program_folder.h"
#include "protocol/catalogue.h"
#include "protocol/frame.h"
#include "sim_options.h"
#include "ui/monitor/device_access.h"
#include "ui/monitor/somatrix_view.h"
#include "ui/shell/app_look.h"
#include "ui/shell/command_ids.h"
#include "ui/shell/main_frame.h"
#include "ui/shell/screen_fit.h"

namespace somatrix {

namespace {

// Options of the simulator that take a value and are accepted after --demo: its sensors, its
// faults and its subject (somatrix-sim --help says what each does; the simulator checks them).
const char* const kSimValueOptions[] = {
    "--sensors", "--seed",   "--latency",    "--slow",    "--silent",  "--device",
    "--date",    "--stray",  "--bit-errors", "--drop",    "--garbage", "--disconnect-after",
    "--corrupt", "--junk",   "--lose",       "--stall",   "--noise",   "--wander",
    "--hum",     "--motion", "--ectopic",    "--exercise"};

// Exact match only, so a form such as "--seed=5" is not taken here and ParseStartOptions reports
// it as an unknown option.
bool IsSimValueOption(const QString& arg) {
    for (const char* option : kSimValueOptions) {
        if (arg == QLatin1String(option)) {
            return true;
        }
    }
    return false;
}

// Room for the operation panel and the explanation panel side by side.
constexpr int kInitialWidth = 1366;
// On a screen 768 pixels high, 860 plus at least a 34-pixel title and a 4-pixel border can never
// fit, so ShowFitted maximizes the window there.
constexpr int kInitialHeight = 860;

}  // namespace

// The fixed text ends with the list of sensor codes from SensorCodeList, so the usage always names
// the codes the catalogue knows.
QString StartUsage() {
    return QString::fromUtf8(
               "usage: somatrix [FILE]\n"
               "       somatrix --demo [--sensors CE,C9,...|all] [--seed N] [subject] "
               "[simulator faults] [FILE]\n"
               "\n"
               "  FILE        a review file (.dat, .eeg) or an EDF+ recording (.edf) opened in\n"
               "              review mode\n"
               "  --demo      simulated sensors on the port \"SIM\" (all fourteen by default)\n"
               "  --sensors   the simulated sensors, comma-separated type codes\n"
               "  --seed N    the simulated subject\n"
               "  subject     --exercise T:BPM (from T seconds on the heart beats BPM times a\n"
               "              minute; the 演示 menu's 运动 and 休息 do it live), --noise MV,\n"
               "              --wander MV, --hum MV, --motion MV, --ectopic P\n"
               "  faults      --stray P, --bit-errors P, --drop P, --garbage MS[:N],\n"
               "              --disconnect-after MS, --slow TT[:MS], --silent TT, --latency MS,\n"
               "              --corrupt P, --junk P, --lose P, --stall P[:MS]\n"
               "\n"
               "Unattended runs:\n"
               "  --measure TT        scan, select sensor TT (hexadecimal type code) and start\n"
               "  --screenshot FILE   write a picture of the window to FILE before quitting\n"
               "  --quit-after S      close the window S seconds after start-up (with --measure:\n"
               "                      after Start, or at once when the sensor is not found)\n"
               "  --unplug-after S    pull the simulated cable S seconds after Start; the sensors\n"
               "                      come back 3 s later on the next port name (SIM2, ...)\n"
               "  --channels TT,TT    open 多通道测量…, tick these sensors (one to four, each on\n"
               "                      its own simulated port) and start the live channels\n"
               "  --record-edf        with --measure: record the waveform into the Data folder "
               "(EDF+)\n"
               "  --class-board       open the class board (View menu) with the window\n"
               "  --stats             print CPU time, paints per second, the delay from arrival "
               "to\n"
               "                      paint and the longest stall during the scan when quitting\n"
               "\n"
               "Sensor type codes (--sensors, --measure):\n") +
           QString::fromStdString(SensorCodeList());
}

// Index 0 is the program name. An option that takes a value consumes the next argument by
// advancing i. options is reset first, so no value from an earlier call survives.
bool ParseStartOptions(const QStringList& args, CStartOptions& options, QString& error) {
    options = CStartOptions{};
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--demo")) {
            options.m_bDemo = true;
        } else if (arg == QLatin1String("--stats")) {
            options.m_script.m_bStats = true;
        } else if (arg == QLatin1String("--class-board")) {
            options.m_bClassBoard = true;
        } else if (arg == QLatin1String("--record-edf")) {
            options.m_script.m_bRecordEdf = true;
        } else if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            options.m_bHelp = true;
        } else if (arg == QLatin1String("--channels")) {
            // A trailing "--channels" with nothing after it is an error here, not an empty list.
            if (i + 1 >= args.size()) {
                error = QStringLiteral("missing value after %1").arg(arg);
                return false;
            }
            const QStringList codes = args[++i].split(QLatin1Char(','));
            for (const QString& code : codes) {
                bool ok = false;
                const int type = code.toInt(&ok, 16);
                // Codes are hexadecimal: "CE,C9" gives 0xCE and 0xC9. Zero, anything above 0xFF
                // and a list of five or more codes are all rejected. The count test is made for
                // the first code already, so five codes fail before any is stored.
                if (!ok || type <= 0 || type > 0xFF || codes.size() > 4) {
                    error = QStringLiteral("bad value for --channels: %1").arg(args[i]);
                    return false;
                }
                options.m_script.m_sessionTypes.push_back(type);
            }
        } else if (arg == QLatin1String("--measure") || arg == QLatin1String("--screenshot") ||
                   arg == QLatin1String("--quit-after") || arg == QLatin1String("--unplug-after")) {
            if (i + 1 >= args.size()) {
                error = QStringLiteral("missing value after %1").arg(arg);
                return false;
            }
            const QString value = args[++i];
            bool ok = true;
            if (arg == QLatin1String("--measure")) {
                // The code is stored even when invalid, but the function then returns false, so it
                // is never used.
                const int code = value.toInt(&ok, 16);
                ok = ok && code >= 0 && code <= 0xFF;
                options.m_script.m_nMeasureType = code;
            } else if (arg == QLatin1String("--screenshot")) {
                ok = !value.isEmpty();
                options.m_script.m_strScreenshot = value;
            } else {
                // Seconds may be fractional: "2.5" gives 2500 ms. The 86400 s ceiling keeps
                // seconds × 1000 within an int.
                const double seconds = value.toDouble(&ok);
                ok = ok && seconds >= 0 && seconds <= 86400;
                (arg == QLatin1String("--quit-after") ? options.m_script.m_nQuitAfterMs
                                                      : options.m_script.m_nUnplugAfterMs) =
                    static_cast<int>(seconds * 1000);
            }
            if (!ok) {
                error = QStringLiteral("bad value for %1: %2").arg(arg, value);
                return false;
            }
        } else if (IsSimValueOption(arg)) {
            if (i + 1 >= args.size()) {
                error = QStringLiteral("missing value after %1").arg(arg);
                return false;
            }
            // The simulator's options are kept as option/value pairs, unchecked here, and handed
            // on to ParseSimOptions in CreateDevices.
            options.m_simArgs.push_back(arg.toStdString());
            options.m_simArgs.push_back(args[++i].toStdString());
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            error = QStringLiteral("unknown option %1").arg(arg);
            return false;
        } else if (options.m_strFile.isEmpty()) {
            options.m_strFile = arg;
        } else {
            error = QStringLiteral("more than one file: %1").arg(arg);
            return false;
        }
    }
    // This is checked after the loop, so --demo may come before or after the simulator options.
    // The error names the first simulator option that was given.
    if (!options.m_simArgs.empty() && !options.m_bDemo) {
        error = QStringLiteral("%1 needs --demo").arg(QString::fromStdString(options.m_simArgs[0]));
        return false;
    }
    return true;
}

CSomatrixApp::CSomatrixApp(int& argc, char** argv) : QApplication(argc, argv) {
    // The default QSettings() used throughout the program finds its store through these
    // organization and application names.
    setOrganizationName(QString::fromUtf8(kRegistryKey));
    setApplicationName(QStringLiteral("Somatrix"));
    setApplicationDisplayName(QStringLiteral("Somatrix"));
    // Every text of the program is Chinese, so the toolkit's own (the buttons of message boxes
    // and file dialogs, the reasons a file or a serial port could not be opened) are too,
    // whatever the desktop's language; English when not installed.
    for (const char* catalogue : {"qtbase_zh_CN", "qtserialport_zh_CN"}) {
        // The translator is parented to the application, and one that finds no catalogue in Qt's
        // translations folder is deleted rather than installed.
        auto* translator = new QTranslator(this);
        if (translator->load(QLatin1String(catalogue),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            installTranslator(translator);
        } else {
            delete translator;
        }
    }
}

CSomatrixApp::~CSomatrixApp() {
    // The frame's panel still talks to the devices while it closes.
    m_pDriver.reset();
    m_pFrame.reset();
    m_pDevices.reset();
}

void CSomatrixApp::LoadStdProfileSettings() {
    QSettings settings;
    // A stored look outside the known range falls back to the default.
    m_nAppLook = settings.value(QStringLiteral("ApplicationLook"), ids::kDefaultLook).toInt();
    if (m_nAppLook < ids::kLookFirst || m_nAppLook > ids::kLookLast) {
        m_nAppLook = ids::kDefaultLook;
    }
    m_recentFiles.clear();
    settings.beginGroup(QStringLiteral("Recent File List"));
    // Entries File1 up to kRecentFileCount are read; missing or empty ones are skipped, so the
    // list keeps its order without gaps.
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString file = settings.value(QStringLiteral("File%1").arg(i)).toString();
        if (!file.isEmpty()) {
            m_recentFiles << file;
        }
    }
    settings.endGroup();
}

void CSomatrixApp::SetAppLook(int look) {
    // No range check is made here; an out-of-range value is replaced the next time
    // LoadStdProfileSettings reads it.
    m_nAppLook = look;
    QSettings().setValue(QStringLiteral("ApplicationLook"), look);
}

bool CSomatrixApp::CreateDevices() {
    if (!m_options.m_bDemo) {
        m_pDevices = std::make_unique<CSystemDevices>();
        return true;
    }
    // ParseSimOptions reads argv like a main(): element 0 is the program name and the options
    // start at 1. The pointers refer to the strings in m_simArgs, which stay alive for the call.
    std::vector<const char*> argv = {"somatrix"};
    for (const std::string& arg : m_options.m_simArgs) {
        argv.push_back(arg.c_str());
    }
    CSimOptions sim;
    std::string error;
    if (!ParseSimOptions(static_cast<int>(argv.size()), argv.data(), sim, error)) {
        std::fprintf(stderr, "somatrix: %s\n", error.c_str());  // with the codes where they matter
        // An exit code of 2 marks bad simulator options, the same as a bad option of the program
        // itself.
        m_nExitCode = 2;
        return false;
    }
    auto demo = std::make_unique<CDemoDevices>(BuildSimBus(sim));
    // The factory keeps its own copy of sim, so every bus it builds later has the same sensors and
    // faults as the first.
    demo->SetBusFactory([sim] { return BuildSimBus(sim); });
    // Each sensor on a port of its own too, for a live session: those named with --sensors,
    // else the four of the two-signal lessons (ECG, pulse, heart sound, respiration).
    CSimOptions separate = sim;
    // The search looks through the collected option/value pairs for the option name "--sensors"
    // itself.
    if (std::find(m_options.m_simArgs.begin(), m_options.m_simArgs.end(), "--sensors") ==
        m_options.m_simArgs.end()) {
        separate.m_types = {type::kEcg, type::kPulse, type::kHeartSound, type::kRespiration};
    }
    demo->AddSeparatePorts(BuildSeparateBuses(separate), separate.m_types);
    m_pDevices = std::move(demo);
    return true;
}

bool CSomatrixApp::InitInstance() {
    QString error;
    if (!ParseStartOptions(arguments(), m_options, error)) {
        std::fprintf(stderr, "somatrix: %s\n%s", error.toLocal8Bit().data(),
                     StartUsage().toLocal8Bit().data());
        // An exit code of 2 marks a usage error. The message and the usage go to stderr; for
        // --help the usage goes to stdout with an exit code of 0.
        m_nExitCode = 2;
        return false;
    }
    if (m_options.m_bHelp) {
        std::fputs(StartUsage().toLocal8Bit().data(), stdout);
        m_nExitCode = 0;
        return false;
    }
    // Settings are read before the frame exists, so the look and the recent files are known when
    // it is built.
    LoadStdProfileSettings();
    if (!CreateDevices()) {
        return false;
    }

    m_pFrame =
        std::make_unique<CMainFrame>(*m_pDevices, QString::fromStdString(GetProgramFolder()));
    // This replaces the look read from the settings with the one actually in use once the frame is
    // built. LookChanged keeps it current afterwards.
    m_nAppLook = CurrentApplicationLook();
    connect(m_pFrame.get(), &CMainFrame::LookChanged, this,
            [this](int look) { m_nAppLook = look; });
    m_pFrame->setWindowTitle(QStringLiteral("组合式电生理传感器采集程序"));
    // The window fits itself to the screen: the 1366×860 it asks for when that fits with its
    // frame, maximized otherwise.
    ShowFitted(*m_pFrame, QSize(kInitialWidth, kInitialHeight));

    if (!m_options.m_strFile.isEmpty()) {
        // Opened once the event loop runs and the window has painted, so the window shows at
        // once however long the recording.
        m_pFrame->View()->OpenReviewFileWhenShown(m_options.m_strFile);
    }
    if (m_options.m_bClassBoard) {
        // The class board opens before the driver starts, so a scripted run begins with it already
        // showing.
        m_pFrame->ExecuteCommand(ids::kClassBoard);
    }
    m_pDriver = std::make_unique<CDemoDriver>(*m_pFrame, m_options.m_script, *m_pDevices);
    m_pDriver->Start();
    return true;
}

}  // namespace somatrix
