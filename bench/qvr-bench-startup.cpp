// The application's start, each in a process of its own against the demo service on loopback:
// from the spawn of the process to the home screen filled (every picture in view drawn), as the
// program starts (Application::main with the application's delegate and storyboard, the terms
// accepted on an earlier start, so the splash comes, then the home screen), beside a bare Qt
// Widgets window of the same size shown in the same run. Each child gets fresh user directories
// and a settings file of its own. Then the resident memory of the application after the home
// screen and after opening the A-to-Z tab over a 2,000-series catalogue.
// Usage: qvr-bench-startup; it runs itself with --child app|listing for the application.

#include "HomeFilled.h"
#include "PeakMemory.h"

#include "app/QVRAppDelegate.h"
#include "app/QVRStoryboard.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/BuildSettings.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "screens/listing/QVRProgramListingViewController.h"
#include "screens/terms/QVRTermsConditionsViewController.h"
#include "tools/demo-service/DemoService.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr int kRounds = 7;
constexpr int kTimeoutMs = 60000;
constexpr int kListingSeries = 2000;
constexpr int kSettleMs = 600;
const char* const kReady = "ready";

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double megabytes(qint64 bytes) {
    return double(bytes) / (1024.0 * 1024.0);
}

void report(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// A moment of the child's start on the monotonic clock, which parent and child share.
void reportMoment(const char* name) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("at %s %lld\n", name,
                qlonglong(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    std::fflush(stdout);
}

// The resident memory now, or its peak so far.
void reportResident(const char* name, const char* field = "VmRSS:") {
    std::printf("rss %s %lld\n", name, qlonglong(PeakMemory::statusBytes(field)));
    std::fflush(stdout);
}

// --- In the child that runs the application ---

bool g_openListing = false;

int listedSeries(const QVRProgramListingViewController& listing) {
    int count = 0;
    for (int section = 0; section < listing.sections().sectionCount(); ++section)
        count += int(listing.sections().seriesInSection(section).size());
    return count;
}

// The A-to-Z tab opened as a tap on it would; its memory once it lists the whole catalogue.
void openListing() {
    auto* tabs = qobject_cast<TabBarController*>(
        Application::sharedApplication()->window()->rootViewController());
    if (!tabs) {
        QCoreApplication::exit(1);
        return;
    }
    tabs->setSelectedIndex(1);
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [tabs, poll] {
        auto* navigation = qobject_cast<NavigationController*>(tabs->selectedViewController());
        auto* listing =
            navigation
                ? qobject_cast<QVRProgramListingViewController*>(navigation->topViewController())
                : nullptr;
        if (!listing || listedSeries(*listing) < kListingSeries)
            return;
        poll->deleteLater();
        // Once the table has been laid out and painted.
        QTimer::singleShot(kSettleMs, qApp, [] {
            reportResident("listing");
            reportResident("peak", "VmHWM:");
            QCoreApplication::exit(0);
        });
    });
    poll->start(20);
}

void homeFilled() {
    report(kReady);
    if (!g_openListing) {
        QCoreApplication::exit(0);
        return;
    }
    // Once the splash has faded out.
    QTimer::singleShot(kSettleMs, qApp, [] {
        reportResident("home");
        openListing();
    });
}

// Runs from the application object's constructor, before anything is shown.
void watchHome() {
    reportMoment("application");
    (new HomeFilled(homeFilled))->setParent(qApp);
}

int runApplication(int argc, char* argv[]) {
    qAddPreRoutine(watchHome);
    qRegisterMetaType<QVRAppDelegate*>();
    Application::setMainStoryboard([] { return new QVRStoryboard; });
    return Application::main(argc, argv, QString(), QVRAppDelegate::staticMetaObject.className());
}

// --- In the parent ---

// A child's own user directories and settings file, gone with it.
class ChildHome {
public:
    ChildHome(const QString& demoSettings, const QString& demoHost, const QString& serviceURL) {
        for (const char* name : {"config", "data", "cache"})
            QDir().mkpath(path(name) + QStringLiteral("/qvr"));
        // A later start: the terms were accepted.
        QSettings defaults(path("config") + QStringLiteral("/qvr/defaults.ini"),
                           QSettings::IniFormat);
        defaults.setValue(QVRTermsConditionsViewController::acceptedTermsKey, true);
        defaults.sync();
        // The demo settings with every address of the demo host pointed at this service.
        QFile demo(demoSettings);
        QFile own(settingsFile());
        if (demo.open(QIODevice::ReadOnly) &&
            own.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            own.write(QString::fromUtf8(demo.readAll()).replace(demoHost, serviceURL).toUtf8());
    }

    QString settingsFile() const { return m_dir.filePath(QStringLiteral("settings.ini")); }

    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), path("cache"));
        environment.remove(QStringLiteral("QVR_SETTINGS"));
        return environment;
    }

