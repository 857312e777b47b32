#pragma once

#include <QString>
#include <QStringList>

// The values this build is made with, read once at start from one settings file. Secrets in here
// (tokens, keys, the terms credential) are never logged or shown.
struct BuildSettings {
    // [service]
    QString serviceHost;          // scheme and host of the configuration document, no path
    QString catalogueClientToken; // "auth_token" of catalogue, guide, configuration and help
    // [account]
    QString accountTokenTest;       // "AUTHTOKEN" while the configuration's test mode is on
    QString accountTokenProduction; // "AUTHTOKEN" otherwise
    // [analytics]
    QString analyticsTrackingId;
    QString analyticsCollectorURL; // empty: nothing is sent
    // [crash]
    QString crashReporterKey;
    QString crashCollectorURL; // empty: reports stay on disk
    // [terms]
    QString termsUser;
    QString termsPassword;
    // [ads]
    QString adManifestURL;
    // [tls]
    QStringList extraCACertificates; // PEM files trusted besides the system's

    QString sourceFile; // where these came from

    static BuildSettings fromFile(const QString& path);

    // The file chosen at start: --settings FILE, else $QVR_SETTINGS, else the user's
    // settings.ini in the config directory, else the demo settings next to the program.
    static QString locate(const QStringList& arguments);

    static const BuildSettings& current();
    static void setCurrent(const BuildSettings& settings);
};
