/*
 * Starts Xvfb as a background program and learns its display number from a line it prints.
 */
#include "tests/support/XvfbServer.h"

bool XvfbServer::start(const QString& logFile, QSize screenSize, int timeoutMs) {
    // -displayfd: it picks a free display and writes its number once it takes clients.
    const QStringList arguments{
        QStringLiteral("-displayfd"),
        QStringLiteral("1"),
        QStringLiteral("-screen"),
        QStringLiteral("0"),
        QStringLiteral("%1x%2x24").arg(screenSize.width()).arg(screenSize.height()),
        QStringLiteral("-nolisten"),
        QStringLiteral("tcp"),
        QStringLiteral("-noreset"),
    };
    if (!m_program.start(QStringLiteral("Xvfb"), arguments, logFile)) {
        m_error = m_program.error();
        return false;
    }
    // The pattern takes only a line made of digits; 99 becomes the display :99. Without such a
    // line in time, the program's error is copied first and the program is then stopped.
    const std::optional<QString> number =
        m_program.waitForLine(QRegularExpression(QStringLiteral(R"(^(\d+)$)")), timeoutMs);
    if (!number) {
        m_error = QStringLiteral("Xvfb did not start: ") + m_program.error();
        m_program.stop();
        return false;
    }
    m_display = u':' + *number;
    return true;
}