private:
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_dir;
};

struct ChildRun {
    std::chrono::steady_clock::time_point spawned;
    std::optional<double> readyMs;
    // Moments the child reported, in milliseconds since its spawn.
    QHash<QByteArray, double> moments;
    QHash<QByteArray, qint64> resident;
};

// From the spawn to the child's "ready" line; then until it ends by itself.
ChildRun runChild(const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& environment) {
    ChildRun run;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QByteArray pending;
    QElapsedTimer timer;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        pending += process.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (line == kReady && !run.readyMs)
                run.readyMs = double(timer.nsecsElapsed()) / 1e6;
            const QList<QByteArray> words = line.split(' ');
            if (words.size() == 3 && words[0] == "rss")
                run.resident.insert(words[1], words[2].toLongLong());
            if (words.size() == 3 && words[0] == "at") {
                const std::chrono::steady_clock::time_point at{
                    std::chrono::nanoseconds(words[2].toLongLong())};
                run.moments.insert(
                    words[1], std::chrono::duration<double, std::milli>(at - run.spawned).count());
            }
        }
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
    timer.start();
    run.spawned = std::chrono::steady_clock::now();
    process.start(program, arguments);
    loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
    if (!run.readyMs)
        std::fprintf(stderr, "%s: no ready line; its errors:\n%s\n", qPrintable(program),
                     process.readAllStandardError().constData());
    return run;
}

// The demo service, noting when it last answered the configuration.
struct Demo {
    explicit Demo(const BuildSettings& settings, int catalogueSize)
        : service(settings, [catalogueSize] {
            DemoService::Options options;
            options.catalogueSize = catalogueSize;
            return options;
        }()) {
        service.server().afterRequest(
            [this](QHttpServerResponse&& response, const QHttpServerRequest& request) {
                if (request.url().path() == QLatin1String("/urls.json"))
                    configurationServed = std::chrono::steady_clock::now();
                return std::move(response);
            });
    }

    // In milliseconds since the child's spawn; 0 when not during its run.
    double configurationServedMs(const ChildRun& run) const {
        return configurationServed < run.spawned
                   ? 0
                   : std::chrono::duration<double, std::milli>(configurationServed - run.spawned)
                         .count();
    }

