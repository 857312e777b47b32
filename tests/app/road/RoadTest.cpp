/*
 * Runs the real application once inside this test process, then checks what that run left behind.
 * The first test builds a fresh home folder, starts an X server and the demo service, writes the
 * settings, points the environment at them and hands over to the driver. Paths, output and session
 * cookies go into one record held in a function-local static. The second test reads that record,
 * so it needs the first to have run before it in the same process and skips otherwise.
 */
#include "tests/app/road/RoadDriver.h"
#include "tests/app/road/SecretScan.h"

#include "platform/foundation/BuildSettings.h"

#include "tests/support/BackgroundProgram.h"
#include "tests/support/DemoMedia.h"
#include "tests/support/FileMode.h"
#include "tests/support/OutputCapture.h"
#include "tests/support/Screenshot.h"
#include "tests/support/XvfbServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

// The whole road through the real application (its own start, settings file and user folders)
// in a window on an X server of the test's own, against the demo service as a separate process,
// driven as a person would; then what it left behind is checked for secrets.

namespace {

const RoadDriver::Account demoAccount{QStringLiteral("anna.monthly@example.com"),
                                      QStringLiteral("demo-monthly-1")};
// Short, so a live channel shows an ad break soon (the ad itself is 10 s).
constexpr int kAdSignalInterval = 20;

// What the road leaves for the checks after it.
struct RoadRecord {
    // Set once runApplication has returned. A skip or a failed assertion before that leaves it
    // false, and the second test then skips.
    bool ran = false;
    QString home;         // the application's HOME and XDG folders
    QString settingsFile; // written by the test, not the application
    QByteArray settingsText;
    QByteArray output; // everything the process printed while the application ran
    QSet<QByteArray> sessionCookies;
};

RoadRecord& record() {
    static RoadRecord road;
    return road;
}

QString artefacts() {
    return QStringLiteral(QVR_BUILD_DIR "/road");
}

// The demo settings with the service's port: the user's own settings file, which the
// application picks when it is given none.
QByteArray settingsFor(const QString& serviceURL) {
    // An unreadable file gives an empty result, which the caller asserts against. The replacement
    // covers every occurrence, so with the service on port 40123 each address on port 8642 now
    // names 40123.
    QFile demo(QStringLiteral(QVR_SOURCE_DIR "/config/demo.ini"));
    if (!demo.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = demo.readAll();
    text.replace("http://127.0.0.1:8642", serviceURL.toUtf8());
    return text;
}

void setEnvironment(const char* name, const QString& value) {
    qputenv(name, value.toUtf8());
}

} // namespace

TEST(Road, FromTheFirstStartToLogoutInARealWindow) {
    const QString missing = DemoMedia::missingMessage();
    ASSERT_TRUE(missing.isEmpty()) << qPrintable(missing);
    RoadRecord& road = record();
    // The home folder lies in here, and leftovers of an earlier run would be scanned as if this
    // run had written them.
    QDir(artefacts()).removeRecursively();
    QDir(Screenshot::directory() + QStringLiteral("/road")).removeRecursively();
    road.home = artefacts() + QStringLiteral("/home");
    ASSERT_TRUE(QDir().mkpath(road.home));
    for (const char* folder : {"config/qvr", "data", "cache", "runtime"})
        ASSERT_TRUE(QDir(road.home).mkpath(QString::fromLatin1(folder)));
    // Qt expects the runtime folder to be open to its owner only and warns about other modes;
    // mkpath leaves the mode to the umask.
    setFileMode(road.home + QStringLiteral("/runtime"), 0700);

    XvfbServer x;
    // The logs of both servers go beside the home folder, not into it, so the later scan of home
    // does not read them.
    if (!x.start(artefacts() + QStringLiteral("/xvfb.log")))
        GTEST_SKIP() << "No X server could start here, so the road through a real window did "
                        "not run: "
                     << qPrintable(x.error());

    // Started before the environment changes below, so the application's HOME and XDG folders are
    // not yet set for it. Port 0 lets the system pick a free port, which is then known only from
    // the line the service prints.
    BackgroundProgram service;
    ASSERT_TRUE(
        service.start(QStringLiteral(QVR_DEMO_SERVICE),
                      {QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                       QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--settings"),
                       QStringLiteral(QVR_SOURCE_DIR "/config/demo.ini"), QStringLiteral("--users"),
                       QStringLiteral(QVR_SOURCE_DIR "/config/demo-users.json"),
                       QStringLiteral("--media-dir"), DemoMedia::directory(),
                       QStringLiteral("--ad-signal-interval"), QString::number(kAdSignalInterval)},
                      artefacts() + QStringLiteral("/demo-service.log"),
                      {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}}))
        << qPrintable(service.error());
    const std::optional<QString> serviceURL = service.waitForLine(
        QRegularExpression(QStringLiteral(R"(^listening on (http://127\.0\.0\.1:\d+)$)")), 20000);
    ASSERT_TRUE(serviceURL) << qPrintable(service.error());

