#pragma once

#include <QString>
#include <QStringList>

// Writes a report into the user's data directory when the process dies of a fatal signal, and
// sends the reports left by earlier runs to the collector at the next start.
class CrashReporter {
public:
    static CrashReporter& sharedReporter();

    // Installs the signal handlers and sends pending reports. The key goes with each report; it
    // is never written into one.
    void startWithAPIKey(const QString& apiKey);
    bool isStarted() const { return m_started; }

    // Where reports are written, and the ones waiting to be sent.
    static QString reportsDir();
    static QStringList pendingReports();

    void setCollectorURL(const QString& url) { m_collectorURL = url; }
    void sendPendingReports();

private:
    CrashReporter();
    void installHandlers();

    bool m_started = false;
    QString m_apiKey;
    QString m_collectorURL;
};