    DemoService service;
    std::chrono::steady_clock::time_point configurationServed;
};

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 2 && std::strcmp(argv[1], "--child") == 0) {
        reportMoment("main");
        g_openListing = std::strcmp(argv[2], "listing") == 0;
        return runApplication(argc, argv);
    }

    QApplication app(argc, argv);
    const QString bareWindow = QDir(QCoreApplication::applicationDirPath())
                                   .filePath(QStringLiteral("qvr-bench-startup-window"));
    if (!QFile::exists(bareWindow)) {
        std::fprintf(stderr, "%s is missing: build the benchmarks\n", qPrintable(bareWindow));
        return 1;
    }
    // The parent's own directories are temporary too, so the demo settings are the ones found.
    QTemporaryDir parentHome;
    qputenv("XDG_CONFIG_HOME", parentHome.path().toUtf8());
    const QString demoSettings = BuildSettings::locate({});
    const BuildSettings settings = BuildSettings::fromFile(demoSettings);
    Demo demo(settings, DemoService::Options().catalogueSize);
    Demo large(settings, kListingSeries);
    if (!demo.service.listen() || !large.service.listen()) {
        std::fprintf(stderr, "cannot start the demo service\n");
        return 1;
    }
    const QString self = QCoreApplication::applicationFilePath();
    auto startApp = [&](Demo& service, const char* mode) {
        const ChildHome home(demoSettings, settings.serviceHost, service.service.baseURL());
        ChildRun run = runChild(self,
                                {QStringLiteral("--child"), QString::fromLatin1(mode),
                                 QStringLiteral("--settings"), home.settingsFile()},
                                home.environment());
        run.moments.insert("configuration", service.configurationServedMs(run));
        return run;
    };
    auto startWindow = [&] {
        const ChildHome home(demoSettings, settings.serviceHost, demo.service.baseURL());
        return runChild(bareWindow, {}, home.environment());
    };
    std::printf("demo service %s, %d rounds, platform %s\n", qPrintable(demo.service.baseURL()),
                kRounds, qgetenv("QT_QPA_PLATFORM").constData());

    // One of each first, untimed: the programs and libraries into the page cache.
    if (!startApp(demo, "app").readyMs || !startWindow().readyMs)
        return 1;
    // Where the time goes: the program loaded (main), the application object made, the
    // configuration answered, the home screen filled.
    QHash<QByteArray, std::vector<double>> appMoments;
    QHash<QByteArray, std::vector<double>> windowMoments;
    auto describe = [](const QHash<QByteArray, double>& moments) {
        return QStringLiteral("main at %1 ms, application object at %2 ms, configuration served "
                              "at %3 ms")
            .arg(moments.value("main"), 0, 'f', 1)
            .arg(moments.value("application"), 0, 'f', 1)
            .arg(moments.value("configuration"), 0, 'f', 1);
    };
    for (int round = 1; round <= kRounds; ++round) {
        ChildRun window = startWindow();
        ChildRun application = startApp(demo, "app");
        if (!window.readyMs || !application.readyMs)
            return 1;
        application.moments.insert("ready", *application.readyMs);
        window.moments.insert("ready", *window.readyMs);
        std::printf("round %d: application to the home screen filled %.1f ms (%s), bare window "
                    "shown %.1f ms (main at %.1f ms)\n",
                    round, *application.readyMs, qPrintable(describe(application.moments)),
                    *window.readyMs, window.moments.value("main"));
        std::fflush(stdout);
        for (auto it = application.moments.cbegin(); it != application.moments.cend(); ++it)
            appMoments[it.key()].push_back(it.value());
        for (auto it = window.moments.cbegin(); it != window.moments.cend(); ++it)
            windowMoments[it.key()].push_back(it.value());
    }
    QHash<QByteArray, double> appMedians;
    for (auto it = appMoments.cbegin(); it != appMoments.cend(); ++it)
        appMedians.insert(it.key(), median(it.value()));
    const double ours = appMedians.value("ready");
    const double bare = median(windowMoments.value("ready"));
    std::printf("median: application %.1f ms (%s), bare window %.1f ms (main at %.1f ms)\n", ours,
                qPrintable(describe(appMedians)), bare, median(windowMoments.value("main")));
    std::printf("startup ratio %.2f\n", ours / bare);

    const ChildRun memory = startApp(large, "listing");
    if (!memory.resident.contains("home") || !memory.resident.contains("listing")) {
        std::fprintf(stderr, "the application did not report its memory\n");
        return 1;
    }
    std::printf("resident memory over %d series: %.1f MB after the home screen, %.1f MB after "
                "opening A to Z (peak %.1f MB)\n",
                kListingSeries, megabytes(memory.resident.value("home")),
                megabytes(memory.resident.value("listing")),
                megabytes(memory.resident.value("peak")));
    return 0;
}
