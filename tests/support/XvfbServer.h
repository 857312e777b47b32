#pragma once

#include "tests/support/BackgroundProgram.h"

#include <QSize>
#include <QString>

// A virtual X server of a test's own (Xvfb on the first free display), for running the
// application in a real window on the xcb platform. Started before the application object, since
// the platform is chosen when that is made.
class XvfbServer {
public:
    // False with the reason in error() when no X server could start (Xvfb missing, refused).
    bool start(const QString& logFile, QSize screenSize = {1280, 1024}, int timeoutMs = 15000);
    void stop() { m_program.stop(); }

    // ":N", for DISPLAY.
    QString display() const { return m_display; }
    QString error() const { return m_error; }

private:
    BackgroundProgram m_program;
    QString m_display;
    QString m_error;
};
