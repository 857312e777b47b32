/*
 * Starts the demo service from the command line: it reads the options, loads the settings file,
 * checks the values, then listens and runs the event loop. The settings come before the other
 * checks because the default port and the default accounts file derive from them. Any bad value
 * ends the process before a socket is opened.
 */
#include "tools/demo-service/DemoService.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

#include <cstdio>

namespace {

// Being noreturn, it lets the checks in main go straight on with the validated value. Exit code 2
// marks a failed start.
[[noreturn]] void fail(const QString& message) {
    std::fprintf(stderr, "qvr-demo-service: %s\n", qPrintable(message));
    std::exit(2);
}

} // namespace

int main(int argc, char* argv[]) {
    // Pictures are drawn with QPainter, which needs a GUI application (offscreen is enough).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen while this object is constructed, so the environment variable
    // has to be set before it.
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("qvr-demo-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in for the video service."));
    parser.addHelpOption();
    const QCommandLineOption hostOption(QStringLiteral("host"),
                                        QStringLiteral("Address to bind (default 127.0.0.1)."),
                                        QStringLiteral("ADDRESS"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOption(
        QStringLiteral("port"),
        QStringLiteral("Port (default: the port of the settings' service host)."),
        QStringLiteral("N"));
    const QCommandLineOption settingsOption(
        QStringLiteral("settings"), QStringLiteral("Settings file."), QStringLiteral("FILE"));
    const QCommandLineOption catalogueOption(
        QStringLiteral("catalogue-size"),
        QStringLiteral("Number of series to generate (default 150, at most 20000)."),
        QStringLiteral("N"), QStringLiteral("150"));
    const QCommandLineOption sessionOption(
        QStringLiteral("session-lifetime"),
        QStringLiteral("Seconds a login session stays valid without a request (default 3600)."),
        QStringLiteral("SECONDS"), QStringLiteral("3600"));
    const QCommandLineOption mediaOption(QStringLiteral("media-dir"),
                                         QStringLiteral("Folder of the generated demo streams."),
                                         QStringLiteral("DIR"));
    const QCommandLineOption usersOption(
        QStringLiteral("users"),
        QStringLiteral("Accounts of the account service (default: demo-users.json next to the "
                       "settings file)."),
        QStringLiteral("FILE"));
    const QCommandLineOption adSignalOption(
        QStringLiteral("ad-signal-interval"),
        QStringLiteral("Seconds between two ad signals of a live channel (default 180)."),
        QStringLiteral("SECONDS"), QStringLiteral("180"));
    const QCommandLineOption faultsOption(
        QStringLiteral("faults"),
        QStringLiteral("Share of answers that fail (0 to 1, default 0): status 500, a connection "
                       "cut mid-body, an answer held past the client's time-out or a malformed "
                       "body, chosen from a fixed seed. Media streams never fail."),
        QStringLiteral("RATE"), QStringLiteral("0"));
    const QCommandLineOption faultsSeedOption(
        QStringLiteral("faults-seed"),
        QStringLiteral("Seed of the fault choice (default 1): the same seed fails the same "
                       "answers of the same requests."),
        QStringLiteral("N"), QStringLiteral("1"));
    parser.addOptions({hostOption, portOption, settingsOption, catalogueOption, sessionOption,
                       mediaOption, usersOption, adSignalOption, faultsOption, faultsSeedOption});
    // Prints the help or an error and exits by itself for --help or an unknown option; past this
    // call the options are known, but their values are still unchecked text.
    parser.process(app);

    // The option is handed on only when given, so that the lookup can tell an explicit file from
    // none.
    QStringList locateArgs;
    if (parser.isSet(settingsOption))
        locateArgs << QStringLiteral("--settings") << parser.value(settingsOption);
    const QString settingsFile = BuildSettings::locate(locateArgs);
    if (settingsFile.isEmpty())
        fail(QStringLiteral("no settings file; pass --settings FILE or set QVR_SETTINGS"));
    const BuildSettings settings = BuildSettings::fromFile(settingsFile);
    if (settings.catalogueClientToken.isEmpty())
        fail(QStringLiteral("%1 names no client token ([service] clientToken)").arg(settingsFile));

    DemoService::Options options;
    if (!options.host.setAddress(parser.value(hostOption)))
        fail(QStringLiteral("not an address: %1").arg(parser.value(hostOption)));
    // Each conversion below overwrites this flag, so it must be tested before the next one runs.
    bool ok = true;
    if (parser.isSet(portOption)) {
        const uint port = parser.value(portOption).toUInt(&ok);
        // The range is checked before narrowing: 70000 parses as a number, but cast to 16 bits it
        // would become port 4464.
        if (!ok || port > 65535)
            fail(QStringLiteral("not a port: %1").arg(parser.value(portOption)));
        options.port = quint16(port);
    } else {
        // A service host without an explicit port gives 0 here.
        options.port = quint16(QUrl(settings.serviceHost).port(0));
    }
    // Defaults are text and pass through the same parsing and limits as given values. Text that is
    // no number fails through the flag.
    options.catalogueSize = parser.value(catalogueOption).toInt(&ok);
    if (!ok || options.catalogueSize < 1 || options.catalogueSize > 20000)
        fail(QStringLiteral("catalogue size must be 1 to 20000"));
    options.sessionLifetime = parser.value(sessionOption).toDouble(&ok);
    if (!ok || options.sessionLifetime <= 0)
        fail(QStringLiteral("session lifetime must be a positive number of seconds"));
    // Left empty when the option is absent.
    options.mediaDir = parser.value(mediaOption);
    options.usersFile =
        parser.isSet(usersOption)
            ? parser.value(usersOption)
            : QFileInfo(settingsFile).dir().filePath(QStringLiteral("demo-users.json"));
    options.adSignalInterval = parser.value(adSignalOption).toDouble(&ok);
    if (!ok || options.adSignalInterval < 1 || options.adSignalInterval > 86400)
        fail(QStringLiteral("ad signal interval must be 1 to 86400 seconds"));
    options.faultRate = parser.value(faultsOption).toDouble(&ok);
    // Written as a negated range so that "nan", which parses as a number but fails both
    // comparisons, is refused too.
    if (!ok || !(options.faultRate >= 0 && options.faultRate <= 1))
        fail(QStringLiteral("the fault rate must be 0 to 1"));
    // The unsigned conversion rejects a minus sign, so -1 ends in the error below.
    options.faultSeed = parser.value(faultsSeedOption).toULongLong(&ok);
    if (!ok)
        fail(QStringLiteral("the fault seed must be a whole number 0 or more"));

    // Declared after the application object, the settings and the options, so it is destroyed
    // before them. It lives on the stack of main until the event loop returns.
    DemoService service(settings, options);
    if (!service.listen())
        fail(QStringLiteral("cannot listen on %1:%2")
                 .arg(options.host.toString())
                 .arg(options.port));
    // Printed only once listening has succeeded, so a script that starts the service can wait for
    // this line.
    std::printf("listening on %s\n", qPrintable(service.baseURL()));
    // Standard output to a pipe is usually block-buffered, and the event loop would keep the line
    // from its reader until exit.
    std::fflush(stdout);
    return app.exec();
}