    road.settingsFile = road.home + QStringLiteral("/config/qvr/settings.ini");
    road.settingsText = settingsFor(*serviceURL);
    ASSERT_FALSE(road.settingsText.isEmpty());
    QFile settings(road.settingsFile);
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly) && settings.write(road.settingsText) > 0);
    settings.close();

    // The application's world: this X server, fresh user folders, no settings named.
    setEnvironment("DISPLAY", x.display());
    // The application runs in this process, so the display and platform have to be set before it
    // creates its application object, which reads them.
    setEnvironment("QT_QPA_PLATFORM", QStringLiteral("xcb"));
    setEnvironment("HOME", road.home);
    setEnvironment("XDG_CONFIG_HOME", road.home + QStringLiteral("/config"));
    setEnvironment("XDG_DATA_HOME", road.home + QStringLiteral("/data"));
    setEnvironment("XDG_CACHE_HOME", road.home + QStringLiteral("/cache"));
    setEnvironment("XDG_RUNTIME_DIR", road.home + QStringLiteral("/runtime"));
    qunsetenv("QVR_SETTINGS");

    OutputCapture capture;
    ASSERT_TRUE(capture.start(artefacts() + QStringLiteral("/output.log")));
    RoadDriver driver(*serviceURL, demoAccount);
    static char program[] = "qvr";
    char* argv[] = {program, nullptr};
    const int status = driver.runApplication(1, argv);
    // Stopped before the expectations below, so that their messages stay out of the text that is
    // scanned.
    road.output = capture.stop();
    road.sessionCookies = driver.sessionCookies();
    // The checks after this do not end the test, and the scan still runs when the exit status is
    // not 0.
    road.ran = true;
    EXPECT_EQ(status, 0) << "the application's exit status";
    EXPECT_TRUE(service.isRunning())
        << "the demo service stayed up: " << qPrintable(service.output());
}

TEST(Road, LeavesNoSecretInTheFilesItWroteOrInItsOutput) {
    const RoadRecord& road = record();
    if (!road.ran)
        GTEST_SKIP() << "the road did not run";
    const BuildSettings settings = BuildSettings::fromFile(road.settingsFile);
    // Basic authentication encodes user and password joined by a colon. Base64 works on groups of
    // three bytes, so the encoded pair need not contain the password as encoded alone; the pair is
    // therefore a secret of its own.
    QList<SecretScan::Secret> secrets{
        {QStringLiteral("the demo password"), demoAccount.password.toUtf8()},
        {QStringLiteral("the catalogue client token"), settings.catalogueClientToken.toUtf8()},
        {QStringLiteral("the test account token"), settings.accountTokenTest.toUtf8()},
        {QStringLiteral("the production account token"), settings.accountTokenProduction.toUtf8()},
        {QStringLiteral("the terms password"), settings.termsPassword.toUtf8()},
        {QStringLiteral("the terms credential"),
         (settings.termsUser + u':' + settings.termsPassword).toUtf8()},
        {QStringLiteral("the crash-report key"), settings.crashReporterKey.toUtf8()},
    };
    for (const QByteArray& cookie : road.sessionCookies)
        secrets.append({QStringLiteral("the session cookie"), cookie});
    ASSERT_FALSE(road.sessionCookies.isEmpty()) << "the road saw no session cookie to look for";
    // inText passes over an empty value without a word, and a very short one could match by
    // chance, so either ends the test here.
    for (const SecretScan::Secret& secret : secrets)
        ASSERT_GE(secret.value.size(), 8) << qPrintable(secret.name) << " is too short to look for";

    QFile written(road.settingsFile);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), road.settingsText) << "the application left its settings alone";

    // Takes the same folder and exclusion as the scan, so the report lists what was covered, and
    // an empty list would mean the scan proved nothing. The settings file is left out because the
    // test itself put the tokens in it.
    const QStringList files = SecretScan::filesUnder(road.home, {road.settingsFile});
    EXPECT_FALSE(files.isEmpty());
    const QList<SecretScan::Finding> inFiles =
        SecretScan::inFolder(secrets, road.home, {road.settingsFile});
    EXPECT_TRUE(inFiles.isEmpty()) << qPrintable(SecretScan::describe(inFiles)) << "\nfiles read:\n"
                                   << qPrintable(files.join(u'\n'));
    const QList<SecretScan::Finding> inOutput =
        SecretScan::inText(secrets, road.output, QStringLiteral("the application's output"));
    EXPECT_TRUE(inOutput.isEmpty()) << qPrintable(SecretScan::describe(inOutput));
    EXPECT_FALSE(road.output.isEmpty()) << "the output was captured";

    const QString cookies = road.home + QStringLiteral("/data/qvr/cookies");
    ASSERT_TRUE(QFileInfo::exists(cookies)) << "the login stored the service's cookies";
    EXPECT_EQ(fileMode(cookies), 0600);
    // The test made config/qvr without setting a mode, unlike runtime, and did not make the other
    // two at all.
    for (const char* folder : {"config/qvr", "data/qvr", "cache/qvr"})
        EXPECT_EQ(fileMode(road.home + u'/' + QString::fromLatin1(folder)), 0700) << folder;
}
