#pragma once

#include <QString>

// One timed paragraph: shown from startTime up to, not including, endTime (seconds on the
// presentation's time line). A list hands its entries out as const: once appended they do not
// change, so readers on other threads need no lock of their own.
class CaptionEntry {
public:
    CaptionEntry() = default;
    CaptionEntry(double startTime, double endTime, QString text);

    double startTime() const { return m_startTime; }
    void setStartTime(double startTime) { m_startTime = startTime; }
    double endTime() const { return m_endTime; }
    void setEndTime(double endTime) { m_endTime = endTime; }
    const QString& text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }

    bool covers(double time) const { return m_startTime <= time && time < m_endTime; }

private:
    double m_startTime = 0;
    double m_endTime = 0;
    QString m_text;
};
